// A big batch through the real window: one catalogue album of N tracks (local server,
// with a cover), resolved, queued, downloaded by the yt-dlp stand-in and converted by
// ffmpeg, until the window shows its Converted page. Prints the most threads seen, the
// peak and final resident memory, the longest stall of the GUI thread and the wall time.
//
//   bench_bigbatch [tracks] [--jobs N] [--timeout S] [--log]
//
// tracks defaults to 3000, --jobs (downloads at once, 1 to 10) to 10, --timeout to 1800.
// QT_QPA_PLATFORM=offscreen is set if unset; our own qDebug output is dropped unless --log.
#include "app/mainwindow.h"
#include "app/mainwindowform.h"
#include "tests/support/childprocesses.h"
#include "tests/support/modalanswerer.h"
#include "tests/support/standintools.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <dirent.h>
#endif

#include <cstdio>
#include <cstring>
#include <memory>

using Response = TestHttpServer::Response;

namespace {

// The album answer's artwork template reaches this path once {w} and {h} are both filled with 400.
// With another size, the cover requests would miss this route and the counts taken from it would
// stay at 0.
const char kCoverPath[] = "/art/400x400bb.png";

// Entries of /proc/self/task; -1 where there is no such folder.
int threadCount()
{
#ifdef Q_OS_LINUX
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    // The folder holds one entry per thread, named by its id. The test on the first character
    // leaves out "." and "..".
    while (const dirent *entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
#else
    return -1;
#endif
}

// A "VmXXX:" line of /proc/self/status in KiB; -1 where there is none.
long statusKiB(const char *field)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        // The colon must follow the name directly, so a field that is only the beginning of a
        // longer name does not match it.
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            std::sscanf(line + length + 1, "%ld", &kib);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

QByteArray coverPng()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0x63, 0x66, 0xf1));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Builds the answer as text, with a comma before each song but the first. A song with a four-digit
// number takes about 94 bytes, so reserving 110 per track spares the array from growing again and
// again. The duration of 200 ms matches the 0.2-second tone that main() makes.
QByteArray albumAnswer(int tracks, const QByteArray &artworkTemplate)
{
    QByteArray songs;
    songs.reserve(tracks * 110);
    for (int i = 1; i <= tracks; ++i) {
        if (i > 1)
            songs += ',';
        songs += "{\"attributes\": {\"name\": \"Track " + QByteArray::number(i) +
                 "\", \"artistName\": \"The Lanterns\", \"durationInMillis\": 200}}";
    }
    return "{\"data\": [{\"attributes\": {\"name\": \"Night Drive\", \"artistName\": \"The "
           "Lanterns\", \"artwork\": {\"url\": \"" +
           artworkTemplate + "\"}}, \"relationships\": {\"tracks\": {\"data\": [" + songs +
           "]}}}]}";
}

// Serves from a thread of its own, so answering the catalogue, the covers and the
// update check never runs on the measured GUI loop.
class ServerThread
{
public:
    ServerThread()
    {
        m_thread.start();
        // A functor invoked through m_anchor runs in the thread the anchor lives in, so this move
        // is what takes the server's work off the GUI thread.
        m_anchor.moveToThread(&m_thread);
    }
    ~ServerThread()
    {
        // The server is destroyed in the thread that created it, since its sockets belong there.
        // The call blocks until that is done; it has to come before quit(), which ends the event
        // loop that delivers it.
        QMetaObject::invokeMethod(
            &m_anchor, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Creates the server and its routes on the server thread and waits for them, so the locals
    // captured by reference outlive the functor. Returns false when the server cannot listen; no
    // route is set then.
    bool start(int tracks)
    {
        bool ok = false;
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                m_server = std::make_unique<TestHttpServer>();
                ok = m_server->listen();
                if (!ok)
                    return;
                // The album answer holds full artwork addresses built from m_base, so the base is
                // read after listen() and before that route is made. The GUI thread may read
                // m_base later without a lock, because it was blocked while this was written.
                m_base = m_server->url(QString()).toString();
                m_server->setRoute(QStringLiteral("/api/apple_token.php"),
                                   Response::json("{\"token\": \"t\"}"));
                m_server->setRoute(QStringLiteral("/api/ytdlp_check.php"),
                                   Response::json("{\"version\": \"2025.09.26\"}"));
                const QByteArray artwork = (m_base + QStringLiteral("/art/{w}x{h}bb.png")).toUtf8();
                m_server->setRoute(QStringLiteral("/v1/catalog/us/albums/100"),
                                   Response::json(albumAnswer(tracks, artwork)));
                m_server->setRoute(QString::fromLatin1(kCoverPath),
                                   Response::bytes(coverPng(), "image/png"));
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    QString url(const QString &path) const { return m_base + path; }
    // Both counters ask on the server thread and wait for the reply. Calling them from that thread
    // itself would deadlock, as a blocking queued call cannot be delivered to its own caller.
    int requestCount(const QString &path) const
    {
        int count = 0;
        QMetaObject::invokeMethod(
            &m_anchor, [&] { count = m_server->requestCount(path); }, Qt::BlockingQueuedConnection);
        return count;
    }
    // Requests for the path whose User-Agent is exactly `agent`.
    int requestCount(const QString &path, const QByteArray &agent) const
    {
        int count = 0;
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                const QList<TestHttpServer::Request> requests = m_server->requests();
                for (const TestHttpServer::Request &request : requests)
                    count += request.path == path && request.header("User-Agent") == agent;
            },
            Qt::BlockingQueuedConnection);
        return count;
    }

private:
    QThread m_thread;
    // Mutable because the const counters hand its address to invokeMethod(), which needs a
    // non-const object.
    mutable QObject m_anchor;
    std::unique_ptr<TestHttpServer> m_server;
    QString m_base;
};

// Waits with a running event loop, so timers, network replies and window events go on during the
// pause; a plain sleep would hold them up.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void dropDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

struct Options
{
    int tracks = 3000;
    int jobs = 10;
    int timeoutSeconds = 1800;
    bool log = false;
};

// An argument that is no known option is read as the track count, and text that is no number
// becomes 0, then 1. For example, "500 --jobs 25" gives 500 tracks and 10 jobs.
Options parse(int argc, char *argv[])
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--jobs" && i + 1 < argc)
            options.jobs = QByteArray(argv[++i]).toInt();
        else if (arg == "--timeout" && i + 1 < argc)
            options.timeoutSeconds = QByteArray(argv[++i]).toInt();
        else if (arg == "--log")
            options.log = true;
        else
            options.tracks = arg.toInt();
    }
    options.tracks = qMax(1, options.tracks);
    options.jobs = qBound(1, options.jobs, 10);
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnvironment::isolate();
    // Has to be set before the QApplication is made, which chooses its platform plugin while it is
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const Options options = parse(argc, argv);
    if (!options.log)
        qInstallMessageHandler(dropDebug);

    // Set inside the block and read after it, so that on a full run the window, the server thread,
    // the scratch folder and the application are gone before finish() is called. They go in
    // reverse order of creation, the window before the server it talks to.
    int result = 0;
    {
        QApplication app(argc, argv);
        QTemporaryDir scratch;
        const QString audio = scratch.filePath(QStringLiteral("tone.mp3"));
        if (!StandInTools::makeAudio(audio, 0.2) || !StandInTools::installYtDlp() ||
            !StandInTools::installFfmpeg()) {
            std::fprintf(stderr, "cannot set up the tools\n");
            return TestEnvironment::finish(1);
        }
        qputenv("STANDIN_AUDIO", audio.toUtf8());
        qputenv("STANDIN_DELAY", "0");

        ServerThread server;
        if (!server.start(options.tracks)) {
            std::fprintf(stderr, "cannot listen\n");
            return TestEnvironment::finish(1);
        }
        // These addresses hold the server's port, so they follow start(). They precede the window,
        // whose update check at start has to reach the local server.
        qputenv("SONORIFT_TOKEN_ENDPOINT_URL",
                server.url(QStringLiteral("/api/apple_token.php")).toUtf8());
        qputenv("SONORIFT_API_ORIGIN", server.url(QString()).toUtf8());
        qputenv("SONORIFT_UPDATE_CHECK_URL",
                server.url(QStringLiteral("/api/ytdlp_check.php")).toUtf8());

        MainWindow window;
        window.resize(1200, 800);
        window.show();
        // The update check at start asks the installed yt-dlp its version; it is over once
        // the check was asked and no child process is left.
        QDeadlineTimer startDeadline(30000);
        while (!startDeadline.hasExpired() &&
               (server.requestCount(QStringLiteral("/api/ytdlp_check.php")) == 0 ||
                !ChildProcesses::descendants().isEmpty()))
            settle(20);
        settle(300);
        // The scratch folder is deleted with its contents at the end. With an empty field,
        // outputDirectory() would give the user's music folder.
        window.form()->editSavePath->setText(scratch.filePath(QStringLiteral("out")));

        ModalAnswerer answerer;
        // Registered before the settings slot runs, because a modal dialog holds that call until
        // something closes it. The job count goes into the first spin box found in the dialog.
        answerer.answer([&](QWidget *modal) {
            if (auto *spin = modal->findChild<QSpinBox *>())
                spin->setValue(options.jobs);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->accept();
        });
        window.on_btnSettings_clicked();
        if (!answerer.allAnswered())
            std::fprintf(stderr, "the settings dialog was not answered\n");

        const int threadsBefore = threadCount();
        int threadsPeak = threadsBefore;
        qint64 gapResolving = 0; // while the links are resolved
        qint64 gapBatch = 0;     // from the first rows to the batch's end
        qint64 gapBatchAt = 0;   // when it ended, since the start
        int gapBatchConverted = 0;
        bool started = false; // processLinks has returned: rows are made, the queue runs
        bool ended = false;

        QElapsedTimer wall;
        QElapsedTimer sinceTick;
        QEventLoop loop;
        QTimer ticker;
        // A coarse timer may shift its ticks by some percent to save wake-ups, which would blur
        // the gaps measured here.
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
            // The time since the previous tick, about 10 ms while the loop is free. A gap of 250
            // ms means that something held the GUI thread for roughly 240 ms.
            const qint64 gap = sinceTick.restart();
            // The first tick after processLinks() returns finds started already true, so a stall
            // at the very end of that call counts for the batch and not for the resolving.
            if (!started) {
                gapResolving = qMax(gapResolving, gap);
            } else if (gap > gapBatch) {
                gapBatch = gap;
                gapBatchAt = wall.elapsed();
                gapBatchConverted = int(window.finishedTracks().size());
            }
            threadsPeak = qMax(threadsPeak, threadCount());
            // Either sign ends the run. If some tracks fail, the page change ends it with fewer
            // finished tracks than asked for, and the result is then 1.
            if (started &&
                (window.form()->stackedWidget->currentWidget() == window.form()->downloadedpage ||
                 window.finishedTracks().size() >= options.tracks)) {
                ended = true;
                loop.quit();
            }
        });
        // Leaves ended false, which the printout shows as a timeout.
        QTimer::singleShot(options.timeoutSeconds * 1000, &loop, &QEventLoop::quit);
        // Run from inside loop.exec(), when the ticker is already counting, so the stalls of
        // processLinks() itself are measured too.
        QTimer::singleShot(0, &window, [&] {
            window.processLinks(QStringLiteral("https://music.apple.com/us/album/x/100"));
            started = true;
        });

        wall.start();
        sinceTick.start();
        ticker.start();
        loop.exec();
        ticker.stop();
        // Read before the thread, memory and request counts, so their cost stays out of the wall
        // time.
        const qint64 wallMs = wall.elapsed();
        threadsPeak = qMax(threadsPeak, threadCount());
        const int threadsEnd = threadCount();
        // The highest resident size since the process began, so it includes start-up and the
        // server thread, which shares this process.
        const long hwm = statusKiB("VmHWM");
        const long rss = statusKiB("VmRSS");
        const int finished = int(window.finishedTracks().size());
        const int coverRequests = server.requestCount(QString::fromLatin1(kCoverPath));
        // The rows of both pages send Qt's default agent, "Mozilla/5.0"; the converter,
        // fetching the cover to embed, a longer one.
        const int rowCoverRequests =
            server.requestCount(QString::fromLatin1(kCoverPath), "Mozilla/5.0");

        std::printf("tracks                     %d (downloads at once: %d)\n", options.tracks,
                    options.jobs);
        std::printf("converted                  %d%s\n", finished, ended ? "" : "   (timed out)");
        std::printf("threads before / peak / end %d / %d / %d\n", threadsBefore, threadsPeak,
                    threadsEnd);
        // Where /proc gives no value, the -1 prints as -0.0.
        std::printf("VmHWM / RSS at end (MiB)   %.1f / %.1f\n", hwm / 1024.0, rss / 1024.0);
        std::printf(
            "longest GUI gap (ms)       %lld resolving, %lld rows + batch (ended at %.1f s, "
            "%d converted)\n",
            static_cast<long long>(gapResolving), static_cast<long long>(gapBatch),
            gapBatchAt / 1000.0, gapBatchConverted);
        std::printf("wall to batch end (s)      %.2f\n", wallMs / 1000.0);
        std::printf("cover requests rows / converter %d / %d\n", rowCoverRequests,
                    coverRequests - rowCoverRequests);
        result = ended && finished == options.tracks ? 0 : 1;
    }
    return TestEnvironment::finish(result);
}
