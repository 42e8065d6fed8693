/*
 * Draws the gradient strip along the top of the window, fills it with logo, caption, menu and
 * window buttons, and turns clicks into signals. The constructor reads the language in use, then
 * builds the bar before the menu, because the menu hangs on a button the bar creates. Picking a
 * language stores it, passes it to LinkManager and ends in a restart request. The mouse handlers
 * share m_dragging, m_dragOffset and m_restoringSize to carry a drag from press to release, and
 * rely on the owner calling setMaximized() so that m_maximized matches the real window state.
 */
#include "app/customtitlebar.h"

#include "app/languagechoice.h"
#include "config/languages.h"
#include "config/settingsstore.h"
#include "links/linkmanager.h"
#include "resources/resourcepaths.h"

#include <QAction>
#include <QActionGroup>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOption>
#include <QWindow>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcTitleBar, "sonorift.titlebar")

const QString kMenuStyle = QStringLiteral(
    "QMenu { background-color: white; border: 1px solid #e2e8f0; border-radius: 8px;"
    " padding: 8px 4px; min-width: 180px; }"
    "QMenu::item { padding: 10px 16px; border-radius: 6px; margin: 2px 4px; color: #334155; }"
    "QMenu::item:selected { background-color: #f1f5f9; color: #1e293b; }"
    "QMenu::separator { height: 1px; background: #e2e8f0; margin: 6px 8px; }");

} // namespace

// Expects LanguageChoice::applyAtStartup() to have run. Before that inUse() answers "en", and the
// menu would tick English whatever the user had stored.
CustomTitleBar::CustomTitleBar(QWidget *parent)
    : QWidget(parent)
{
    // The language start-up installed, which on a first run comes from the system and
    // need not be stored at all.
    m_currentLanguage = LanguageChoice::inUse();
    qCDebug(lcTitleBar).noquote() << "CustomTitleBar: 读取语言设置 =" << m_currentLanguage;

    setupBar();
    setupMenu();
}

CustomTitleBar::~CustomTitleBar() = default;

void CustomTitleBar::setupBar()
{
    // MainWindow::resizeEvent() subtracts this height from the window's to size the pages, so the
    // bar must not grow or shrink with its contents.
    setFixedHeight(40);
    // The selector names the class, so the gradient stays on the bar itself. The labels inside set
    // a transparent background to let it show through.
    setStyleSheet(
        QStringLiteral("CustomTitleBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 #6366f1, stop:1 #8b5cf6);"
                       " border-top-left-radius: 0px; border-top-right-radius: 0px; }"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 8, 0);
    layout->setSpacing(6);

    m_logoLabel = new QLabel(this);
    m_logoLabel->setObjectName(QStringLiteral("logoLabel"));
    m_logoLabel->setFixedSize(24, 24);
    m_logoLabel->setStyleSheet(QStringLiteral("background: transparent;"));

    m_captionLabel = new QLabel(QStringLiteral("Sonorift"), this);
    m_captionLabel->setObjectName(QStringLiteral("captionLabel"));
    m_captionLabel->setStyleSheet(QStringLiteral("color: white; font-size: 11px; font-weight: 400;"
                                                 " background: transparent; padding-left: 6px;"));

    layout->addWidget(m_logoLabel);
    layout->addWidget(m_captionLabel);
    layout->addStretch();

    m_menuButton = new QPushButton(QStringLiteral("☰"), this);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setFixedSize(32, 28);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    m_menuButton->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: rgba(255,255,255,0.1); color: white; font-size: 16px;"
        " border: none; border-radius: 6px; }"
        "QPushButton:hover { background-color: rgba(255,255,255,0.2); }"
        "QPushButton:pressed { background-color: rgba(255,255,255,0.3); }"
        "QPushButton::menu-indicator { image: none; width: 0px; }"));
    layout->addWidget(m_menuButton);
    layout->addSpacing(8);

    const auto makeControlButton = [this, layout](const QString &name, const QString &icon,
                                                  const QString &hoverRule,
                                                  const QString &pressedBackground) {
        auto *button = new QPushButton(this);
        button->setObjectName(name);
        button->setFixedSize(36, 26);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(QIcon(icon));
        button->setIconSize(QSize(12, 12));
        // arg() with two strings replaces both markers in one pass, so a percent sign inside
        // hoverRule, which may carry an icon path, is not taken for the second marker.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background-color: rgba(255,255,255,0.15); border: none;"
                           " border-radius: 4px; }"
                           "QPushButton:hover { %1 }"
                           "QPushButton:pressed { background-color: %2; }")
                .arg(hoverRule, pressedBackground));
        // Each button is appended to the right end of the row, so the order of the calls below is
        // the order on screen: minimize, maximize, close.
        layout->addWidget(button);
        return button;
    };
    const QString pressed = QStringLiteral("rgba(255,255,255,0.35)");
    m_minimizeButton = makeControlButton(
        QStringLiteral("minimizeButton"), ResourcePaths::titleBarIcon(QStringLiteral("minimize")),
        QStringLiteral("background-color: rgba(255,255,255,0.25); icon: url(%1);")
            .arg(ResourcePaths::titleBarIcon(QStringLiteral("minimize_hover"))),
        pressed);
    m_maximizeButton = makeControlButton(
        QStringLiteral("maximizeButton"), ResourcePaths::titleBarIcon(QStringLiteral("maximize")),
        QStringLiteral("background-color: rgba(255,255,255,0.25);"), pressed);
    m_closeButton = makeControlButton(
        QStringLiteral("closeButton"), ResourcePaths::titleBarIcon(QStringLiteral("close")),
        QStringLiteral("background-color: #e81123;"), QStringLiteral("#c50f1f"));

    connect(m_minimizeButton, &QPushButton::clicked, this, &CustomTitleBar::minimizeClicked);
    connect(m_maximizeButton, &QPushButton::clicked, this, &CustomTitleBar::maximizeClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &CustomTitleBar::closeClicked);
}

void CustomTitleBar::setupMenu()
{
    m_mainMenu = new QMenu(this);
    m_mainMenu->setObjectName(QStringLiteral("mainMenu"));
    m_mainMenu->setStyleSheet(kMenuStyle);

    QAction *about = m_mainMenu->addAction(QStringLiteral("ℹ️  ") + tr("About"));
    connect(about, &QAction::triggered, this, &CustomTitleBar::aboutClicked);
    m_mainMenu->addSeparator();

    QMenu *languageMenu = m_mainMenu->addMenu(QStringLiteral("🌐  ") + tr("Language"));
    languageMenu->setStyleSheet(kMenuStyle);
    m_mainMenu->addSeparator();

    QAction *help = m_mainMenu->addAction(QStringLiteral("❓  ") + tr("Help"));
    connect(help, &QAction::triggered, this, &CustomTitleBar::helpClicked);
    QAction *support = m_mainMenu->addAction(QStringLiteral("💬  ") + tr("Support"));
    connect(support, &QAction::triggered, this, &CustomTitleBar::supportClicked);

    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    for (const QString &code : Languages::codes()) {
        QAction *action = languageMenu->addAction(Languages::label(code));
        action->setCheckable(true);
        // The entry shows a label, while the code travels as the action's data; changeLanguage()
        // and checkLanguage() read it back from there.
        action->setData(code);
        m_languageGroup->addAction(action);
        action->setChecked(code == m_currentLanguage);
        // triggered comes from a user's choice and not from setChecked(). Ticking an entry in
        // code, here or in checkLanguage(), therefore does not start a language change.
        connect(action, &QAction::triggered, this, [this, action] { changeLanguage(action); });
    }

    m_menuButton->setMenu(m_mainMenu);
}

void CustomTitleBar::setTitle(const QString &text)
{
    m_captionLabel->setText(text);
}

void CustomTitleBar::setLogo(const QPixmap &pixmap)
{
    // Scaled in device pixels so the logo stays sharp on high-density screens.
    const qreal ratio = devicePixelRatioF();
    // On a screen with a ratio of 1.5 the side is 36 device pixels. Tagged with that ratio below,
    // the pixmap still measures 24 logical pixels and fills the label exactly.
    const int side = qRound(24 * ratio);
    QPixmap scaled = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    m_logoLabel->setPixmap(scaled);
}

// Records the state for the drag code and swaps the button's icon; it does not change the window.
// The owner has to call it after each maximise or restore, because mouseMoveEvent() decides by
// this flag whether a drag must first restore the window.
void CustomTitleBar::setMaximized(bool maximized)
{
    this->m_maximized = maximized;
    m_maximizeButton->setIcon(QIcon(ResourcePaths::titleBarIcon(
        maximized ? QStringLiteral("restore") : QStringLiteral("maximize"))));
}

// The function is called at the moment a language is picked, so the count is current. With no
// function set, changeLanguage() counts zero unfinished tracks.
void CustomTitleBar::setUnfinishedTracksSource(std::function<int()> source)
{
    m_unfinishedTracks = std::move(source);
}

// Moves the tick back to the given code. A click has already ticked the chosen entry by the time
// changeLanguage() runs, so a refused change must be undone here or the menu would show a language
// that is not in use.
void CustomTitleBar::checkLanguage(const QString &code)
{
    for (QAction *action : m_languageGroup->actions())
        action->setChecked(action->data().toString() == code);
}

// Handles a pick from the language menu. Choosing the current language does nothing. Otherwise the
// user is asked first if tracks would be stopped, and nothing is stored until the answer is Yes.
// After that the code is saved, announced and followed by a restart request. The count is taken
// once, so with 3 unfinished tracks the question appears and the later notice does not; with 0 it
// is the other way round.
void CustomTitleBar::changeLanguage(QAction *action)
{
    const QString code = action->data().toString();
    if (code == m_currentLanguage)
        return;

    const int unfinished = m_unfinishedTracks ? m_unfinishedTracks() : 0;
    if (unfinished > 0) {
        const auto answer = QMessageBox::question(
            window(), tr("Change Language"),
            tr("The new language takes effect after a restart, which stops the %1 downloads in "
               "progress.\n\nRestart now?")
                .arg(unfinished),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            checkLanguage(m_currentLanguage);
            return;
        }
    }
    m_currentLanguage = code;

    {
        // Flushed now: the new instance reads it while this one is still running.
        QSettings settings = SettingsStore::open();
        settings.setValue(SettingsStore::kLanguageKey, code);
        settings.sync();
    }
    qCDebug(lcTitleBar).noquote() << "CustomTitleBar: 保存语言设置 =" << code;

    LinkManager::instance()->setLanguage(code);
    Q_EMIT languageChanged(code);

    // With downloads running the question above has said it all.
    if (unfinished == 0)
        QMessageBox::information(
            window(), tr("Language Changed"),
            tr("Language has been changed.\n\nThe application will restart now."), QMessageBox::Ok);
    // Comes last because the main window closes itself while handling this signal. By then the
    // language has to be on disk for the next instance to read.
    Q_EMIT restartRequested();
}

void CustomTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The offset from the window's corner to the cursor is kept for the whole drag. Pressed at
    // (500, 20) on a window at (300, 10), it is (200, 10); moving the cursor to (560, 50) then
    // puts the window at (360, 40).
    m_dragOffset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    event->accept();
}

// Carries on a drag begun in mousePressEvent(). A maximised window is first restored under the
// cursor; the following events then move it, or on Wayland hand it over to the compositor. The
// button state is checked as well as the flag, so a release that never reached this widget does
// not leave the window stuck to the cursor.
void CustomTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    QWidget *top = window();
    const QPoint cursor = event->globalPosition().toPoint();
    if (m_maximized) {
        // Back to the normal size with the cursor on the centre of its bar. The window
        // system applies the restore later, so the size is taken from the normal geometry
        // and set together with the place.
        const QRect normal = top->normalGeometry();
        // The same signal serves to maximise and to restore. The main window answers it by calling
        // setMaximized(false), so the next move event takes the ordinary path below and does not
        // toggle again.
        Q_EMIT maximizeClicked();
        m_restoringSize = normal.isValid() ? normal.size() : top->size();
        // For a normal size 1000 wide and a bar 40 high the offset is (500, 20). With the cursor
        // at (900, 30) the window lands at (400, 10).
        m_dragOffset = QPoint(m_restoringSize.width() / 2, height() / 2);
        top->resize(m_restoringSize);
        top->move(cursor - m_dragOffset);
        event->accept();
        return;
    }
    top->move(cursor - m_dragOffset);
    // Wayland ignores move(): the compositor runs the rest of the drag. Elsewhere a system
    // move started after a move() begins from a stale place and jumps.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return event->accept();
    // Until the restored size has arrived, the compositor would keep the cursor where it
    // was on the maximised window.
    if (m_restoringSize.isValid()) {
        if (top->size() != m_restoringSize)
            return event->accept();
        // A default QSize is invalid, which stands for no restore pending, so the size check is
        // skipped for the rest of the drag.
        m_restoringSize = QSize();
    }
    QWindow *handle = top->windowHandle();
    // Once the compositor has accepted the move it follows the pointer itself, so this widget
    // stops its own drag and does not wait for a release event. If it declines, the flag stays set
    // and the next move event tries again.
    if (handle && handle->startSystemMove())
        m_dragging = false;
    event->accept();
}

// Dropping the pending size as well keeps a drag that ended before the restored size arrived from
// holding up the next one.
void CustomTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    m_restoringSize = QSize();
    event->accept();
}

// The base class would pass a double click on to mousePressEvent(). Not calling it means the
// second press starts no drag while the window changes its size.
void CustomTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT maximizeClicked();
}

void CustomTitleBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // A plain QWidget subclass draws its style-sheet background only through PE_Widget.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
