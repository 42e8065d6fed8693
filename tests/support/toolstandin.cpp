// Stands in for yt-dlp (which would need YouTube) and, where the real one cannot run, for
// ffmpeg. One program built for each platform, so Windows starts it through CreateProcess
// exactly as it starts yt-dlp.exe and ffmpeg.exe. Copied under a name starting with
// "ffmpeg" it plays ffmpeg, under any other name yt-dlp.
//
// As yt-dlp it reads the "-o" template ("%%" as "%") and the query (the last argument) and
// behaves as STANDIN_MODE says (a file named by STANDIN_MODE_FILE wins, so a test can change
// the mode between runs of one job; a query containing "Silent" always means "nothing"):
//   audio            after STANDIN_DELAY seconds (and, with STANDIN_GATE set, once that
//                    file exists), progress lines, then STANDIN_AUDIO copied to
//                    "<folder>/<title>.<STANDIN_AUDIO's suffix>", as yt-dlp keeps the
//                    downloaded container, and its "__FINAL_FILE__:" line
//   fresh-webm       a fresh file under another name (suffix STANDIN_FRESH_SUFFIX, webm
//                    by default), a final path that does not exist
//   old-files        only an hour-old file, a final path that does not exist
//   nothing          a progress line and no file
//   fail             an error line and exit code 1
//   foreign          no file, a final path naming STANDIN_FOREIGN (outside its folder)
//   hang-with-child  writes its pid and a child's pid to STANDIN_PIDFILE, leaves a ".part"
//                    file and waits for the child (which sleeps), as yt-dlp converting
//   fetch            GETs STANDIN_AUDIO_URL with the query as "q", writes the answer, with
//                    progress lines as it comes, to "<folder>/<title>.<the URL's suffix>"
//                    (the title's Windows-forbidden characters in their full-width forms,
//                    as yt-dlp names its files) and prints its "__FINAL_FILE__:" line; an
//                    HTTP error is an error line and exit code 1
//   pieces           STANDIN_AUDIO copied as in "audio", then a newer file "decoy.<suffix>"
//                    that is no audio, then STANDIN_PIECES written piece by piece: pieces
//                    are parted by "|", "\n" and "\r" stand for line ends and "{dir}" for
//                    the folder; before each piece but the first it reads a line from its
//                    standard input, so a test decides when the next piece may come
// Every run is appended to STANDIN_LOG as "<ms since epoch> <query>", a finished audio run
// also as "<ms> END <query>".
//
// "--version" prints STANDIN_VERSION (default 2025.09.26). A copy with a last line
// "STANDIN-TOOL: <what>" appended to its bytes (a downloaded package in the updater
// tests) answers from that line instead and leaves "<its path>.ran" behind: "version V"
// prints V, "exit N" exits with N, "hang" sleeps.
//
// As ffmpeg it appends its arguments to STANDIN_FFMPEG_LOG (a JSON array a line) and copies
// the first "-i" input to the output (the last argument).
//
// For the process-tree tests, under any name, a first argument of
//   spawn <pid file>         starts a grandchild (itself, "sleep"), writes the grandchild's
//                            pid to <pid file>, then sleeps
//   spawn-exit <pid file>    the same, then ends at once and leaves the grandchild
//   sleep                    sleeps for ten minutes
//   echo <file> <words...>   writes its arguments to <file>, one a line
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

void say(const QString &line, FILE *stream = stdout)
{
    // In the console's own encoding, as yt-dlp and ffmpeg write to a pipe.
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Several jobs run at once; an append of one record must not tear another.
void appendRecord(const QByteArray &path, const QByteArray &record)
{
    if (path.isEmpty())
        return;
#ifdef Q_OS_WIN
    const HANDLE file = CreateFileW(
        reinterpret_cast<const wchar_t *>(QString::fromLocal8Bit(path).utf16()), FILE_APPEND_DATA,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, record.constData(), DWORD(record.size()), &written, nullptr);
    CloseHandle(file);
#else
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (::write(fd, record.constData(), size_t(record.size())) < 0) {
        // Nothing to do: a missing record shows in the test that reads it.
    }
    ::close(fd);
#endif
}

QByteArray now()
{
    return QByteArray::number(QDateTime::currentMSecsSinceEpoch());
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The "STANDIN-TOOL:" line of a package copy, empty for the plain stand-in.
QString packageLine(const QString &self)
{
    QFile file(self);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the file's last line counts: the marker's text is in this program's own bytes.
    QByteArray bytes = file.readAll();
    if (!bytes.endsWith('\n'))
        return {};
    bytes.chop(1);
    const QByteArray line = bytes.mid(bytes.lastIndexOf('\n') + 1);
    const QByteArray marker = "STANDIN-TOOL: ";
    return line.startsWith(marker) ? QString::fromUtf8(line.mid(marker.size())) : QString();
}

int version(const QString &self)
{
    const QString line = packageLine(self);
    if (line.isEmpty()) {
        say(qEnvironmentVariable("STANDIN_VERSION", QStringLiteral("2025.09.26")));
        return 0;
    }
    writeFile(self + QStringLiteral(".ran"), QByteArray());
    if (line.startsWith(QLatin1String("version "))) {
        say(line.mid(8));
        return 0;
    }
    if (line.startsWith(QLatin1String("exit ")))
        return line.mid(5).toInt();
    QThread::sleep(600);
    return 0;
}

int ffmpeg(const QStringList &arguments)
{
    appendRecord(
        qgetenv("STANDIN_FFMPEG_LOG"),
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    const qsizetype input = arguments.indexOf(QStringLiteral("-i"));
    if (input < 0 || input + 1 >= arguments.size() - 1) {
        say(QStringLiteral("At least one output file must be specified"), stderr);
        return 1;
    }
    const QString output = arguments.last();
    QFile::remove(output);
    if (!QFile::copy(arguments.at(input + 1), output)) {
        say(QStringLiteral("%1: could not write").arg(output), stderr);
        return 1;
    }
    return 0;
}

QString titleOf(const QString &query)
{
    QString title = query;
    if (title.startsWith(QLatin1String("ytsearch1:")))
        title = title.mid(10);
    const qsizetype dash = title.lastIndexOf(QLatin1String(" - "));
    return dash >= 0 ? title.mid(dash + 3) : title;
}

int fetch(const QDir &dir, const QString &query)
{
    QUrl url(qEnvironmentVariable("STANDIN_AUDIO_URL"));
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(query)));
    say(QStringLiteral("[youtube] Extracting URL: ") + query);

    QString name = titleOf(query);
    for (QChar &c : name)
        if (QStringLiteral("<>:\"/\\|?*").contains(c))
            c = QChar(c.unicode() + 0xFEE0);
    QFile file(dir.filePath(name + QLatin1Char('.') + QFileInfo(url.path()).suffix()));
    if (!file.open(QIODevice::WriteOnly)) {
        say(QStringLiteral("ERROR: cannot write ") + file.fileName(), stderr);
        return 1;
    }
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    bool writeFailed = false;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        writeFailed = writeFailed || file.write(chunk) != chunk.size();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                     [](qint64 received, qint64 total) {
                         if (total > 0)
                             say(QStringLiteral("[download] %1% of %2KiB")
                                     .arg(100.0 * double(received) / double(total), 5, 'f', 1)
                                     .arg(total / 1024));
                     });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, reply, &QNetworkReply::abort);
    loop.exec();
    file.write(reply->readAll());
    file.close();
    if (reply->error() != QNetworkReply::NoError || writeFailed) {
        say(QStringLiteral("ERROR: ") + reply->errorString(), stderr);
        file.remove();
        return 1;
    }
    say(QStringLiteral("__FINAL_FILE__:") + QDir::toNativeSeparators(file.fileName()));
    return 0;
}

int ytDlp(const QString &self, const QStringList &arguments)
{
    QString outputTemplate;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == QLatin1String("-o"))
            outputTemplate = arguments.at(i + 1);
    const QString query = arguments.value(arguments.size() - 1);
    // As yt-dlp reads it: "%%" is a literal "%".
    const QDir dir =
        QFileInfo(outputTemplate.replace(QLatin1String("%%"), QLatin1String("%"))).dir();
    const QByteArray log = qgetenv("STANDIN_LOG");
    appendRecord(log, now() + ' ' + query.toUtf8() + '\n');

    QString mode = qEnvironmentVariable("STANDIN_MODE", QStringLiteral("audio"));
    QFile modeFile(qEnvironmentVariable("STANDIN_MODE_FILE"));
    if (!modeFile.fileName().isEmpty() && modeFile.open(QIODevice::ReadOnly))
        mode = QString::fromUtf8(modeFile.readAll()).trimmed();
    if (query.contains(QLatin1String("Silent")))
        mode = QStringLiteral("nothing");

    if (mode == QLatin1String("audio")) {
        const QString title = titleOf(query);
        QThread::msleep(
            static_cast<unsigned long>(qEnvironmentVariable("STANDIN_DELAY").toDouble() * 1000));
        const QString gate = qEnvironmentVariable("STANDIN_GATE");
        while (!gate.isEmpty() && !QFileInfo::exists(gate))
            QThread::msleep(20);
        say(QStringLiteral("[youtube] Extracting URL: ") + query);
        say(QStringLiteral("[download]  45.3% of    3.20MiB at    1.00MiB/s ETA 00:02"));
        QThread::msleep(100);
        say(QStringLiteral("[download] 100.0% of    3.20MiB at    2.00MiB/s ETA 00:00"));
        // Like yt-dlp, a failed write is a failed run.
        const QString audio = qEnvironmentVariable("STANDIN_AUDIO");
        const QString file = dir.filePath(title + QLatin1Char('.') + QFileInfo(audio).suffix());
        if (!QFile::copy(audio, file))
            return 1;
        say(QStringLiteral("__FINAL_FILE__:") + QDir::toNativeSeparators(file));
        appendRecord(log, now() + " END " + query.toUtf8() + '\n');
        return 0;
    }
    if (mode == QLatin1String("pieces")) {
        const QString audio = qEnvironmentVariable("STANDIN_AUDIO");
        const QString suffix = QFileInfo(audio).suffix();
        if (!QFile::copy(audio, dir.filePath(titleOf(query) + QLatin1Char('.') + suffix)))
            return 1;
        // Newer than the download, so a guess by age would take it.
        QFile decoy(dir.filePath(QStringLiteral("decoy.") + suffix));
        if (!decoy.open(QIODevice::WriteOnly) || decoy.write(QByteArray(4096, 'g')) != 4096 ||
            !decoy.setFileTime(QDateTime::currentDateTime().addSecs(2),
                               QFileDevice::FileModificationTime))
            return 1;
        decoy.close();
        const QStringList pieces = qEnvironmentVariable("STANDIN_PIECES").split(QLatin1Char('|'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                char line[64];
                if (!std::fgets(line, sizeof line, stdin)) {
                    // No one to wait for: the rest comes at once.
                }
            }
            QString piece = pieces.at(i);
            piece.replace(QLatin1String("\\n"), QLatin1String("\n"))
                .replace(QLatin1String("\\r"), QLatin1String("\r"))
                .replace(QLatin1String("{dir}"), dir.path());
            const QByteArray bytes = piece.toLocal8Bit();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            std::fflush(stdout);
        }
        appendRecord(log, now() + " END " + query.toUtf8() + '\n');
        return 0;
    }
    if (mode == QLatin1String("fetch")) {
        const int code = fetch(dir, query);
        if (code == 0)
            appendRecord(log, now() + " END " + query.toUtf8() + '\n');
        return code;
    }
    if (mode == QLatin1String("fresh-webm") || mode == QLatin1String("old-files")) {
        const bool old = mode == QLatin1String("old-files");
        QFile file(
            dir.filePath((old ? QStringLiteral("old.") : QStringLiteral("other name.")) +
                         qEnvironmentVariable("STANDIN_FRESH_SUFFIX", QStringLiteral("webm"))));
        if (!QFile::copy(qEnvironmentVariable("STANDIN_AUDIO"), file.fileName()))
            return 1;
        // A copy keeps the source's time on Windows; fresh means written now.
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime::currentDateTime().addSecs(old ? -3600 : 0),
                              QFileDevice::FileModificationTime))
            return 1;
        say(QStringLiteral("__FINAL_FILE__:") + dir.filePath(QStringLiteral("missing.mp3")));
        return 0;
    }
    if (mode == QLatin1String("nothing")) {
        say(QStringLiteral("[download] 100% of 1.00MiB"));
        return 0;
    }
    if (mode == QLatin1String("foreign")) {
        say(QStringLiteral("__FINAL_FILE__:") + qEnvironmentVariable("STANDIN_FOREIGN"));
        return 0;
    }
    if (mode == QLatin1String("fail")) {
        say(QStringLiteral("ERROR: [youtube] unavailable"), stderr);
        return 1;
    }
    if (mode == QLatin1String("hang-with-child")) {
        QProcess child;
        child.start(self, {QStringLiteral("sleep")});
        if (!child.waitForStarted(60000))
            return 2;
        writeFile(qEnvironmentVariable("STANDIN_PIDFILE"),
                  QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                      QByteArray::number(child.processId()) + '\n');
        writeFile(dir.filePath(query + QStringLiteral(".part")), "partial");
        child.waitForFinished(-1);
        return 0;
    }
    return 0;
}

int spawn(const QString &self, const QString &pidFile, bool exitAtOnce)
{
    // A plain child, as yt-dlp starts ffmpeg: it stays in our group and our job.
    QProcess grandchild;
    grandchild.start(self, {QStringLiteral("sleep")});
    if (!grandchild.waitForStarted(60000))
        return 2;
    QSaveFile file(pidFile);
    if (!file.open(QIODevice::WriteOnly))
        return 3;
    file.write(QByteArray::number(grandchild.processId()));
    if (!file.commit())
        return 3;
    // As yt-dlp ending while its ffmpeg still runs: no destructor ends the grandchild.
    if (exitAtOnce)
        std::_Exit(0);
    QThread::sleep(600);
    return 0;
}

int echo(const QString &path, const QStringList &words)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 3;
    for (const QString &word : words)
        file.write(word.toUtf8() + '\n');
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList arguments = app.arguments().mid(1);
    const QString first = arguments.value(0);
    if (first == QLatin1String("sleep")) {
        QThread::sleep(600);
        return 0;
    }
    if (first == QLatin1String("spawn") || first == QLatin1String("spawn-exit"))
        return spawn(self, arguments.value(1), first == QLatin1String("spawn-exit"));
    if (first == QLatin1String("echo"))
        return echo(arguments.value(1), arguments.mid(2));
    if (QFileInfo(self).fileName().startsWith(QLatin1String("ffmpeg")))
        return ffmpeg(arguments);
    if (first == QLatin1String("--version"))
        return version(self);
    return ytDlp(self, arguments);
}
