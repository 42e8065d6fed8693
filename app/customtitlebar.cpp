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

const QString kMenuStyle = QStringLiteral(
    "QMenu { background-color: white; border: 1px solid #e2e8f0; border-radius: 8px;"
    " padding: 8px 4px; min-width: 180px; }"
    "QMenu::item { padding: 10px 16px; border-radius: 6px; margin: 2px 4px; color: #334155; }"
    "QMenu::item:selected { background-color: #f1f5f9; color: #1e293b; }"
    "QMenu::separator { height: 1px; background: #e2e8f0; margin: 6px 8px; }");

} // namespace

CustomTitleBar::CustomTitleBar(QWidget *parent)
    : QWidget(parent)
{
    // The language start-up installed, which on a first run comes from the system and
    // need not be stored at all.
    currentLanguage = LanguageChoice::inUse();
    qDebug().noquote() << "CustomTitleBar: 读取语言设置 =" << currentLanguage;

    setupBar();
    setupMenu();
}

CustomTitleBar::~CustomTitleBar() = default;

void CustomTitleBar::setupBar()
{
    setFixedHeight(40);
    setStyleSheet(
        QStringLiteral("CustomTitleBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 #6366f1, stop:1 #8b5cf6);"
                       " border-top-left-radius: 0px; border-top-right-radius: 0px; }"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 8, 0);
    layout->setSpacing(6);

    logoLabel = new QLabel(this);
    logoLabel->setObjectName(QStringLiteral("logoLabel"));
    logoLabel->setFixedSize(24, 24);
    logoLabel->setStyleSheet(QStringLiteral("background: transparent;"));

    captionLabel = new QLabel(QStringLiteral("Sonorift"), this);
    captionLabel->setObjectName(QStringLiteral("captionLabel"));
    captionLabel->setStyleSheet(QStringLiteral("color: white; font-size: 11px; font-weight: 400;"
                                               " background: transparent; padding-left: 6px;"));

    layout->addWidget(logoLabel);
    layout->addWidget(captionLabel);
    layout->addStretch();

    menuButton = new QPushButton(QStringLiteral("☰"), this);
    menuButton->setObjectName(QStringLiteral("menuButton"));
    menuButton->setFixedSize(32, 28);
    menuButton->setCursor(Qt::PointingHandCursor);
    menuButton->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: rgba(255,255,255,0.1); color: white; font-size: 16px;"
        " border: none; border-radius: 6px; }"
        "QPushButton:hover { background-color: rgba(255,255,255,0.2); }"
        "QPushButton:pressed { background-color: rgba(255,255,255,0.3); }"
        "QPushButton::menu-indicator { image: none; width: 0px; }"));
    layout->addWidget(menuButton);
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
        button->setStyleSheet(
            QStringLiteral("QPushButton { background-color: rgba(255,255,255,0.15); border: none;"
                           " border-radius: 4px; }"
                           "QPushButton:hover { %1 }"
                           "QPushButton:pressed { background-color: %2; }")
                .arg(hoverRule, pressedBackground));
        layout->addWidget(button);
        return button;
    };
    const QString pressed = QStringLiteral("rgba(255,255,255,0.35)");
    minimizeButton = makeControlButton(
        QStringLiteral("minimizeButton"), ResourcePaths::titleBarIcon(QStringLiteral("minimize")),
        QStringLiteral("background-color: rgba(255,255,255,0.25); icon: url(%1);")
            .arg(ResourcePaths::titleBarIcon(QStringLiteral("minimize_hover"))),
        pressed);
    maximizeButton = makeControlButton(
        QStringLiteral("maximizeButton"), ResourcePaths::titleBarIcon(QStringLiteral("maximize")),
        QStringLiteral("background-color: rgba(255,255,255,0.25);"), pressed);
    closeButton = makeControlButton(
        QStringLiteral("closeButton"), ResourcePaths::titleBarIcon(QStringLiteral("close")),
        QStringLiteral("background-color: #e81123;"), QStringLiteral("#c50f1f"));

    connect(minimizeButton, &QPushButton::clicked, this, &CustomTitleBar::minimizeClicked);
    connect(maximizeButton, &QPushButton::clicked, this, &CustomTitleBar::maximizeClicked);
    connect(closeButton, &QPushButton::clicked, this, &CustomTitleBar::closeClicked);
}

void CustomTitleBar::setupMenu()
{
    mainMenu = new QMenu(this);
    mainMenu->setObjectName(QStringLiteral("mainMenu"));
    mainMenu->setStyleSheet(kMenuStyle);

    QAction *about = mainMenu->addAction(QStringLiteral("ℹ️  ") + tr("About"));
    connect(about, &QAction::triggered, this, &CustomTitleBar::aboutClicked);
    mainMenu->addSeparator();

    QMenu *languageMenu = mainMenu->addMenu(QStringLiteral("🌐  ") + tr("Language"));
    languageMenu->setStyleSheet(kMenuStyle);
    mainMenu->addSeparator();

    QAction *help = mainMenu->addAction(QStringLiteral("❓  ") + tr("Help"));
    connect(help, &QAction::triggered, this, &CustomTitleBar::helpClicked);
    QAction *support = mainMenu->addAction(QStringLiteral("💬  ") + tr("Support"));
    connect(support, &QAction::triggered, this, &CustomTitleBar::supportClicked);

    languageGroup = new QActionGroup(this);
    languageGroup->setExclusive(true);
    for (const QString &code : Languages::codes()) {
        QAction *action = languageMenu->addAction(Languages::label(code));
        action->setCheckable(true);
        action->setData(code);
        languageGroup->addAction(action);
        action->setChecked(code == currentLanguage);
        connect(action, &QAction::triggered, this, [this, action] { changeLanguage(action); });
    }

    menuButton->setMenu(mainMenu);
}

void CustomTitleBar::setTitle(const QString &text)
{
    captionLabel->setText(text);
}

void CustomTitleBar::setLogo(const QPixmap &pixmap)
{
    // Scaled in device pixels so the logo stays sharp on high-density screens.
    const qreal ratio = devicePixelRatioF();
    const int side = qRound(24 * ratio);
    QPixmap scaled = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    logoLabel->setPixmap(scaled);
}

void CustomTitleBar::setMaximized(bool maximized)
{
    this->maximized = maximized;
    maximizeButton->setIcon(QIcon(ResourcePaths::titleBarIcon(
        maximized ? QStringLiteral("restore") : QStringLiteral("maximize"))));
}

void CustomTitleBar::setUnfinishedTracksSource(std::function<int()> source)
{
    unfinishedTracks = std::move(source);
}

void CustomTitleBar::checkLanguage(const QString &code)
{
    for (QAction *action : languageGroup->actions())
        action->setChecked(action->data().toString() == code);
}

void CustomTitleBar::changeLanguage(QAction *action)
{
    const QString code = action->data().toString();
    if (code == currentLanguage)
        return;

    const int unfinished = unfinishedTracks ? unfinishedTracks() : 0;
    if (unfinished > 0) {
        const auto answer = QMessageBox::question(
            window(), tr("Change Language"),
            tr("The new language takes effect after a restart, which stops the %1 downloads in "
               "progress.\n\nRestart now?")
                .arg(unfinished),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            checkLanguage(currentLanguage);
            return;
        }
    }
    currentLanguage = code;

    {
        // Flushed now: the new instance reads it while this one is still running.
        QSettings settings = SettingsStore::open();
        settings.setValue(SettingsStore::kLanguageKey, code);
        settings.sync();
    }
    qDebug().noquote() << "CustomTitleBar: 保存语言设置 =" << code;

    LinkManager::instance()->setLanguage(code);
    Q_EMIT languageChanged(code);

    // With downloads running the question above has said it all.
    if (unfinished == 0)
        QMessageBox::information(
            window(), tr("Language Changed"),
            tr("Language has been changed.\n\nThe application will restart now."), QMessageBox::Ok);
    Q_EMIT restartRequested();
}

void CustomTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging = true;
    dragOffset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    event->accept();
}

void CustomTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging || !(event->buttons() & Qt::LeftButton))
        return;
    QWidget *top = window();
    const QPoint cursor = event->globalPosition().toPoint();
    if (maximized) {
        // Back to the normal size with the cursor on the centre of its bar. The window
        // system applies the restore later, so the size is taken from the normal geometry
        // and set together with the place.
        const QRect normal = top->normalGeometry();
        Q_EMIT maximizeClicked();
        restoringSize = normal.isValid() ? normal.size() : top->size();
        dragOffset = QPoint(restoringSize.width() / 2, height() / 2);
        top->resize(restoringSize);
        top->move(cursor - dragOffset);
        event->accept();
        return;
    }
    top->move(cursor - dragOffset);
    // Wayland ignores move(): the compositor runs the rest of the drag. Elsewhere a system
    // move started after a move() begins from a stale place and jumps.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return event->accept();
    // Until the restored size has arrived, the compositor would keep the cursor where it
    // was on the maximised window.
    if (restoringSize.isValid()) {
        if (top->size() != restoringSize)
            return event->accept();
        restoringSize = QSize();
    }
    QWindow *handle = top->windowHandle();
    if (handle && handle->startSystemMove())
        dragging = false;
    event->accept();
}

void CustomTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    dragging = false;
    restoringSize = QSize();
    event->accept();
}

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
