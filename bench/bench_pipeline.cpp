// Measures the overhead of the download pipeline against the bare tools, and the CPU
// yt-dlp spends converting before our own ffmpeg run.
//
//   bench_pipeline [--rounds N] [--tracks N] [--jobs N] [--seconds S] [--log]
//                  [--baseline-script PATH] [--skip-formats]
//
// Needs /usr/bin/yt-dlp and ffmpeg. HOME is pointed at a temporary folder so that no
// per-user yt-dlp is picked up. Our own qDebug output is discarded unless --log is given.
#include "pipeline/processrunner.h"
#include "pipeline/toolpaths.h"
#include "pipeline/trackmetadata.h"
#include "pipeline/transcodeworker.h"
#include "tests/support/testhttpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double cpuOf(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpu(pthread_t thread)
{
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) != 0)
        return 0.0;
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

QString shellQuoted(const QString &arg)
{
    QString quoted = arg;
    quoted.replace(str("'"), str("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString commandLine(const QString &program, const QStringList &args)
{
    QStringList parts{shellQuoted(program)};
    for (const QString &arg : args)
        parts << shellQuoted(arg);
    return parts.join(QLatin1Char(' '));
}

// Serves the tones from a thread of its own, so it never runs on the measured loop.
class ServerThread
{
public:
    ServerThread()
    {
        thread.start();
        anchor.moveToThread(&thread);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            &anchor, [this] { server.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    bool start(const std::vector<std::pair<QString, QByteArray>> &routes)
    {
        bool ok = false;
        QMetaObject::invokeMethod(
            &anchor,
            [&] {
                handle = pthread_self();
                server = std::make_unique<TestHttpServer>();
                for (const auto &[path, body] : routes)
                    server->setRoute(path, TestHttpServer::Response::bytes(body, "audio/mp4"));
                ok = server->listen();
                if (ok)
                    base = server->url(QString()).toString();
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    QString url(const QString &path) const { return base + path; }
    double cpu() const { return threadCpu(handle); }

private:
    QThread thread;
    QObject anchor;
    std::unique_ptr<TestHttpServer> server;
    pthread_t handle{};
    QString base;
};

struct Sample
{
    double wall = 0;
    double self = 0;
    double children = 0;
    int failures = 0;
};

class Meter
{
public:
    explicit Meter(const ServerThread &server)
        : server(server)
    {
        self0 = cpuOf(RUSAGE_SELF);
        kids0 = cpuOf(RUSAGE_CHILDREN);
        srv0 = server.cpu();
        clock.start();
    }
    Sample stop() const
    {
        Sample s;
        s.wall = double(clock.nsecsElapsed()) / 1e9;
        s.self = cpuOf(RUSAGE_SELF) - self0 - (server.cpu() - srv0);
        s.children = cpuOf(RUSAGE_CHILDREN) - kids0;
        return s;
    }

private:
    const ServerThread &server;
    QElapsedTimer clock;
    double self0 = 0, kids0 = 0, srv0 = 0;
};

TrackMetadata metadataFor(int i)
{
    TrackMetadata m;
    m.title = QStringLiteral("Track %1").arg(i + 1, 2, 10, QLatin1Char('0'));
    m.artist = str("Bench Artist");
    m.album = str("Bench Album");
    return m;
}

QString toneName(int i)
{
    return QStringLiteral("tone%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

Sample runOurs(const ServerThread &server, int tracks, int jobs, const QString &outputDir)
{
    std::vector<std::unique_ptr<ProcessRunner>> runners;
    QEventLoop loop;
    int started = 0;
    int finishedCount = 0;
    int failures = 0;
    std::function<void()> startNext = [&] {
        const int i = started++;
        auto runner = std::make_unique<ProcessRunner>();
        ProcessRunner *raw = runner.get();
        runners.push_back(std::move(runner));
        QObject::connect(
            raw, &ProcessRunner::finished, &loop,
            [&](bool success, const QString &message) {
                if (!success || message != str("Download Finished")) {
                    ++failures;
                    std::fprintf(stderr, "job failed: %s\n", qPrintable(message));
                }
                if (++finishedCount == tracks)
                    loop.quit();
                else if (started < tracks)
                    startNext();
            },
            Qt::QueuedConnection);
        raw->start(server.url(QStringLiteral("/media/%1.m4a").arg(toneName(i))), outputDir,
                   str("mp3"), str("0"), metadataFor(i));
    };
    Meter meter(server);
    for (int i = 0; i < std::min(jobs, tracks); ++i)
        startNext();
    loop.exec();
    Sample s = meter.stop();
    s.failures = failures;
    runners.clear();
    return s;
}

// One shell file per track with the exact argument lists our code builds.
QString writeBaseline(const ServerThread &server, int tracks, const QString &root)
{
    const QString ytdlp = str("/usr/bin/yt-dlp");
    const QString ffmpeg = TranscodeWorker::ffmpegPath();
    QStringList list;
    for (int i = 0; i < tracks; ++i) {
        const QString dir = QDir(root).filePath(toneName(i));
        const QString tmpl = QDir(dir).filePath(str("%(title)s.%(ext)s"));
        const QString downloaded = QDir(dir).filePath(toneName(i) + str(".mp3"));
        const QString temp = QDir(dir).filePath(toneName(i) + str("_temp.mp3"));
        const QString final = QDir(root).filePath(metadataFor(i).title + str(".mp3"));
        const QStringList y = ProcessRunner::argumentsFor(
            server.url(QStringLiteral("/media/%1.m4a").arg(toneName(i))), str("mp3"), tmpl);
        const QStringList f = TranscodeWorker::buildArguments(
            downloaded, QString(), str("mp3"), str("0"), false, metadataFor(i), true, temp);
        const QString script = QDir(root).filePath(toneName(i) + str(".sh"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        const QString body = str("set -e\nmkdir -p ") + shellQuoted(dir) + str("\n") +
                             commandLine(ytdlp, y) + str(" >/dev/null 2>&1\n") +
                             commandLine(ffmpeg, f) + str(" >/dev/null 2>&1\nmv ") +
                             shellQuoted(temp) + QLatin1Char(' ') + shellQuoted(final) + str("\n");
        file.write(body.toUtf8());
        list << script;
    }
    const QString listPath = QDir(root).filePath(str("commands.list"));
    QFile listFile(listPath);
    if (!listFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    listFile.write((list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return listPath;
}

Sample runBaseline(const ServerThread &server, int tracks, int jobs, const QString &root,
                   const QString &scriptPath)
{
    QDir().mkpath(root);
    const QString list = writeBaseline(server, tracks, root);
    Meter meter(server);
    QProcess shell;
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    shell.start(str("/bin/sh"), {scriptPath, list, QString::number(jobs)});
    shell.waitForFinished(-1);
    Sample s = meter.stop();
    int produced = 0;
    for (int i = 0; i < tracks; ++i)
        produced += QFileInfo::exists(QDir(root).filePath(metadataFor(i).title + str(".mp3")));
    s.failures = (shell.exitCode() != 0 ? 1 : 0) + (tracks - produced);
    return s;
}

// CPU of one yt-dlp run (itself and the ffmpeg it waits for).
Sample runYtDlp(const ServerThread &server, const QStringList &args)
{
    Meter meter(server);
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(str("/usr/bin/yt-dlp"), args);
    tool.waitForFinished(-1);
    Sample s = meter.stop();
    s.failures = tool.exitCode() != 0;
    return s;
}

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

bool makeTone(const QString &path, int index, double secs)
{
    QProcess ff;
    ff.start(TranscodeWorker::ffmpegPath(),
             {str("-y"), str("-loglevel"), str("error"), str("-f"), str("lavfi"), str("-i"),
              QStringLiteral("sine=frequency=%1:duration=%2").arg(220 + 37 * index).arg(secs),
              str("-ac"), str("2"), str("-c:a"), str("aac"), str("-b:a"), str("160k"), path});
    return ff.waitForFinished(60000) && ff.exitCode() == 0 && QFileInfo(path).size() > 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A home of our own before anything reads the standard locations.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CACHE_HOME");

    QCoreApplication app(argc, argv);
    int rounds = 3, tracks = 12, jobs = 3;
    double toneSeconds = 20.0;
    bool keepLog = false, skipFormats = false;
    QString script = QFileInfo(str(__FILE__)).absolutePath() + str("/pipeline_baseline.sh");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == str("--rounds"))
            rounds = next.toInt(), ++i;
        else if (a == str("--tracks"))
            tracks = next.toInt(), ++i;
        else if (a == str("--jobs"))
            jobs = next.toInt(), ++i;
        else if (a == str("--seconds"))
            toneSeconds = next.toDouble(), ++i;
        else if (a == str("--baseline-script"))
            script = next, ++i;
        else if (a == str("--log"))
            keepLog = true;
        else if (a == str("--skip-formats"))
            skipFormats = true;
    }
    if (!keepLog)
        qInstallMessageHandler(discardMessages);
    if (QFileInfo::exists(ToolPaths::perUserToolPath())) {
        std::fprintf(stderr, "a per-user yt-dlp exists\n");
        return 1;
    }

    QTemporaryDir scratch;
    std::vector<std::pair<QString, QByteArray>> routes;
    for (int i = 0; i < tracks; ++i) {
        const QString path = scratch.filePath(toneName(i) + str(".m4a"));
        if (!makeTone(path, i, toneSeconds)) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(path));
            return 1;
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        routes.emplace_back(QStringLiteral("/media/%1.m4a").arg(toneName(i)), f.readAll());
    }
    ServerThread server;
    if (!server.start(routes)) {
        std::fprintf(stderr, "server did not listen\n");
        return 1;
    }
    std::printf("yt-dlp %s, ffmpeg %s, %d tracks of %.0f s, %d at a time, %d rounds\n",
                "/usr/bin/yt-dlp", qPrintable(TranscodeWorker::ffmpegPath()), tracks, toneSeconds,
                jobs, rounds);
    std::fflush(stdout);

    // Warm the page cache and Python's bytecode once, unmeasured.
    runYtDlp(server, ProcessRunner::argumentsFor(server.url(str("/media/tone01.m4a")), str("mp3"),
                                                 scratch.filePath(str("warm/%(title)s.%(ext)s"))));

    std::vector<double> oWall, oSelf, oKids, bWall, bSelf, bKids;
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        const Sample o =
            runOurs(server, tracks, jobs, scratch.filePath(QStringLiteral("ours%1").arg(r)));
        const Sample b = runBaseline(server, tracks, jobs,
                                     scratch.filePath(QStringLiteral("base%1").arg(r)), script);
        std::printf("round %d: ours wall %.2f s self %.3f s children %.2f s (fail %d) | "
                    "baseline wall %.2f s shell+tools %.2f s (fail %d)\n",
                    r + 1, o.wall, o.self, o.children, o.failures, b.wall, b.children, b.failures);
        std::fflush(stdout);
        failures += o.failures + b.failures;
        oWall.push_back(o.wall), oSelf.push_back(o.self), oKids.push_back(o.children);
        bWall.push_back(b.wall), bSelf.push_back(b.self), bKids.push_back(b.children);
    }
    const double ow = median(oWall), bw = median(bWall);
    const double os = median(oSelf), ok = median(oKids), bk = median(bKids);
    std::vector<double> shares;
    for (size_t i = 0; i < oSelf.size(); ++i)
        shares.push_back(oKids[i] > 0 ? oSelf[i] / oKids[i] : 0);
    const double share = median(shares);
    std::printf("\n%-34s %10s %10s %8s %10s %s\n", "figure", "ours", "baseline", "ratio", "target",
                "result");
    std::printf("%-34s %9.2fs %9.2fs %8.3f %10s %s\n", "wall time (median)", ow, bw, ow / bw,
                "<= 1.10", ow <= 1.10 * bw ? "PASS" : "FAIL");
    std::printf("%-34s %9.3fs %10s %7.2f%% %10s %s\n", "our CPU / tools' CPU (median)", os, "-",
                share * 100.0, "< 5 %", share < 0.05 ? "PASS" : "FAIL");
    std::printf("%-34s %9.2fs %9.2fs %8.3f %10s %s\n", "children CPU (median)", ok, bk, ok / bk,
                "info", "-");
    std::printf("failed runs: %d\n", failures);
    std::fflush(stdout);

    if (!skipFormats) {
        const QString url = server.url(str("/media/tone01.m4a"));
        const QString tmpl = scratch.filePath(str("fmt/%(title)s.%(ext)s"));
        auto plain = ProcessRunner::argumentsFor(url, str("mp3"), tmpl);
        // Drop "--extract-audio --audio-format mp3 --audio-quality 0".
        const qsizetype at = plain.indexOf(str("--extract-audio"));
        if (at >= 0)
            plain.remove(at, 5);
        auto measure = [&](const QStringList &a) {
            std::vector<double> cpu, wall;
            for (int r = 0; r < rounds; ++r) {
                QDir(scratch.filePath(str("fmt"))).removeRecursively();
                const Sample s = runYtDlp(server, a);
                if (s.failures)
                    ++failures;
                cpu.push_back(s.children), wall.push_back(s.wall);
            }
            return std::pair{median(cpu), median(wall)};
        };
        const auto [noneCpu, noneWall] = measure(plain);
        const auto [bestCpu, bestWall] =
            measure(ProcessRunner::argumentsFor(url, str("best"), tmpl));
        std::printf("\nyt-dlp CPU per run on one %.0f s m4a (median of %d)\n", toneSeconds, rounds);
        std::printf("%-28s %9s %9s %12s\n", "run", "CPU", "wall", "extra CPU");
        std::printf("%-28s %8.2fs %8.2fs %12s\n", "no --extract-audio", noneCpu, noneWall, "-");
        std::printf("%-28s %8.2fs %8.2fs %+11.2fs\n", "--audio-format best", bestCpu, bestWall,
                    bestCpu - noneCpu);
        for (const char *fmt : {"mp3", "flac", "aac", "m4a", "wav"}) {
            const auto [cpu, wall] = measure(ProcessRunner::argumentsFor(url, str(fmt), tmpl));
            std::printf("%-28s %8.2fs %8.2fs %+11.2fs\n",
                        qPrintable(str("--audio-format ") + str(fmt)), cpu, wall, cpu - noneCpu);
        }
        std::printf("failed runs: %d\n", failures);
    }
    return failures ? 2 : 0;
}
