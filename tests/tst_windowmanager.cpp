// The main window under a real X server with a real window manager (openbox), driven
// only by X input through xdotool and read back as the X server has it. The offscreen
// tests cannot see this: there nobody but the window itself decides its geometry.
#include "app/customtitlebar.h"
#include "app/mainwindow.h"
#include "resources/resourcepaths.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
constexpr int kWaitMs = 10000;
const QSize kNormalSize(1000, 680);
const QPoint kNormalPosition(300, 150);
// The window manager may place a window a few pixels off what it was asked for.
constexpr int kPlacementSlack = 4;
// A moved window lands where the pointer says, give or take rounding.
constexpr int kMoveSlack = 2;

const QStringList kTools = {"Xvfb", "openbox", "wmctrl", "xdotool", "xwininfo", "xprop"};

// The X server and window manager are started before Qt opens its display.

struct DisplaySession
{
    pid_t server = -1;
    pid_t manager = -1;
    QString missing; // the programs this machine lacks: the run is skipped
    QString failure; // why they did not come up although they are there
};

// Output goes to the log; descriptors that are not close-on-exec are inherited. The child
// ends with this process, even when a time-out kills it outright.
pid_t spawn(const QList<QByteArray> &arguments, const QByteArray &log)
{
    std::vector<char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0)
        _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execvp(argv[0], argv.data());
    _exit(127);
}

bool exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void stop(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

QString logTail(const QByteArray &log)
{
    QFile file(QString::fromLocal8Bit(log));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = file.readAll();
    return QString::fromLocal8Bit(text.right(600)).trimmed();
}

// Xvfb picks a free display itself (-displayfd), so parallel runs never collide.
DisplaySession startDisplaySession()
{
    DisplaySession session;
    QStringList missing;
    for (const QString &tool : kTools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    if (!missing.isEmpty()) {
        session.missing =
            QStringLiteral("needs a real X server and window manager; missing on PATH: %1 "
                           "(tools/install-deps.sh installs xvfb, openbox, wmctrl, xdotool, "
                           "x11-utils)")
                .arg(missing.join(QStringLiteral(", ")));
        return session;
    }

    const QByteArray log = TestEnvironment::home() + "/display-session.log";
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        session.failure = QStringLiteral("cannot make a pipe for Xvfb's display number");
        return session;
    }
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    session.server =
        spawn({"Xvfb", "-displayfd", QByteArray::number(pipeEnds[1]), "-screen", "0",
               QByteArray::number(kScreenWidth) + 'x' + QByteArray::number(kScreenHeight) + "x24",
               "-nolisten", "tcp", "-noreset"},
              log);
    close(pipeEnds[1]);
    QByteArray display;
    QDeadlineTimer deadline(30000);
    while (session.server > 0 && !display.endsWith('\n') && !deadline.hasExpired()) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (poll(&readable, 1, int(deadline.remainingTime())) <= 0)
            break;
        char chunk[16];
        const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        display.append(chunk, got);
    }
    close(pipeEnds[0]);
    display = display.trimmed();
    if (display.isEmpty()) {
        session.failure = QStringLiteral("Xvfb did not start: %1").arg(logTail(log));
        stop(session.server);
        return session;
    }
    qputenv("DISPLAY", ':' + display);
    qunsetenv("SESSION_MANAGER");
    // No session bus on this display: libdbus would autolaunch one through it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qunsetenv("WAYLAND_DISPLAY");

    session.manager = spawn({"openbox", "--sm-disable"}, log);
    // Managing once it has announced itself on the root window.
    bool managing = false;
    deadline.setRemainingTime(30000);
    while (session.manager > 0 && !managing && !deadline.hasExpired()) {
        if (exited(session.manager)) {
            session.manager = -1;
            break;
        }
        const pid_t probe = spawn({"wmctrl", "-m"}, log);
        int status = 0;
        managing = probe > 0 && waitpid(probe, &status, 0) == probe && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0;
        if (!managing)
            usleep(50 * 1000);
    }
    if (!managing) {
        session.failure = QStringLiteral("openbox did not start managing display :%1: %2")
                              .arg(QString::fromLatin1(display), logTail(log));
        stop(session.manager);
        stop(session.server);
        return session;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return session;
}

void stopDisplaySession(DisplaySession &session)
{
    stop(session.manager);
    stop(session.server);
}

// The X tools, run to completion.

QByteArray runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(QLatin1Char(' '))
                             << "failed:" << process.readAllStandardError().trimmed();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

QString windowId(WId id)
{
    return QStringLiteral("0x%1").arg(quint64(id), 0, 16);
}

// The window's rectangle in root coordinates as the X server has it.
QRect xGeometry(WId id)
{
    const QString info =
        QString::fromLocal8Bit(runTool(QStringLiteral("xwininfo"), {"-id", windowId(id)}));
    const auto field = [&info](const char *name) {
        const QRegularExpression line(QStringLiteral("^\\s*%1:\\s*(-?\\d+)")
                                          .arg(QRegularExpression::escape(QLatin1String(name))),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -100000;
    };
    if (!info.contains(QLatin1String("IsViewable")))
        return QRect();
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

// Desktop 0's work area (_NET_WORKAREA): the screen less what docks and panels reserve.
QRect workArea()
{
    const QString text = QString::fromLocal8Bit(
        runTool(QStringLiteral("xprop"), {"-root", "-notype", "_NET_WORKAREA"}));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"))
            .match(text);
    if (!match.hasMatch())
        return QRect();
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

void pointerTo(QPoint position)
{
    runTool(QStringLiteral("xdotool"),
            {"mousemove", "--sync", QString::number(position.x()), QString::number(position.y())});
}

void button(const char *action)
{
    runTool(QStringLiteral("xdotool"), {QLatin1String(action), "1"});
}

void setMaximizedByManager(WId id, bool maximized)
{
    runTool(QStringLiteral("wmctrl"), {"-i", "-r", windowId(id), "-b",
                                       QLatin1String(maximized ? "add" : "remove") +
                                           QStringLiteral(",maximized_vert,maximized_horz")});
}

// Whether the window manager's own state for the window says maximised.
bool managerSaysMaximized(WId id)
{
    const QByteArray state =
        runTool(QStringLiteral("xprop"), {"-id", windowId(id), "_NET_WM_STATE"});
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") &&
           state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1x%2 at (%3, %4)")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

bool near(QPoint a, QPoint b, int slack)
{
    return qAbs(a.x() - b.x()) <= slack && qAbs(a.y() - b.y()) <= slack;
}

bool near(QSize a, QSize b, int slack)
{
    return qAbs(a.width() - b.width()) <= slack && qAbs(a.height() - b.height()) <= slack;
}

// Polls the X geometry until `accept` takes it or the wait runs out; returns the last one.
QRect awaitGeometry(WId id, const std::function<bool(const QRect &)> &accept)
{
    const QDeadlineTimer deadline(kWaitMs);
    QRect geometry = xGeometry(id);
    while (!accept(geometry) && !deadline.hasExpired()) {
        QTest::qWait(50);
        geometry = xGeometry(id);
    }
    return geometry;
}

// Moves the held pointer to `target` until the window's geometry satisfies `accept`. A
// drag is a stream of motions: once the window manager has taken the move over, only the
// motions after its grab reach it, so the pointer keeps arriving at the target.
QRect dragTo(WId id, QPoint target, const std::function<bool(const QRect &)> &accept)
{
    const QDeadlineTimer deadline(kWaitMs);
    QRect geometry;
    do {
        pointerTo(target + QPoint(-1, -1));
        pointerTo(target);
        const QDeadlineTimer round(500);
        geometry = xGeometry(id);
        while (!accept(geometry) && !round.hasExpired()) {
            QTest::qWait(50);
            geometry = xGeometry(id);
        }
    } while (!accept(geometry) && !deadline.hasExpired());
    return geometry;
}

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(12, 12)).toImage();
}

bool showsIcon(const QPushButton *button, const char *name)
{
    return iconImage(button->icon()) ==
           iconImage(QIcon(ResourcePaths::titleBarIcon(QLatin1String(name))));
}

} // namespace

class WindowManagerTest : public QObject
{
    Q_OBJECT

public:
    explicit WindowManagerTest(const DisplaySession &session)
        : m_missing(session.missing)
        , m_failure(session.failure)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void maximiseButtonFillsWorkAreaAndRestores();
    void dragTitleBar_data();
    void dragTitleBar();

private:
    WId id() const { return m_window->winId(); }
    CustomTitleBar *bar() const { return m_window->customTitleBar(); }
    QPushButton *maximizeButton() const
    {
        return bar()->findChild<QPushButton *>(QStringLiteral("maximizeButton"));
    }
    // Where a widget of the window is on the screen, by the X server's window position.
    QPoint onScreen(const QWidget *widget, QPoint local) const
    {
        return xGeometry(id()).topLeft() + widget->mapTo(m_window.get(), local);
    }
    QPoint freeBarPoint() const;
    bool settled() const;

    QString m_missing;
    QString m_failure;
    std::unique_ptr<MainWindow> m_window;
    QRect m_normalGeometry; // where the window manager put the new window
};

void WindowManagerTest::initTestCase()
{
    if (!m_missing.isEmpty())
        QSKIP(qPrintable(m_missing));
    if (!m_failure.isEmpty())
        QFAIL(qPrintable(m_failure));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QByteArray manager = runTool(QStringLiteral("wmctrl"), {"-m"});
    const QByteArray version = runTool(QStringLiteral("openbox"), {"--version"});
    qInfo().noquote() << "Window manager:" << manager.split('\n').value(0).trimmed() << "-"
                      << version.split('\n').value(0).trimmed();
    QVERIFY(!workArea().isEmpty());
}

void WindowManagerTest::init()
{
    m_window = std::make_unique<MainWindow>();
    m_window->move(kNormalPosition);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_normalGeometry = awaitGeometry(id(), [](const QRect &geometry) {
        return geometry.size() == kNormalSize &&
               near(geometry.topLeft(), kNormalPosition, kPlacementSlack);
    });
    QVERIFY2(m_normalGeometry.size() == kNormalSize &&
                 near(m_normalGeometry.topLeft(), kNormalPosition, kPlacementSlack),
             qPrintable(describe(m_normalGeometry)));
    QTRY_VERIFY_WITH_TIMEOUT(settled(), kWaitMs);
    QVERIFY(maximizeButton());
    QVERIFY(showsIcon(maximizeButton(), "maximize"));
}

void WindowManagerTest::cleanup()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        button("mouseup");
    m_window.reset();
}

// Qt's idea of the window agrees with the X server's, so its layout is the one on screen.
bool WindowManagerTest::settled() const
{
    return m_window->geometry() == xGeometry(id()) && bar()->width() == m_window->width();
}

// Between the caption and the menu button: a press there reaches the bar itself.
QPoint WindowManagerTest::freeBarPoint() const
{
    const auto *caption = bar()->findChild<QLabel *>(QStringLiteral("captionLabel"));
    const auto *menu = bar()->findChild<QPushButton *>(QStringLiteral("menuButton"));
    const int x = (caption->geometry().right() + menu->geometry().left()) / 2;
    return onScreen(bar(), QPoint(x, bar()->height() / 2));
}

void WindowManagerTest::maximiseButtonFillsWorkAreaAndRestores()
{
    const QRect area = workArea();
    const auto clickMaximise = [this] {
        pointerTo(onScreen(maximizeButton(), maximizeButton()->rect().center()));
        button("click");
    };

    clickMaximise();
    QRect geometry = awaitGeometry(id(), [&area](const QRect &g) { return g == area; });
    QCOMPARE(geometry, area);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isMaximized(), kWaitMs);
    QVERIFY(showsIcon(maximizeButton(), "restore"));
    QTRY_VERIFY_WITH_TIMEOUT(settled(), kWaitMs);

    clickMaximise();
    const auto isNormal = [this](const QRect &g) {
        return g.size() == kNormalSize &&
               near(g.topLeft(), m_normalGeometry.topLeft(), kPlacementSlack);
    };
    geometry = awaitGeometry(id(), isNormal);
    QVERIFY2(isNormal(geometry),
             qPrintable(QStringLiteral("restored to %1, was %2")
                            .arg(describe(geometry), describe(m_normalGeometry))));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isMaximized(), kWaitMs);
    QVERIFY(showsIcon(maximizeButton(), "maximize"));
}

void WindowManagerTest::dragTitleBar_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<bool>("byManager");
    QTest::addColumn<bool>("restoredByManager");
    QTest::newRow("normal") << false << false << false;
    QTest::newRow("maximised by the button") << true << false << false;
    QTest::newRow("maximised by the window manager") << false << true << false;
    QTest::newRow("maximised by the button, restored by the window manager")
        << true << false << true;
    QTest::newRow("maximised and restored by the window manager") << false << true << true;
}

void WindowManagerTest::dragTitleBar()
{
    QFETCH(bool, byButton);
    QFETCH(bool, byManager);
    QFETCH(bool, restoredByManager);
    const QRect area = workArea();
    const auto isNormal = [](const QRect &g) { return near(g.size(), kNormalSize, kMoveSlack); };

    if (byButton) {
        pointerTo(onScreen(maximizeButton(), maximizeButton()->rect().center()));
        button("click");
    }
    if (byManager)
        setMaximizedByManager(id(), true);
    if (byButton || byManager) {
        const QRect geometry = awaitGeometry(id(), [&area](const QRect &g) { return g == area; });
        QCOMPARE(geometry, area);
    }
    if (restoredByManager) {
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isMaximized(), kWaitMs);
        // Qt must have read the manager's maximised state before it changes again, as it
        // has by a user's next action: Qt reads the state when it handles the notice, so
        // a restore within the same moment would reach it as no change at all.
        QTRY_VERIFY_WITH_TIMEOUT(managerSaysMaximized(id()), kWaitMs);
        QGuiApplication::sync();
        setMaximizedByManager(id(), false);
        const auto restored = [this](const QRect &g) {
            return g.size() == kNormalSize &&
                   near(g.topLeft(), m_normalGeometry.topLeft(), kPlacementSlack);
        };
        const QRect geometry = awaitGeometry(id(), restored);
        QVERIFY2(restored(geometry), qPrintable(describe(geometry)));
    }
    const bool maximised = (byButton || byManager) && !restoredByManager;
    QTRY_COMPARE_WITH_TIMEOUT(m_window->isMaximized(), maximised, kWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(showsIcon(maximizeButton(), maximised ? "restore" : "maximize"),
                              "the maximise button does not show the window's state", kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), kWaitMs);

    const QRect start = xGeometry(id());
    const QPoint pressed = freeBarPoint();
    pointerTo(pressed);
    button("mousedown");
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::mouseButtons() & Qt::LeftButton, kWaitMs);

    // The first motion: a maximised window comes back at its normal size with the cursor on
    // its bar, about the middle; a normal one moves with the cursor keeping its place.
    const QPoint first = pressed + QPoint(20, 30);
    const auto firstOk = [&](const QRect &g) {
        if (!isNormal(g))
            return false;
        if (!maximised)
            return near(g.topLeft(), start.topLeft() + (first - pressed), kMoveSlack);
        return first.y() >= g.top() && first.y() < g.top() + bar()->height() &&
               qAbs(first.x() - g.center().x()) <= g.width() / 10;
    };
    const QRect afterFirst = dragTo(id(), first, firstOk);
    QVERIFY2(firstOk(afterFirst),
             qPrintable(QStringLiteral("from %1, pressed at (%2, %3), pointer at (%4, %5): %6%7")
                            .arg(describe(start))
                            .arg(pressed.x())
                            .arg(pressed.y())
                            .arg(first.x())
                            .arg(first.y())
                            .arg(describe(afterFirst),
                                 QLatin1String(m_window->isMaximized() ? ", maximised" : ""))));

    // From then on the window follows the pointer, each move as far as the pointer's.
    QRect dropped = afterFirst;
    QPoint at = first;
    for (const QPoint step : {QPoint(100, 120), QPoint(-70, -50)}) {
        const QPoint expected = dropped.topLeft() + step;
        const auto followed = [&](const QRect &g) {
            return isNormal(g) && near(g.topLeft(), expected, kMoveSlack);
        };
        at += step;
        const QRect geometry = dragTo(id(), at, followed);
        QVERIFY2(followed(geometry),
                 qPrintable(QStringLiteral("pointer moved by (%1, %2) from %3: expected "
                                           "1000x680 at (%4, %5), got %6")
                                .arg(step.x())
                                .arg(step.y())
                                .arg(describe(dropped))
                                .arg(expected.x())
                                .arg(expected.y())
                                .arg(describe(geometry))));
        dropped = geometry;
    }

    // Released, the window stays where it was dropped.
    button("mouseup");
    pointerTo(at + QPoint(150, 80));
    QTest::qWait(300); // lets a wrongly continuing drag show
    QCOMPARE(xGeometry(id()), dropped);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isMaximized(), kWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(showsIcon(maximizeButton(), "maximize"),
                              "the maximise button still shows restore", kWaitMs);
}

int main(int argc, char *argv[])
{
    TestEnvironment::isolate();
    DisplaySession session = startDisplaySession();
    int result = 0;
    {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        WindowManagerTest tc(session);
        QTEST_SET_MAIN_SOURCE_PATH
        result = TestEnvironment::finish(QTest::qExec(&tc, argc, argv));
    }
    stopDisplaySession(session);
    return result;
}

#include "tst_windowmanager.moc"
