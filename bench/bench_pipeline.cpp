// Measures the download pipeline against the bare tools, and the conversion as it is now
// (yt-dlp keeps the downloaded stream, our ffmpeg converts once) against the earlier one
// (yt-dlp converted with --extract-audio, then our ffmpeg converted that result again).
//
//   bench_pipeline [--rounds N] [--tracks N] [--jobs N] [--seconds S] [--source m4a|webm]
//                  [--formats mp3,flac,...] [--variants ours,baseline,ours-old,baseline-old]
//                  [--no-cover] [--log] [--baseline-script PATH]
//
// Each track is a distinct music-like signal (two drifting voices over pink noise) of S
// seconds (default 180), encoded by the host's ffmpeg as a site serves it (AAC in m4a or
// Opus in webm), with a 600 x 600 JPEG cover, all from a local server on a thread of its
// own. Variants, alternated within every round:
//   ours          ProcessRunner jobs as shipped, `jobs` at a time
//   baseline      one shell file per track: curl for the cover, then yt-dlp and ffmpeg with
//                 the exact argument lists our code builds, run by xargs -P `jobs`
//   ours-old      the same jobs with yt-dlp given the earlier arguments (a one-line sh
//                 wrapper as the per-user yt-dlp puts "--extract-audio --audio-format F
//                 --audio-quality 0" back where they were)
//   baseline-old  the baseline with the earlier yt-dlp arguments, ffmpeg converting its result
//
// Needs /usr/bin/yt-dlp, ffmpeg and curl. HOME is pointed at a temporary folder so that no
// per-user yt-dlp is picked up. Our own qDebug output is discarded unless --log is given.
#include "pipeline/processrunner.h"
#include "pipeline/toolpaths.h"
#include "pipeline/trackmetadata.h"
#include "pipeline/transcodeworker.h"
#include "tests/support/testhttpserver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Turns a narrow literal into a QString by decoding it as UTF-8, which keeps the long argument
// lists below readable.
QString str(const char *text)
{
    return QString::fromUtf8(text);
}

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Adds user and system time for `who`. With RUSAGE_CHILDREN the kernel counts a child only once it
// has ended and been waited for, so a tool still running contributes nothing yet.
double cpuOf(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Reads the CPU clock of one thread. The thread must still exist when this is called; if its clock
// cannot be obtained the result is 0.0.
double threadCpu(pthread_t thread)
{
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) != 0)
        return 0.0;
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Takes the list by value because sorting reorders it. An even count gives the mean of the two
// middle values, so {1, 2, 4, 10} yields 3; an empty list yields 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Wraps the argument in single quotes, inside which a POSIX shell expands nothing. A quote in the
// text closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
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
    // The anchor is a plain QObject that lives on the new thread, so calls invoked on it run
    // there. The server itself is not created until start().
    ServerThread()
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
    }
    // The server is destroyed on the thread that created it, as its QObjects belong there. This
    // has to come before quit(): the blocking call needs a running event loop on the other side,
    // and would wait forever without one.
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            &m_anchor, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Blocks until the server thread has run the lambda. That is why the lambda may capture `ok`
    // and `routes` by reference, and why m_handle and m_base can be read from the calling thread
    // afterwards without a lock.
    bool start(const std::vector<std::pair<QString, QByteArray>> &routes)
    {
        bool ok = false;
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                // Taken inside the lambda, so this is the server thread's handle and not the
                // caller's; cpu() depends on that.
                m_handle = pthread_self();
                m_server = std::make_unique<TestHttpServer>();
                for (const auto &[path, body] : routes)
                    m_server->setRoute(path, TestHttpServer::Response::bytes(body, "audio/mp4"));
                ok = m_server->listen();
                if (ok)
                    m_base = m_server->url(QString()).toString();
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    // `path` brings its own leading slash, as in "/cover.jpg".
    QString url(const QString &path) const { return m_base + path; }
    // Meaningful once start() has run, because the handle is set there.
    double cpu() const { return threadCpu(m_handle); }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<TestHttpServer> m_server;
    pthread_t m_handle{};
    QString m_base;
};

// The result of one variant run over all tracks: elapsed seconds, CPU seconds of this process
// without the server thread, CPU seconds of the tools, and the number of failures.
struct Sample
{
    double wall = 0;
    double self = 0;
    double children = 0;
    int failures = 0;
};

// Measures by difference: the constructor stores the CPU counters and stop() subtracts them from
// fresh readings. The server must be started before a Meter is made and must outlive it, since
// only a reference is kept.
class Meter
{
public:
    explicit Meter(const ServerThread &server)
        : m_server(server)
    {
        m_self0 = cpuOf(RUSAGE_SELF);
        m_kids0 = cpuOf(RUSAGE_CHILDREN);
        m_srv0 = server.cpu();
        // Started last, so that reading the counters above is not part of the wall time.
        m_clock.start();
    }
    Sample stop() const
    {
        Sample s;
        s.wall = double(m_clock.nsecsElapsed()) / 1e9;
        // The server thread belongs to this process, so RUSAGE_SELF includes its work and it has
        // to be taken out. If the process used 5.0 s since the start and the server 1.2 s of that,
        // 3.8 s is reported.
        s.self = cpuOf(RUSAGE_SELF) - m_self0 - (m_server.cpu() - m_srv0);
        // Complete only if the tools have been reaped by now, so call stop() after the jobs or the
        // shell have finished.
        s.children = cpuOf(RUSAGE_CHILDREN) - m_kids0;
        return s;
    }

private:
    const ServerThread &m_server;
    QElapsedTimer m_clock;
    double m_self0 = 0, m_kids0 = 0, m_srv0 = 0;
};

// What is held constant for all variants of one invocation; main() fills it from the command line
// before any track is made.
struct Setup
{
    int tracks = 12;
    int jobs = 3;
    QString source = QStringLiteral("m4a");
    bool cover = true;
    QString script;
};

// Builds the same metadata for the same index on each call, which lets runBaseline() work out the
// expected file names again. Index 0 gives the title "Track 01". Without a cover the address stays
// unset.
TrackMetadata metadataFor(const ServerThread &server, const Setup &setup, int i)
{
    TrackMetadata m;
    m.title = QStringLiteral("Track %1").arg(i + 1, 2, 10, QLatin1Char('0'));
    m.artist = str("Bench Artist");
    m.album = str("Bench Album");
    if (setup.cover)
        m.coverUrl = server.url(str("/cover.jpg"));
    return m;
}

QString toneName(int i)
{
    return QStringLiteral("tone%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// The path has to match the routes main() registers: index 0 with m4a is "/media/tone01.m4a".
QString mediaUrl(const ServerThread &server, const Setup &setup, int i)
{
    return server.url(QStringLiteral("/media/%1.%2").arg(toneName(i), setup.source));
}

// The earlier list: yt-dlp converted to the format itself.
QStringList oldArguments(const QString &query, const QString &format, const QString &tmpl)
{
    QStringList args = ProcessRunner::argumentsFor(query, tmpl);
    // The position just behind "--force-ipv4". If that option were absent, indexOf() would give -1
    // and the items would go to the front of the list.
    qsizetype at = args.indexOf(str("--force-ipv4")) + 1;
    for (const QString &item :
         {str("--extract-audio"), str("--audio-format"), format, str("--audio-quality"), str("0")})
        args.insert(at++, item);
    return args;
}

// The per-user yt-dlp for "ours-old": the real one, with the earlier arguments.
bool installOldYtDlp(const QString &format)
{
    // The location is derived at run time, after main() has redirected HOME, so the wrapper lands
    // in the temporary home.
    const QString path = ToolPaths::perUserToolPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The script rotates its arguments: each turn removes the first and appends it at the end, and
    // the extra options are appended after the fifth. With a b c d e f the list is "f a b c d e
    // extras" after five turns and "a b c d e extras f" after the sixth. The loop's own word list
    // is fixed when it begins, so changing the arguments inside does not disturb it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // After the fifth argument ("--force-ipv4"), as the earlier list had them.
    file.write("#!/bin/sh\nn=0\nfor a; do\n    shift\n    set -- \"$@\" \"$a\"\n"
               "    n=$((n + 1))\n    [ $n -eq 5 ] && set -- \"$@\" --extract-audio "
               "--audio-format " +
               format.toUtf8() + " --audio-quality 0\ndone\nexec /usr/bin/yt-dlp \"$@\"\n");
    // Closing writes out what QFile still buffers, before the script is made executable and can be
    // run.
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Runs all tracks through ProcessRunner, at most `jobs` at once, and blocks in a local event loop
// until the last has reported. The per-user tool path is the switch between new and earlier
// arguments: a wrapper there means earlier, no file means new.
Sample runOurs(const ServerThread &server, const Setup &setup, const QString &format, bool old,
               const QString &outputDir)
{
    // Clears any wrapper first, so that a run with `old` false cannot inherit one.
    QFile::remove(ToolPaths::perUserToolPath());
    // Without the wrapper the run would measure the wrong arguments, so it is not started and all
    // its tracks count as failed, with zero times.
    if (old && !installOldYtDlp(format)) {
        Sample s;
        s.failures = setup.tracks;
        return s;
    }
    // Owns the runners until the loop has ended. None is destroyed from its own finished signal,
    // and the cost of destroying them falls outside the measurement.
    std::vector<std::unique_ptr<ProcessRunner>> runners;
    QEventLoop loop;
    int started = 0;
    int finishedCount = 0;
    int failures = 0;
    // A std::function, so that the slot inside can call it again to start the next job. The
    // captures by reference hold because this function does not return before loop.exec() does.
    std::function<void()> startNext = [&] {
        const int i = started++;
        auto runner = std::make_unique<ProcessRunner>();
        ProcessRunner *raw = runner.get();
        runners.push_back(std::move(runner));
        // Queued, so the slot runs from the event loop and not inside the runner's emit. A job
        // that reports during start() is therefore handled once loop.exec() is running, when
        // quit() takes effect.
        QObject::connect(
            raw, &ProcessRunner::finished, &loop,
            [&](bool success, const QString &message) {
                // Success alone is not enough: the closing message must match too, so a job that
                // ended with some other text counts as a failure.
                if (!success || message != str("Download Finished")) {
                    ++failures;
                    std::fprintf(stderr, "job failed: %s\n", qPrintable(message));
                }
                // Each finish frees a place for one more start. With 12 tracks and 3 jobs,
                // finishes 1 to 9 start tracks 4 to 12, finishes 10 and 11 start nothing, and the
                // 12th ends the loop. Failed jobs count here as well, or the loop would never end.
                if (++finishedCount == setup.tracks)
                    loop.quit();
                else if (started < setup.tracks)
                    startNext();
            },
            Qt::QueuedConnection);
        raw->start(mediaUrl(server, setup, i), outputDir, format, str("0"),
                   metadataFor(server, setup, i));
    };
    // Constructed before the first start, so launching the jobs is part of the measured time.
    Meter meter(server);
    for (int i = 0; i < std::min(setup.jobs, setup.tracks); ++i)
        startNext();
    loop.exec();
    Sample s = meter.stop();
    s.failures = failures;
    runners.clear();
    QFile::remove(ToolPaths::perUserToolPath());
    return s;
}

// One shell file per track with the exact argument lists our code builds.
QString writeBaseline(const ServerThread &server, const Setup &setup, const QString &format,
                      bool old, const QString &root)
{
    const QString ytdlp = str("/usr/bin/yt-dlp");
    const QString ffmpeg = TranscodeWorker::ffmpegPath();
    const bool lossless = format == str("flac") || format == str("wav");
    QStringList list;
    for (int i = 0; i < setup.tracks; ++i) {
        const TrackMetadata metadata = metadataFor(server, setup, i);
        // A folder per track keeps parallel jobs apart, as they all use the name cover.jpg.
        const QString dir = QDir(root).filePath(toneName(i));
        const QString tmpl = QDir(dir).filePath(str("%(title)s.%(ext)s"));
        // yt-dlp names the file after the address's last part, in the container it keeps.
        const QString downloaded =
            QDir(dir).filePath(toneName(i) + QLatin1Char('.') + (old ? format : setup.source));
        const QString temp = QDir(dir).filePath(toneName(i) + str("_temp.") + format);
        // Must agree with the name runBaseline() looks for. It contains a space, "Track 01.mp3",
        // so the quoting below is needed.
        const QString final = QDir(root).filePath(metadata.title + QLatin1Char('.') + format);
        const QString cover = QDir(dir).filePath(str("cover.jpg"));
        // The cover is fetched only when it is wanted and the format can carry it; otherwise curl
        // is left out and ffmpeg gets an empty cover path.
        const bool withCover = setup.cover && TranscodeWorker::embedsCover(format);
        const QString url = mediaUrl(server, setup, i);
        const QStringList y =
            old ? oldArguments(url, format, tmpl) : ProcessRunner::argumentsFor(url, tmpl);
        const QStringList f =
            TranscodeWorker::buildArguments(downloaded, withCover ? cover : QString(), format,
                                            str("0"), lossless, metadata, true, temp);
        // With "set -e" the script stops at the first failing command. The final mv is then not
        // reached, and the absent file is what runBaseline() counts.
        QString body = str("set -e\nmkdir -p ") + shellQuoted(dir) + str("\n");
        if (withCover)
            body += str("curl -s -f -o ") + shellQuoted(cover) + QLatin1Char(' ') +
                    shellQuoted(metadata.coverUrl) + str("\n");
        body += commandLine(ytdlp, y) + str(" >/dev/null 2>&1\n") + commandLine(ffmpeg, f) +
                str(" >/dev/null 2>&1\nmv ") + shellQuoted(temp) + QLatin1Char(' ') +
                shellQuoted(final) + str("\nrm -rf ") + shellQuoted(dir) + str("\n");
        const QString script = QDir(root).filePath(toneName(i) + str(".sh"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // The data reaches the disk when `file` goes out of scope at the end of this iteration,
        // ahead of the shell that reads it.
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

// Runs the scripts through one shell and judges the result by the files found in `root`
// afterwards.
Sample runBaseline(const ServerThread &server, const Setup &setup, const QString &format, bool old,
                   const QString &root)
{
    QDir().mkpath(root);
    // The scripts are written before the Meter exists, so preparing them is not timed.
    const QString list = writeBaseline(server, setup, format, old, root);
    Meter meter(server);
    QProcess shell;
    // The shell writes straight to our own output streams, so this process spends no CPU on
    // relaying its output.
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    shell.start(str("/bin/sh"), {setup.script, list, QString::number(setup.jobs)});
    // Waits without a time limit. It also reaps the shell, which brings the CPU time of the shell
    // and the children it waited for into RUSAGE_CHILDREN before stop() reads it.
    shell.waitForFinished(-1);
    Sample s = meter.stop();
    int produced = 0;
    for (int i = 0; i < setup.tracks; ++i)
        produced += QFileInfo::exists(
            QDir(root).filePath(metadataFor(server, setup, i).title + QLatin1Char('.') + format));
    // A failing exit code adds one to the missing files: 12 tracks with 10 files and a non-zero
    // exit give 1 + 2 = 3.
    s.failures = (shell.exitCode() != 0 ? 1 : 0) + (setup.tracks - produced);
    return s;
}

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Two voices that step and drift over pink noise: enough going on that the encoders work
// as on music, distinct for every track.
bool makeSource(const QString &path, int index, double secs, const QString &kind)
{
    // The first voice moves up a semitone every half second and starts over after eight steps, or
    // 4 s. For index 0 it begins at 196 Hz and reaches 196 * 2^(7/12), about 294 Hz, at 3.5 s. The
    // index shifts both base frequencies, so index 1 uses 203 and 299. The commas inside the
    // expression are escaped because ffmpeg would otherwise read them as filter separators.
    const QString voices =
        QStringLiteral("aevalsrc=0.22*sin(2*PI*(%1*pow(2\\,floor(mod(t*2\\,8))/12))*t)"
                       "*(0.6+0.4*sin(2*PI*1.5*t))+0.16*sin(2*PI*%2*t+3*sin(2*PI*0.4*t))"
                       ":s=48000:d=%3")
            .arg(196 + 7 * index)
            .arg(294 + 5 * index)
            .arg(secs);
    const QString noise = QStringLiteral("anoisesrc=c=pink:a=0.06:r=48000:d=%1").arg(secs);
    QStringList args{str("-y"),
                     str("-loglevel"),
                     str("error"),
                     str("-f"),
                     str("lavfi"),
                     str("-i"),
                     voices,
                     str("-f"),
                     str("lavfi"),
                     str("-i"),
                     noise,
                     str("-filter_complex"),
                     str("[0][1]amix=inputs=2,aformat=channel_layouts=stereo")};
    // Any kind other than webm is encoded as AAC.
    if (kind == str("webm"))
        args << str("-c:a") << str("libopus") << str("-b:a") << str("128k");
    else
        args << str("-ar") << str("44100") << str("-c:a") << str("aac") << str("-b:a")
             << str("128k");
    args << path;
    QProcess ff;
    ff.start(str("ffmpeg"), args);
    // Allows five minutes, and also requires a non-empty file.
    return ff.waitForFinished(300000) && ff.exitCode() == 0 && QFileInfo(path).size() > 0;
}

QByteArray coverJpeg()
{
    QImage image(600, 600, QImage::Format_RGB32);
    // Two gradients and an XOR pattern. The XOR of two numbers below 600 can reach 1023, so the
    // mask keeps it within one colour byte.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 600, y * 255 / 600, (x ^ y) & 0xff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Keeps the first three fields, the 1, 5 and 15 minute averages, so that a disturbed run can be
// recognised in the output; "?" if the file cannot be opened.
QString loadAverage()
{
    QFile file(str("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return str("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace

int main(int argc, char **argv)
{
    // A home of our own before anything reads the standard locations.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // These variables take precedence over HOME for the standard locations, so a value from the
    // caller would undo the redirection.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CACHE_HOME");

    QCoreApplication app(argc, argv);
    Setup setup;
    int rounds = 3;
    double sourceSeconds = 180.0;
    bool keepLog = false;
    QStringList formats{str("mp3")};
    QStringList variants{str("ours"), str("baseline"), str("ours-old"), str("baseline-old")};
    // The default is the script beside this source file, by its path at compile time;
    // --baseline-script replaces it.
    setup.script = QFileInfo(str(__FILE__)).absolutePath() + str("/pipeline_baseline.sh");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        // Options with a value read it from here and then advance `i` past it. Unknown arguments
        // are ignored.
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == str("--rounds"))
            rounds = next.toInt(), ++i;
        else if (a == str("--tracks"))
            setup.tracks = next.toInt(), ++i;
        else if (a == str("--jobs"))
            setup.jobs = next.toInt(), ++i;
        else if (a == str("--seconds"))
            sourceSeconds = next.toDouble(), ++i;
        else if (a == str("--source"))
            setup.source = next, ++i;
        else if (a == str("--formats"))
            formats = next.split(QLatin1Char(','), Qt::SkipEmptyParts), ++i;
        else if (a == str("--variants"))
            variants = next.split(QLatin1Char(','), Qt::SkipEmptyParts), ++i;
        else if (a == str("--baseline-script"))
            setup.script = next, ++i;
        else if (a == str("--no-cover"))
            setup.cover = false;
        else if (a == str("--log"))
            keepLog = true;
    }
    if (!keepLog)
        qInstallMessageHandler(discardMessages);
    // Checked in the new home. runOurs() deletes and overwrites this path, so the program refuses
    // to go on if something is already there.
    if (QFileInfo::exists(ToolPaths::perUserToolPath())) {
        std::fprintf(stderr, "a per-user yt-dlp exists\n");
        return 1;
    }

    QTemporaryDir scratch;
    std::vector<std::pair<QString, QByteArray>> routes;
    for (int i = 0; i < setup.tracks; ++i) {
        const QString name = toneName(i) + QLatin1Char('.') + setup.source;
        const QString path = scratch.filePath(name);
        if (!makeSource(path, i, sourceSeconds, setup.source)) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(path));
            return 1;
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // The server is given the bytes, not the path, so the measured runs do not read the
        // sources from disk.
        routes.emplace_back(str("/media/") + name, f.readAll());
    }
    routes.emplace_back(str("/cover.jpg"), coverJpeg());
    ServerThread server;
    if (!server.start(routes)) {
        std::fprintf(stderr, "server did not listen\n");
        return 1;
    }
    std::printf("yt-dlp %s, ffmpeg %s, %d tracks of %.0f s %s%s, %d at a time, %d rounds, "
                "load %s\n",
                "/usr/bin/yt-dlp", qPrintable(TranscodeWorker::ffmpegPath()), setup.tracks,
                sourceSeconds, qPrintable(setup.source), setup.cover ? " with a 600x600 cover" : "",
                setup.jobs, rounds, qPrintable(loadAverage()));
    std::fflush(stdout);

    // Warm the page cache and Python's bytecode once, unmeasured.
    {
        QProcess warm;
        warm.setStandardOutputFile(QProcess::nullDevice());
        warm.setStandardErrorFile(QProcess::nullDevice());
        warm.start(str("/usr/bin/yt-dlp"),
                   ProcessRunner::argumentsFor(mediaUrl(server, setup, 0),
                                               scratch.filePath(str("warm/%(title)s.%(ext)s"))));
        warm.waitForFinished(-1);
    }

    // samples[format][variant]
    std::map<QString, std::map<QString, std::vector<Sample>>> samples;
    int failures = 0;
    int run = 0;
    for (int r = 0; r < rounds; ++r) {
        for (const QString &format : std::as_const(formats)) {
            for (const QString &variant : std::as_const(variants)) {
                const bool old = variant.endsWith(str("-old"));
                // A new folder for each run (run1, run2 and so on), so no run finds files left by
                // another.
                const QString where = scratch.filePath(QStringLiteral("run%1").arg(++run));
                // Names that begin with "ours" use ProcessRunner; any other name is run as a
                // baseline.
                const Sample s = variant.startsWith(str("ours"))
                                     ? runOurs(server, setup, format, old, where)
                                     : runBaseline(server, setup, format, old, where);
                // Done after the sample is complete, so the deletion is not timed, and disk use
                // does not grow with the number of rounds.
                QDir(where).removeRecursively();
                std::printf("round %d %-4s %-12s wall %7.2f s self %6.3f s children %7.2f s "
                            "(fail %d) load %s\n",
                            r + 1, qPrintable(format), qPrintable(variant), s.wall, s.self,
                            s.children, s.failures, qPrintable(loadAverage()));
                std::fflush(stdout);
                failures += s.failures;
                samples[format][variant].push_back(s);
            }
        }
    }

    // The pointer to member selects which figure of the samples is summarised, so one helper
    // serves all columns.
    const auto med = [](const std::vector<Sample> &list, double Sample::*field) {
        std::vector<double> values;
        for (const Sample &s : list)
            values.push_back(s.*field);
        return median(values);
    };
    std::printf("\nmedians of %d rounds (wall / children CPU / our CPU)\n", rounds);
    std::printf("%-5s %-12s %9s %9s %9s %8s\n", "fmt", "variant", "wall", "tools", "ours", "share");
    for (const QString &format : std::as_const(formats)) {
        for (const QString &variant : std::as_const(variants)) {
            const auto &list = samples[format][variant];
            std::vector<double> shares;
            // Our CPU time relative to that of the tools, per run: 0.05 s against 20 s is 0.0025,
            // printed as 0.25%.
            for (const Sample &s : list)
                shares.push_back(s.children > 0 ? s.self / s.children : 0);
            // The baselines show zero in the last two columns, as this process merely waits for
            // the shell there.
            std::printf("%-5s %-12s %8.2fs %8.2fs %8.3fs %7.2f%%\n", qPrintable(format),
                        qPrintable(variant), med(list, &Sample::wall), med(list, &Sample::children),
                        variant.startsWith(str("ours")) ? med(list, &Sample::self) : 0.0,
                        variant.startsWith(str("ours")) ? median(shares) * 100.0 : 0.0);
        }
    }
    // Divides runs of the same round before taking the median, so load that affects a whole round
    // largely cancels out. Wall times 10, 12, 9 against 8, 12, 10 give 1.25, 1.0 and 0.9, hence
    // 1.0. A zero divisor gives 0 for that round.
    const auto ratio = [&](const QString &format, const QString &a, const QString &b,
                           double Sample::*field) {
        const auto &x = samples[format][a];
        const auto &y = samples[format][b];
        std::vector<double> values;
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
            values.push_back(y[i].*field > 0 ? x[i].*field / y[i].*field : 0);
        return median(values);
    };
    // Guards the rows below: a ratio is printed only if both of its variants were requested.
    const auto has = [&](const QString &v) { return variants.contains(v); };
    std::printf("\nratios (median of the per-round ratios)\n");
    for (const QString &format : std::as_const(formats)) {
        if (has(str("ours")) && has(str("baseline")))
            std::printf("%-5s ours / baseline          wall %.3f  tools' CPU %.3f\n",
                        qPrintable(format),
                        ratio(format, str("ours"), str("baseline"), &Sample::wall),
                        ratio(format, str("ours"), str("baseline"), &Sample::children));
        if (has(str("ours-old")) && has(str("baseline-old")))
            std::printf("%-5s ours-old / baseline-old  wall %.3f  tools' CPU %.3f\n",
                        qPrintable(format),
                        ratio(format, str("ours-old"), str("baseline-old"), &Sample::wall),
                        ratio(format, str("ours-old"), str("baseline-old"), &Sample::children));
        if (has(str("ours-old")) && has(str("ours")))
            std::printf("%-5s ours-old / ours          wall %.3f  tools' CPU %.3f\n",
                        qPrintable(format),
                        ratio(format, str("ours-old"), str("ours"), &Sample::wall),
                        ratio(format, str("ours-old"), str("ours"), &Sample::children));
    }
    std::printf("failed runs: %d\n", failures);
    // The exit code is 2 if any track or shell failed, while 1 is used above for problems before
    // the first measurement.
    return failures ? 2 : 0;
}
