/*
 * Puts a CustomTitleBar into a live window, sends it synthetic mouse input and menu triggers, and
 * checks the signals, window geometry, icons and pixels that result. Most tests build a bare host
 * window with showBar(), while languageChange() stores a whole MainWindow in the same m_host
 * member, so cleanup() tears both down alike. QTest runs init() and cleanup() around each data
 * row: the first empties the stored settings, the second destroys the window and then the
 * translator. A test that needs a stored language or a catalogue sets it up before the bar is
 * built. Children are looked up by object name, so renaming one in the bar breaks the tests.
 */
#include "app/customtitlebar.h"
#include "app/languagechoice.h"
#include "app/mainwindow.h"
#include "config/languages.h"
#include "config/settingsstore.h"
#include "links/linkmanager.h"
#include "resources/resourcepaths.h"
#include "tests/support/modalanswerer.h"
#include "tests/support/testenvironment.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>

namespace {

using Signal = void (CustomTitleBar::*)();

// In the order of Languages::codes().
const QStringList kLanguageLabels = {
    "🇺🇸  English", "🇹🇼  繁體中文", "🇯🇵  日本語",    "🇰🇷  한국어",   "🇫🇷  Français",
    "🇩🇪  Deutsch", "🇪🇸  Español",  "🇵🇹  Português", "🇮🇹  Italiano", "🇳🇱  Nederlands"};

// QSettings cannot be copied, so the result is built directly in the caller. A temporary handle,
// as in appSettings().setValue(...), writes its pending change out when it is destroyed at the end
// of the statement.
QSettings appSettings()
{
    return SettingsStore::open();
}

// The stored language as a new instance would read it. Windows keeps settings in the
// registry, which a fresh handle reads directly; elsewhere another QSettings in this
// process would share the unsynced cache, so the file on disk is read.
QString persistedLanguage()
{
#ifdef Q_OS_WIN
    // The key path is spelled out here and not taken from SettingsStore. It has to name the place
    // SettingsStore::open() writes to, or the result is an empty string.
    return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Quillon\\Sonorift"),
                     QSettings::NativeFormat)
        .value(QStringLiteral("language"))
        .toString();
#else
    // The path comes from the store's own handle, so it follows the store if that moves. A file
    // that cannot be opened gives an empty string, which then fails the comparison with the chosen
    // code.
    QFile file(appSettings().fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // MultilineOption lets ^ and $ match at each line, so "language=de" on any line gives "de",
    // while a key that merely ends in "language" is not taken. Without a match captured(1) is
    // empty.
    static const QRegularExpression line(QStringLiteral("^language=(.*)$"),
                                         QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).captured(1).trimmed();
#endif
}

// Local and global positions are passed separately so that drag() can move the cursor on the
// screen while the local point stays put. `held` is the state after the event: a press includes
// its own button, a release does not. The event is delivered before the call returns, so it can
// live on the stack.
void sendMouse(QWidget *target, QEvent::Type type, QPoint local, QPoint global,
               Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// QIcon has no comparison of its own, so icons are rendered at one fixed size and compared as
// images.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(12, 12)).toImage();
}

} // namespace

// Fixture holding one window at a time. The slots named like a test with _data added supply its
// rows, and QFETCH picks the values up by column name, so a column and its QFETCH must agree in
// name and type.
class CustomTitleBarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void buttonsEmit_data();
    void buttonsEmit();
    void doubleClick_data();
    void doubleClick();
    void drag_data();
    void drag();
    void maximizeIconAlternates();
    void menuEntries_data();
    void menuEntries();
    void menuEntriesEmit_data();
    void menuEntriesEmit();
    void languageChange_data();
    void languageChange();
    void logoFitsTheBar_data();
    void logoFitsTheBar();
    void gradientIsPainted();
    void minimizeShowsHoverIconUnderTheMouse();

private:
    // Builds the bar across the top of a shown 600 x 200 window, after the settings are
    // prepared; the window maximises and restores on the bar's signal as the main window
    // does.
    CustomTitleBar *showBar();
    // Installs the catalogue of `code` as start-up does, so the bar sees it in use.
    void startIn(const QString &code);
    // Needs m_bar to be set. Returns null if the main menu has fewer than three entries or the
    // third has no submenu.
    QMenu *languageMenu() const;

    // Owns the window and, through Qt's parent tree, everything in it, the bar included.
    std::unique_ptr<QWidget> m_host;
    // Borrowed from the window in m_host; it dangles once that is destroyed, so both are reset
    // together.
    CustomTitleBar *m_bar = nullptr;
    // Stays null in tests that do not call startIn().
    std::unique_ptr<QTranslator> m_translator;
};

void CustomTitleBarTest::init()
{
    // The sync puts the emptied settings in storage at once, so neither a fresh handle nor
    // persistedLanguage() can see the language a previous row left behind.
    QSettings settings = appSettings();
    settings.clear();
    settings.sync();
}

void CustomTitleBarTest::cleanup()
{
    // The window goes first: removing a translator sends a language change event to the
    // application's windows, and no bar should be left to react to it while the test is being torn
    // down.
    m_host.reset();
    m_bar = nullptr;
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

// Call it before showBar() or the MainWindow constructor, so that texts made during construction
// find the catalogue. The second check ensures that the language reported as in use is the one the
// row names, since the expected tick in the menu is based on it.
void CustomTitleBarTest::startIn(const QString &code)
{
    m_translator = std::make_unique<QTranslator>();
    QVERIFY(LanguageChoice::install(*m_translator, code));
    QCOMPARE(LanguageChoice::inUse(), code);
}

// Returns null if the window is not exposed in time, and callers turn that into a failure with
// QVERIFY(showBar()). QVERIFY cannot be used in here, because it expands to a return without a
// value.
CustomTitleBar *CustomTitleBarTest::showBar()
{
    m_host = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_host.get());
    // Without margins the bar starts at the window's top left corner and spans its full width,
    // which drag() relies on when it compares the two widths. The stretch below takes up the rest
    // of the height.
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new CustomTitleBar(m_host.get());
    layout->addWidget(m_bar);
    layout->addStretch();
    // The state is read back after the switch and handed to the bar, which closes the loop: the
    // bar asks, the window changes, the bar is told the outcome. The host as context object ends
    // the connection when the window is destroyed.
    connect(m_bar, &CustomTitleBar::maximizeClicked, m_host.get(), [this] {
        if (m_host->isMaximized())
            m_host->showNormal();
        else
            m_host->showMaximized();
        m_bar->setMaximized(m_host->isMaximized());
    });
    // Other tests depend on this width: (300, 20) is the free spot used in doubleClick(), and
    // drag() expects a restored window to hang 600 / 2 = 300 px to the left of the cursor.
    m_host->resize(600, 200);
    m_host->move(300, 200); // offscreen does not keep negative positions exactly
    m_host->show();
    if (!QTest::qWaitForWindowExposed(m_host.get()))
        return nullptr;
    return m_bar;
}

QMenu *CustomTitleBarTest::languageMenu() const
{
    // Separators count as actions, so index 2 is the Language entry after About and the first
    // separator, the order that menuEntries() checks.
    const QList<QAction *> entries =
        m_bar->findChild<QPushButton *>("menuButton")->menu()->actions();
    return entries.size() > 2 ? entries.at(2)->menu() : nullptr;
}

void CustomTitleBarTest::buttonsEmit_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("signal"); // index into the signals below

    QTest::newRow("minimize") << "minimizeButton" << 0;
    QTest::newRow("maximize") << "maximizeButton" << 1;
    QTest::newRow("close") << "closeButton" << 2;
}

void CustomTitleBarTest::buttonsEmit()
{
    QFETCH(QString, button);
    QFETCH(int, signal);

    QVERIFY(showBar());
    const QList<Signal> signalList = {&CustomTitleBar::minimizeClicked,
                                      &CustomTitleBar::maximizeClicked,
                                      &CustomTitleBar::closeClicked};
    // All the listed signals are watched in each row, so a button that also emits a neighbour's
    // signal fails. The spies sit behind pointers because QSignalSpy is a QObject and cannot be
    // copied or moved into a container.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (Signal s : signalList)
        spies.push_back(std::make_unique<QSignalSpy>(m_bar, s));

    auto *target = m_bar->findChild<QPushButton *>(button);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);

    for (int i = 0; i < signalList.size(); ++i)
        QCOMPARE(spies.at(i)->count(), i == signal ? 1 : 0);
}

void CustomTitleBarTest::doubleClick_data()
{
    QTest::addColumn<QString>("target"); // empty: the bar's free area
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("maximizeSignals");

    QTest::newRow("left on the bar") << QString() << Qt::LeftButton << 1;
    // The caption and the logo are child widgets lying on the bar, so this row and the next check
    // that a double click on them counts as one on the bar.
    QTest::newRow("left on the caption") << "captionLabel" << Qt::LeftButton << 1;
    QTest::newRow("left on the logo") << "logoLabel" << Qt::LeftButton << 1;
    QTest::newRow("right on the bar") << QString() << Qt::RightButton << 0;
    QTest::newRow("middle on the bar") << QString() << Qt::MiddleButton << 0;
}

void CustomTitleBarTest::doubleClick()
{
    QFETCH(QString, target);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, maximizeSignals);

    QVERIFY(showBar());
    QWidget *widget = target.isEmpty() ? m_bar : m_bar->findChild<QWidget *>(target);
    QVERIFY(widget);
    const QPoint pos = target.isEmpty() ? QPoint(300, 20) : widget->rect().center();
    // Guards the chosen point: if a child were ever laid out over it, the "on the bar" rows would
    // send the event to the bar at a place where a real click would hit that child.
    QVERIFY(!target.isEmpty() || m_bar->childAt(pos) == nullptr);

    QSignalSpy maximize(m_bar, &CustomTitleBar::maximizeClicked);
    QTest::mouseDClick(widget, button, Qt::NoModifier, pos);
    // Ends the click as a real one ends; QTest otherwise keeps the button held.
    QTest::mouseRelease(widget, button, Qt::NoModifier, pos);
    QCOMPARE(maximize.count(), maximizeSignals);
}

void CustomTitleBarTest::drag_data()
{
    // `pressButton` goes into the press and release events, `held` into the moves.
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<Qt::MouseButton>("pressButton");
    QTest::addColumn<Qt::MouseButtons>("held");
    QTest::addColumn<bool>("moves");

    QTest::newRow("normal window")
        << false << Qt::LeftButton << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("maximised window")
        << true << Qt::LeftButton << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("right button") << false << Qt::RightButton << Qt::MouseButtons(Qt::RightButton)
                                  << false;
    // The press is a valid one, but the moves report no held button, so a bar that drags on the
    // strength of the press alone fails here.
    QTest::newRow("left not held") << false << Qt::LeftButton << Qt::MouseButtons() << false;
}

// Sends one press, two moves and a release, then one more move, and follows the window's position.
// With the normal window, offset is (150, 20); the first move should leave the window at start +
// (30, 40) and the second at start + (-20, 55).
void CustomTitleBarTest::drag()
{
    QFETCH(bool, maximized);
    QFETCH(Qt::MouseButton, pressButton);
    QFETCH(Qt::MouseButtons, held);
    QFETCH(bool, moves);

    QVERIFY(showBar());
    const QSize normalSize = m_host->size();
    if (maximized) {
        // The window is maximised directly and the spy is created afterwards, so the one signal
        // expected later can only come from the drag itself. Waiting for the new width, and then
        // checking the bar's, makes sure the layout has followed before the press.
        m_host->showMaximized();
        QTRY_VERIFY(m_host->isMaximized() && m_host->width() > normalSize.width());
        m_bar->setMaximized(true);
        QCOMPARE(m_bar->width(), m_host->width());
    }
    QSignalSpy maximize(m_bar, &CustomTitleBar::maximizeClicked);

    const QPoint start = m_host->frameGeometry().topLeft();
    // The local x of 200 does not match the 150 px between the window's edge and the global point.
    // In the normal window a position worked out from the local point would be 50 px off, far
    // beyond the tolerance below.
    const QPoint pressLocal(200, 20);
    const QPoint pressGlobal = start + QPoint(150, 20);
    // Offscreen has no system move, so the bar moves the window itself. A maximised
    // window comes back at its normal size with the cursor on the middle of its bar.
    const QPoint offset = maximized ? QPoint(normalSize.width() / 2, 20) : pressGlobal - start;

    sendMouse(m_bar, QEvent::MouseButtonPress, pressLocal, pressGlobal, pressButton, pressButton);
    const QPoint first = pressGlobal + QPoint(30, 40);
    sendMouse(m_bar, QEvent::MouseMove, pressLocal, first, Qt::NoButton, held);
    // Offscreen may count a restored window's position with or without its 2 px frame.
    const auto at = [this](QPoint expected) {
        return (m_host->frameGeometry().topLeft() - expected).manhattanLength() <= 2;
    };
    QTRY_VERIFY2(at(moves ? first - offset : start),
                 qPrintable(QString("%1,%2").arg(m_host->x()).arg(m_host->y())));
    // Dragging a maximised window asks for the restore exactly once; the same count is checked
    // again after the second move, when the window is already at its normal size.
    QCOMPARE(maximize.count(), maximized ? 1 : 0);
    QVERIFY(!m_host->isMaximized());
    QCOMPARE(m_host->size(), normalSize);

    // Turns back to the left, so the window has to follow the cursor with an unchanged offset in
    // both directions.
    const QPoint second = first + QPoint(-50, 15);
    sendMouse(m_bar, QEvent::MouseMove, pressLocal, second, Qt::NoButton, held);
    QTRY_VERIFY2(at(moves ? second - offset : start),
                 qPrintable(QString("%1,%2").arg(m_host->x()).arg(m_host->y())));
    QCOMPARE(maximize.count(), maximized ? 1 : 0);
    QCOMPARE(m_host->size(), normalSize);

    // After the release, moves no longer drag.
    QTest::qWait(50); // the restore's last geometry events
    // The position is read, not calculated, so the final comparison can be exact. The last move
    // still reports the button as held, which leaves the release as the only thing that can have
    // ended the drag.
    const QPoint resting = m_host->frameGeometry().topLeft();
    sendMouse(m_bar, QEvent::MouseButtonRelease, pressLocal, second, pressButton, Qt::NoButton);
    sendMouse(m_bar, QEvent::MouseMove, pressLocal, second + QPoint(70, 70), Qt::NoButton, held);
    QCoreApplication::processEvents();
    QCOMPARE(m_host->frameGeometry().topLeft(), resting);
}

void CustomTitleBarTest::maximizeIconAlternates()
{
    QVERIFY(showBar());
    auto *button = m_bar->findChild<QPushButton *>("maximizeButton");
    QVERIFY(button);
    // The expected images come from the same resources, and the checks below make sure they are
    // neither missing nor identical; otherwise the comparisons in the loop would prove nothing.
    const QImage maximizeImage = iconImage(QIcon(ResourcePaths::titleBarIcon("maximize")));
    const QImage restoreImage = iconImage(QIcon(ResourcePaths::titleBarIcon("restore")));
    QVERIFY(!maximizeImage.isNull());
    QVERIFY(maximizeImage != restoreImage);

    QCOMPARE(iconImage(button->icon()), maximizeImage);
    for (bool state : {true, false, true, false}) {
        // The window itself stays at its normal size here, so the icon has to follow the argument
        // and not the window's state. Going through both states twice shows that the change can be
        // undone and repeated.
        m_bar->setMaximized(state);
        QCOMPARE(iconImage(button->icon()), state ? restoreImage : maximizeImage);
    }
}

void CustomTitleBarTest::menuEntries_data()
{
    QTest::addColumn<QString>("stored"); // empty: nothing stored
    QTest::addColumn<QString>("inUse");  // the catalogue start-up installed

    QTest::newRow("first run, English system") << QString() << "en";
    // The menu ticks the language shown, which the system chose.
    QTest::newRow("first run, German system") << QString() << "de";
    QTest::newRow("de stored") << "de"
                               << "de";
    QTest::newRow("zh_TW stored") << "zh_TW"
                                  << "zh_TW";
    // Start-up showed English for a code it has no catalogue for.
    QTest::newRow("unknown stored") << "xx"
                                    << "en";
}

// Checks texts, order and ticks of the menu under several catalogues. The tick is compared with
// the language in use, not the stored one: with "xx" stored and English shown, only "en" may be
// ticked.
void CustomTitleBarTest::menuEntries()
{
    QFETCH(QString, stored);
    QFETCH(QString, inUse);

    if (!stored.isEmpty())
        appSettings().setValue(SettingsStore::kLanguageKey, stored);
    startIn(inUse);
    QVERIFY(showBar());
    // Expected texts are looked up in the installed catalogue, so one comparison serves all rows.
    // The emoji prefixes are added outside the lookup and are the same in each language.
    const auto text = [](const char *source) {
        return QCoreApplication::translate("CustomTitleBar", source);
    };

    auto *button = m_bar->findChild<QPushButton *>("menuButton");
    QVERIFY(button);
    QCOMPARE(button->text(), "☰");
    QMenu *menu = button->menu();
    QVERIFY(menu);
    // QPushButton::setMenu() does not take ownership, so it is the parent that gets the menu
    // destroyed along with the bar.
    QCOMPARE(menu->parent(), m_bar);

    // Separators become "|", which lets a single list comparison cover grouping and order as well
    // as texts.
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries << (action->isSeparator() ? "|" : action->text());
    QCOMPARE(entries, QStringList({"ℹ️  " + text("About"), "|", "🌐  " + text("Language"), "|",
                                   "❓  " + text("Help"), "💬  " + text("Support")}));

    QMenu *languages = languageMenu();
    QVERIFY(languages);
    QStringList labels, codes, checkedCodes;
    for (const QAction *action : languages->actions()) {
        QVERIFY(action->isCheckable());
        QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
        labels << action->text();
        // The action's data carries the language code. Codes and labels are both compared in the
        // order of Languages::codes(), and languageChange() relies on that order to find an entry
        // by index.
        codes << action->data().toString();
        if (action->isChecked())
            checkedCodes << action->data().toString();
    }
    QCOMPARE(labels, kLanguageLabels);
    QCOMPARE(codes, Languages::codes());
    QCOMPARE(checkedCodes, QStringList{inUse});
}

void CustomTitleBarTest::menuEntriesEmit_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("signal"); // index into the signals below

    // The plain English labels match because this test installs no catalogue.
    QTest::newRow("About") << "ℹ️  About" << 0;
    QTest::newRow("Help") << "❓  Help" << 1;
    QTest::newRow("Support") << "💬  Support" << 2;
}

void CustomTitleBarTest::menuEntriesEmit()
{
    QFETCH(QString, entry);
    QFETCH(int, signal);

    QVERIFY(showBar());
    const QList<Signal> signalList = {&CustomTitleBar::aboutClicked, &CustomTitleBar::helpClicked,
                                      &CustomTitleBar::supportClicked};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (Signal s : signalList)
        spies.push_back(std::make_unique<QSignalSpy>(m_bar, s));

    // Separators have no text and so cannot match. trigger() fires the action without opening the
    // menu, which would otherwise wait for input.
    QAction *found = nullptr;
    for (QAction *action : m_bar->findChild<QPushButton *>("menuButton")->menu()->actions()) {
        if (action->text() == entry)
            found = action;
    }
    QVERIFY(found);
    found->trigger();

    for (int i = 0; i < signalList.size(); ++i)
        QCOMPARE(spies.at(i)->count(), i == signal ? 1 : 0);
}

// A restart is expected exactly when `chosen` differs from `inUse`; what is stored plays no part.
// In the row for English on a German system, nothing is stored and "en" still has to count as a
// change.
void CustomTitleBarTest::languageChange_data()
{
    QTest::addColumn<QString>("stored"); // empty: nothing stored
    QTest::addColumn<QString>("inUse");  // the catalogue start-up installed
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("restarts");

    QTest::newRow("first run, English") << QString() << "en"
                                        << "en" << false;
    QTest::newRow("first run, Deutsch") << QString() << "en"
                                        << "de" << true;
    // A German system starts in German with nothing stored; English must be reachable.
    QTest::newRow("first run on German system, English") << QString() << "de"
                                                         << "en" << true;
    QTest::newRow("first run on German system, Deutsch") << QString() << "de"
                                                         << "de" << false;
    QTest::newRow("de stored, Français") << "de"
                                         << "de"
                                         << "fr" << true;
    QTest::newRow("ja stored, ja again") << "ja"
                                         << "ja"
                                         << "ja" << false;
}

void CustomTitleBarTest::languageChange()
{
    QFETCH(QString, stored);
    QFETCH(QString, inUse);
    QFETCH(QString, chosen);
    QFETCH(bool, restarts);

    if (!stored.isEmpty())
        appSettings().setValue(SettingsStore::kLanguageKey, stored);
    startIn(inUse);
    // The whole restart, through the main window that closes before the new instance starts.
    auto *window = new MainWindow;
    // Ownership passes to the fixture at once, so cleanup() destroys the window even if a check
    // below returns early.
    m_host.reset(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    m_bar = window->customTitleBar();

    // Snapshot taken at the moment the launcher is called. The order of events could not be
    // recovered from the state after the restart, when the window is closed and the box is gone in
    // any case.
    struct Launch
    {
        QString program;
        QStringList arguments;
        QString language; // as stored when the new instance starts
        // Should be false at launch: this instance has to be out of sight before the next one
        // starts.
        bool windowShown = false;
        // Should be 1 at launch, which proves that the user had confirmed the message before the
        // restart went ahead.
        int boxesAnswered = 0;
    };
    QList<Launch> launches;
    ModalAnswerer answerer;
    // Replaces the real process start, so the test does not spawn a second instance. It captures
    // this function's locals by reference and is therefore only usable while the test is running.
    window->setRestartLauncherForTesting([&](const QString &program, const QStringList &arguments) {
        launches.append({program, arguments, persistedLanguage(), window->isVisible(),
                         answerer.answeredCount()});
        return true;
    });
    // The answer must be arranged before trigger(), because a modal box blocks inside that call.
    // Rows without a restart arrange none and later check that no box appeared.
    if (restarts)
        answerer.answerMessageBox(QMessageBox::Ok);
    QSignalSpy changed(m_bar, &CustomTitleBar::languageChanged);
    QSignalSpy catalogue(LinkManager::instance(), &LinkManager::languageChanged);

    QMenu *languages = languageMenu();
    QVERIFY(languages);
    QAction *action = languages->actions().at(Languages::codes().indexOf(chosen));
    // Before the click the tick must be on the language in use, so in the rows without a restart
    // an entry that is already ticked gets triggered.
    QVERIFY(action->isChecked() == (chosen == inUse));
    // Nothing below waits for events, so the whole sequence of storing, message, closing and
    // launching has to be finished when this call returns.
    action->trigger();
    QVERIFY(action->isChecked());

    if (!restarts) {
        QVERIFY(launches.isEmpty());
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(catalogue.count(), 0);
        // Picking the language already shown must not write anything either: in the first-run rows
        // the value is still empty afterwards.
        QCOMPARE(appSettings().value(SettingsStore::kLanguageKey).toString(), stored);
        QVERIFY(window->isVisible());
        return;
    }

    QCOMPARE(appSettings().value(SettingsStore::kLanguageKey).toString(), chosen);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), chosen);
    QCOMPARE(LinkManager::instance()->language(), chosen);

    const QList<ModalAnswerer::Seen> seen = answerer.seen();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.at(0).className, "QMessageBox");
    QCOMPARE(seen.at(0).icon, QMessageBox::Information);
    // Title and text are looked up through the installed catalogue, as some of the restart rows
    // run in German.
    QCOMPARE(seen.at(0).title, QCoreApplication::translate("CustomTitleBar", "Language Changed"));
    QCOMPARE(
        seen.at(0).text,
        QCoreApplication::translate(
            "CustomTitleBar", "Language has been changed.\n\nThe application will restart now."));
    QVERIFY(answerer.failures().isEmpty());

    QCOMPARE(launches.size(), 1);
    QCOMPARE(launches.at(0).program, QCoreApplication::applicationFilePath());
    // The first argument is the program's own name, which the launcher receives separately; the
    // rest must be handed on unchanged.
    QCOMPARE(launches.at(0).arguments, QCoreApplication::arguments().mid(1));
    // The new instance reads its language at start-up, so the choice has to be in storage by then
    // and not just in this process's cache.
    QCOMPARE(launches.at(0).language, chosen);
    QCOMPARE(launches.at(0).boxesAnswered, 1);
    QVERIFY2(!launches.at(0).windowShown, "the new instance started before this one closed");
    QVERIFY(!window->isVisible());
    // This flag belongs to the whole application. It has to be on once the restart is over,
    // whatever happened to it in between, since without it closing the last window no longer ends
    // the event loop.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
}

// The logo is scaled to fit 24 x 24 with its proportions kept. 100 x 50 shrinks by 24 / 100 to 24
// x 12, and 10 x 20 grows by 24 / 20 to 12 x 24, so small logos are enlarged too.
void CustomTitleBarTest::logoFitsTheBar_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("logical"); // at device pixel ratio 1

    QTest::newRow("large square") << QSize(128, 128) << QSize(24, 24);
    QTest::newRow("wide") << QSize(100, 50) << QSize(24, 12);
    QTest::newRow("small tall") << QSize(10, 20) << QSize(12, 24);
}

void CustomTitleBarTest::logoFitsTheBar()
{
    QFETCH(QSize, source);
    QFETCH(QSize, logical);

    QVERIFY(showBar());
    QPixmap pixmap(source);
    pixmap.fill(Qt::red);
    m_bar->setLogo(pixmap);

    auto *logo = m_bar->findChild<QLabel *>("logoLabel");
    QVERIFY(logo);
    // The label keeps its square size whatever the shape of the logo, so the layout beside it does
    // not shift.
    QCOMPARE(logo->size(), QSize(24, 24));
    const QPixmap shown = logo->pixmap();
    const qreal ratio = m_bar->devicePixelRatioF();
    QCOMPARE(shown.devicePixelRatio(), ratio);
    // The pixmap is measured in device pixels: at a ratio of 2 the wide logo has to be 48 x 24,
    // which keeps it sharp on a dense screen.
    QCOMPARE(shown.size(), logical * ratio);
}

void CustomTitleBarTest::gradientIsPainted()
{
    QVERIFY(showBar());
    QCOMPARE(m_bar->height(), 40);
    // Grabbed through the window, as it is shown: the bar paints its own background.
    const QImage image = m_host->grab(m_bar->geometry()).toImage();
    // The samples lie a little inside the ends, so small deviations are allowed. The red values of
    // the two end colours are 99 and 139, so a tolerance of 8 still tells one end from the other.
    const auto near = [](QColor actual, QColor expected) {
        return qAbs(actual.red() - expected.red()) <= 8 &&
               qAbs(actual.green() - expected.green()) <= 8 &&
               qAbs(actual.blue() - expected.blue()) <= 8;
    };
    const QColor left = image.pixelColor(2, 2);
    const QColor right = image.pixelColor(image.width() - 3, 2);
    QVERIFY2(near(left, QColor("#6366f1")), qPrintable(left.name()));
    QVERIFY2(near(right, QColor("#8b5cf6")), qPrintable(right.name()));
}

// Finds out which icon is on screen by colour: the strongest pixel painted on the button is
// compared with the stroke colours of the normal and the hover icon.
void CustomTitleBarTest::minimizeShowsHoverIconUnderTheMouse()
{
    QVERIFY(showBar());
    auto *button = m_bar->findChild<QPushButton *>("minimizeButton");
    QVERIFY(button);

    const auto distance = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    // The colour of an icon's most opaque pixel.
    const auto stroke = [](const QString &path) {
        const QImage image = iconImage(QIcon(path));
        // Starts fully transparent, so the first pixel with any opacity replaces it. Translucent
        // pixels at the edge of a stroke lose to the solid ones inside it.
        QColor best(0, 0, 0, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() > best.alpha())
                    best = image.pixelColor(x, y);
            }
        }
        best.setAlpha(255);
        return best;
    };
    // The pixel of the button's icon area that differs most from its background.
    const auto drawn = [&] {
        // Grabbed through the window, so the bar's own painting lies behind the button as it does
        // on screen.
        const QRect area(button->mapTo(m_host.get(), QPoint(0, 0)), button->size());
        const QImage image = m_host->grab(area).toImage();
        const QColor background = image.pixelColor(3, image.height() / 2);
        QColor best = background;
        // Covers x 12 to 23 and y 7 to 18, a 12 x 12 square like the icon size used in
        // iconImage(). The background sample at x = 3 lies outside it. If no icon is drawn, the
        // result stays close to the background colour.
        for (int y = 7; y < 19; ++y) {
            for (int x = 12; x < 24; ++x) {
                if (distance(image.pixelColor(x, y), background) > distance(best, background))
                    best = image.pixelColor(x, y);
            }
        }
        return best;
    };
    const QColor normalStroke = stroke(ResourcePaths::titleBarIcon("minimize"));
    const QColor hoverStroke = stroke(ResourcePaths::titleBarIcon("minimize_hover"));
    // If the two strokes were nearly the same colour, deciding which one a pixel is closer to
    // would mean nothing.
    QVERIFY(distance(normalStroke, hoverStroke) > 60);
    const auto closerToHover = [&](QColor c) {
        return distance(c, hoverStroke) < distance(c, normalStroke);
    };

    QVERIFY2(!closerToHover(drawn()), qPrintable(drawn().name()));
    // The move goes to the window at the button's mapped centre, as a real pointer would arrive.
    // The hover change may need the event loop to run, so the button is grabbed again on each
    // retry.
    QTest::mouseMove(m_host.get(), button->mapTo(m_host.get(), button->rect().center()));
    QTRY_VERIFY2(closerToHover(drawn()), qPrintable(drawn().name()));
}

SONORIFT_TEST_MAIN(CustomTitleBarTest)
#include "tst_customtitlebar.moc"
