#include "pipeline/outputlines.h"
#include "pipeline/processrunner.h"
#include "pipeline/toolpaths.h"
#include "tests/support/childprocesses.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/standintools.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using Response = TestHttpServer::Response;

namespace {

// Pictures as files, so that the test needs no Qt Gui.
QByteArray coverFixture(const QString &name)
{
    // The source folder macro is a string literal that the preprocessor joins to the rest, so the
    // fixtures are found whatever the current directory is.
    QFile file(QStringLiteral(SONORIFT_SOURCE_DIR "/tests/fixtures/covers/") + name);
    // qFatal ends the whole program, so callers can use the returned bytes without a check.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read a test picture");
    return file.readAll();
}

// A 64 x 64 picture of one colour.
QByteArray jpegCover()
{
    return coverFixture(QStringLiteral("cover-64.jpg"));
}

// A long AAC file without encoding one: a short tone repeated by stream copy, so making
// it costs a fraction of a second even on a loaded machine.
bool makeLongTone(const QString &path, int seconds)
{
    // The piece lies beside the result under a longer name, so ffmpeg does not read the file it is
    // writing. It is removed again whether or not the copy worked.
    const QString piece = path + QStringLiteral(".piece.m4a");
    if (!MediaProbe::makeTone(piece, 10.0))
        return false;
    QProcess ffmpeg;
    // -stream_loop counts the repeats after the first pass, hence the minus one: 1200 seconds give
    // 1200 / 10 - 1 = 119 repeats, which makes 120 passes of 10 s. The division is whole, so
    // `seconds` has to be a multiple of ten and at least ten.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                  QStringLiteral("-stream_loop"), QString::number(seconds / 10 - 1),
                  QStringLiteral("-i"), piece, QStringLiteral("-c"), QStringLiteral("copy"), path});
    // waitForFinished() is false after a timeout as well as when ffmpeg could not start, and the
    // exit status and code mean something only once it has returned true.
    const bool made = ffmpeg.waitForFinished(120000) &&
                      ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    QFile::remove(piece);
    // The measured length may fall short of the request by under a second, as a stream copy joins
    // whole packets and not exact seconds.
    return made && MediaProbe(path).durationSeconds() > seconds - 1;
}

// A picture the source carries of its own, smaller than the job's cover so the two differ.
QByteArray sourcePicture()
{
    // Its width is what tells the pictures apart later: realYtDlpConvertsOnce() accepts 64 pixels
    // from the job's cover, so a leftover of this one would show as a different number.
    return coverFixture(QStringLiteral("picture-32.jpg"));
}

// The -y matters because the data rows share file names in the scratch folder: two m4a rows both
// write source.m4a, and ffmpeg must replace the earlier one without asking. The last argument has
// to be the output path.
bool runFfmpeg(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error")} +
                     arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

// A 3 s source as a site serves it, with tags of its own and, when `picture` names a JPEG,
// that picture embedded: "m4a" AAC (cover atom), "webm" Opus, "ogg" Vorbis (the picture as
// a METADATA_BLOCK_PICTURE comment, which is how Vorbis carries one).
bool makeSource(const QString &path, const QString &kind, const QString &picture)
{
    // The tone is synthesised by ffmpeg's lavfi input, so no audio fixture is needed. The source
    // comes out mono and is made stereo by the -ac option below, which the channel check of the
    // finished files relies on.
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=523:duration=3")};
    // Once a -map is given ffmpeg stops choosing streams by itself, so the audio has to be named
    // along with the picture. The attached_pic disposition makes the MP4 writer store the picture
    // as a cover and not as a video track.
    if (kind == QLatin1String("m4a") && !picture.isEmpty())
        arguments << QStringLiteral("-i") << picture << QStringLiteral("-map")
                  << QStringLiteral("0:a") << QStringLiteral("-map") << QStringLiteral("1:v")
                  << QStringLiteral("-c:v") << QStringLiteral("mjpeg")
                  << QStringLiteral("-disposition:v") << QStringLiteral("attached_pic");
    arguments << QStringLiteral("-ac") << QStringLiteral("2") << QStringLiteral("-c:a")
              << (kind == QLatin1String("m4a")    ? QStringLiteral("aac")
                  : kind == QLatin1String("webm") ? QStringLiteral("libopus")
                                                  : QStringLiteral("libvorbis"));
    // Ogg has no cover stream to map, so the picture block is built by hand and passed as a text
    // comment.
    if (kind == QLatin1String("ogg") && !picture.isEmpty()) {
        QFile file(picture);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray jpeg = file.readAll();
        const QByteArray mime = "image/jpeg";
        QByteArray block;
        // QDataStream writes integers big-endian by default, which is the byte order this block
        // needs.
        QDataStream out(&block, QIODevice::WriteOnly);
        // Each part of variable length follows its own byte count: "image/jpeg" is preceded by 10,
        // the empty description is just a count of 0, and the JPEG's size comes last. The strings
        // go through writeRawData because the << operator for a byte array would add a second
        // count of its own.
        out << quint32(3) << quint32(mime.size());
        out.writeRawData(mime.constData(), int(mime.size()));
        out << quint32(0) << quint32(32) << quint32(32) << quint32(24) << quint32(0)
            << quint32(jpeg.size());
        out.writeRawData(jpeg.constData(), int(jpeg.size()));
        arguments << QStringLiteral("-metadata")
                  << QStringLiteral("METADATA_BLOCK_PICTURE=") +
                         QString::fromLatin1(block.toBase64());
    }
    // These tags are planted to be lost: the finished file must carry the job's title and no genre
    // at all, so a converter that copied the source's metadata would be caught.
    arguments << QStringLiteral("-metadata") << QStringLiteral("title=Their Title")
              << QStringLiteral("-metadata") << QStringLiteral("genre=Their Genre") << path;
    // The result is checked both ways, so a picture that was not embedded fails here and not in
    // the test that uses the source. It follows that `picture` must be empty for webm, for which
    // no branch above embeds one.
    return runFfmpeg(arguments) && MediaProbe(path).hasAttachedPicture() == !picture.isEmpty();
}

// Whether one ffmpeg run encodes audio: it writes an output (a probe has none) and copies
// no audio stream as it is, as yt-dlp's remux and fix-up runs do.
bool encodesAudio(const QStringList &arguments)
{
    // The last -i is taken because a run may have several inputs, such as a download and a cover.
    // Something must follow that input's file name to be an output: with "-i a.m4a" the index is 0
    // and the size 2, so it counts as a probe, while "-i a.m4a out.mp3" has size 3 and goes on.
    const qsizetype input = arguments.lastIndexOf(QStringLiteral("-i"));
    if (input < 0 || input + 2 >= arguments.size())
        return false;
    static const QStringList codecOptions{QStringLiteral("-c"), QStringLiteral("-c:a"),
                                          QStringLiteral("-codec"), QStringLiteral("-codec:a"),
                                          QStringLiteral("-acodec")};
    // An option counts together with the argument after it, so the loop stops one short of the
    // end. "-c:v copy" is not in the list: a run that copies just the cover and encodes the sound
    // still counts as an encode.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (codecOptions.contains(arguments.at(i)) && arguments.at(i + 1) == QLatin1String("copy"))
            return false;
    return true;
}

} // namespace

// Qt Test calls the private slots in the order they are declared and takes a slot's rows from the
// slot of the same name with _data added. A new test therefore has to be a private slot, and its
// data slot has to match its name exactly.
class ProcessRunnerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // This one runs once for the class, while init() and cleanup() run around every test function
    // and, where there is a table, around every row of it.
    void initTestCase();
    void init();
    void cleanup();

    void toolPlaces();
    void query_data();
    void query();
    void arguments();
    void progressFromChunk_data();
    void progressFromChunk();
    void finalPathFromChunk_data();
    void finalPathFromChunk();
    void outputLines_data();
    void outputLines();

    void standInRunGivesTaggedFile();
    void linesCutAcrossReads_data();
    void linesCutAcrossReads();
    void freshFileBesideMissingFinalIsUsed_data();
    void freshFileBesideMissingFinalIsUsed();
    void onlyOldFilesMeansNotFound();
    void finalPathOutsideItsFolderIsNotTaken();
    void failingToolRunsFourTimes();
    void noToolFailsAtOnce();
    void identicalTracksSideBySideBothSurvive();
    void twelveJobsOfOneTitleKeepTwelveFiles();
    void finalNameIsClaimed_data();
    void finalNameIsClaimed();
    void percentInOutputFolder_data();
    void percentInOutputFolder();
    void releasingJobEndsItsProcessTree();

    void realYtDlpOnDirectAddress();
    void realYtDlpConvertsOnce_data();
    void realYtDlpConvertsOnce();
    void realYtDlpReleasedWhileConverting();

private:
    // The mode goes to the tool as an environment variable, so this has to be called before the
    // job is started.
    void installStandIn(const QByteArray &mode);
    // Starts a job that writes into m_output with a cover from m_server. The test object is its
    // parent, yet callers own it and delete it themselves; deleting a child takes it off its
    // parent's list, so it is not freed twice.
    ProcessRunner *startJob(const QString &target, const QString &title,
                            const QString &format = QStringLiteral("mp3"));

    // Lives as long as the test object and holds the files of every row, so names inside it must
    // differ between rows unless a row means to replace a file.
    QTemporaryDir m_scratch;
    QString m_audioPath;
    // Just a path after init(): nothing is created there until a job or the test itself makes the
    // folder. A test may change it before startJob(), which reads it.
    QString m_output;
    QString m_logPath;
    QString m_ffmpegLog;
    // Created by init() and deleted by cleanup(), so addresses taken from it are good for one row.
    TestHttpServer *m_server = nullptr;
    // The search path to return to, as some tests replace it to hide the tools or to slip a
    // wrapper in front.
    QByteArray m_savedPath;
};

void ProcessRunnerTest::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // An m4a, as YouTube's audio mostly is: the stand-in keeps its container, as yt-dlp does.
    m_audioPath = m_scratch.filePath(QStringLiteral("tone.m4a"));
    QVERIFY(StandInTools::makeAudio(m_audioPath, 2.0));
    QVERIFY(StandInTools::installFfmpeg());
    m_savedPath = qgetenv("PATH");
}

void ProcessRunnerTest::init()
{
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
    m_server->setRoute(QStringLiteral("/cover.jpg"), Response::bytes(jpegCover(), "image/jpeg"));
    // Static, so the number goes on rising from row to row. The first row gets out1, runs1.log and
    // ffmpeg1.log; the increment stands in the first use, and the two lines after it have to
    // follow so that they share the number.
    static int run = 0;
    m_output = m_scratch.filePath(QStringLiteral("out%1").arg(++run));
    m_logPath = m_scratch.filePath(QStringLiteral("runs%1.log").arg(run));
    m_ffmpegLog = m_scratch.filePath(QStringLiteral("ffmpeg%1.log").arg(run));
    // Child processes take their environment at the moment they start, so these have to be in
    // place before any test starts a job.
    qputenv("STANDIN_AUDIO", m_audioPath.toUtf8());
    qputenv("STANDIN_LOG", m_logPath.toUtf8());
    qputenv("STANDIN_FFMPEG_LOG", m_ffmpegLog.toUtf8());
}

void ProcessRunnerTest::cleanup()
{
    // Runs after a failed test too, since a failed check merely returns from the test function.
    // That is why what would spoil the next row is undone here and not at the end of each test.
    delete m_server;
    // toolPlaces() and noToolFailsAtOnce() both count on there being no per-user copy, whichever
    // test ran before them.
    QFile::remove(ToolPaths::perUserToolPath());
    qputenv("PATH", m_savedPath);
    qunsetenv("STANDIN_MODE");
    qunsetenv("STANDIN_DELAY");
}

void ProcessRunnerTest::installStandIn(const QByteArray &mode)
{
    // A failed QVERIFY leaves this helper but not the test that called it: the test is marked as
    // failed and still goes on, with the mode not set.
    QVERIFY(StandInTools::installYtDlp());
    qputenv("STANDIN_MODE", mode);
}

// The job is already running when it is returned. A spy made on it afterwards sees what comes from
// the event loop but misses what start() emitted itself, so tests that need the very first signals
// build their job by hand.
ProcessRunner *ProcessRunnerTest::startJob(const QString &target, const QString &title,
                                           const QString &format)
{
    auto *job = new ProcessRunner(this);
    TrackMetadata metadata;
    metadata.title = title;
    metadata.artist = QStringLiteral("Ivy");
    metadata.album = QStringLiteral("Singles");
    metadata.coverUrl = m_server->url(QStringLiteral("/cover.jpg")).toString();
    job->start(target, m_output, format, QStringLiteral("0"), metadata);
    return job;
}

void ProcessRunnerTest::toolPlaces()
{
#ifdef Q_OS_WIN
    QCOMPARE(ToolPaths::perUserToolPath(),
             QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA")) +
                 "/Programs/Sonorift/bin/yt-dlp.exe");
    QCOMPARE(ToolPaths::appToolPath(), QCoreApplication::applicationDirPath() + "/bin/yt-dlp.exe");
    // Neither copy exists: the one beside the program, which the updater will fetch.
    QCOMPARE(ToolPaths::ytDlpExecutable(), ToolPaths::appToolPath());
#else
    QCOMPARE(ToolPaths::perUserToolPath(), QString::fromUtf8(TestEnvironment::home()) +
                                               "/.local/share/Programs/Sonorift/bin/yt-dlp");
    QCOMPARE(ToolPaths::appToolPath(), QCoreApplication::applicationDirPath() + "/bin/yt-dlp");
    // Neither copy exists: the distribution's tool on the search path.
    QCOMPARE(ToolPaths::ytDlpExecutable(), QStringLiteral("/usr/bin/yt-dlp"));
#endif
    // From here a per-user copy exists and has to win over the place found above. The order of the
    // two halves is the point: the same call must give a different answer once the file is there.
    installStandIn("audio");
    QCOMPARE(ToolPaths::ytDlpExecutable(), ToolPaths::perUserToolPath());
}

// An address and a ready-made search go through unchanged; anything else is taken as words and
// becomes a search for a single result.
void ProcessRunnerTest::query_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("query");
    QTest::newRow("address") << "https://www.youtube.com/watch?v=x"
                             << "https://www.youtube.com/watch?v=x";
    QTest::newRow("search") << "ytsearch5:some words"
                            << "ytsearch5:some words";
    QTest::newRow("plain") << "Ivy - Solo Song"
                           << "ytsearch1:Ivy - Solo Song";
    // The prefix also keeps the dash away from the front of the argument, where yt-dlp would read
    // it as an option.
    QTest::newRow("leading dash") << "-x - y"
                                  << "ytsearch1:-x - y";
    // The check for an address compares letter case, so capitals make this a search for the text
    // and not a download.
    QTest::newRow("case-sensitive") << "HTTP://x"
                                    << "ytsearch1:HTTP://x";
}

void ProcessRunnerTest::query()
{
    QFETCH(QString, target);
    QFETCH(QString, query);
    QCOMPARE(ProcessRunner::queryFor(target), query);
}

// Pins the command line piece by piece: 7 + 11 + 4 arguments, then the user agent option with its
// value and the query, 25 in all. An option added in the middle moves the later positions, so the
// size and the offsets below have to change together.
void ProcessRunnerTest::arguments()
{
    const QStringList args =
        ProcessRunner::argumentsFor("ytsearch1:A - T", "/out/%(title)s.%(ext)s");
    // No conversion of yt-dlp's own: the downloaded stream is kept as it comes.
    QCOMPARE(args.size(), 25);
    // --newline gives every progress report a line of its own, --progress keeps the reports coming
    // although --print makes yt-dlp quiet, and --ignore-config stops a user's own settings from
    // changing the output that the job parses.
    QCOMPARE(args.mid(0, 7),
             QStringList({"--newline", "--progress", "--no-warnings", "--ignore-config",
                          "--force-ipv4", "--format", "bestaudio[ext=m4a]/bestaudio/best"}));
    QCOMPARE(args.mid(7, 11),
             QStringList({"--retries", "3", "--fragment-retries", "5", "--retry-sleep", "1",
                          "--concurrent-fragments", "1", "--no-abort-on-unavailable-fragments",
                          "--extractor-args", "youtube:player_client=android,web"}));
    // The marker printed here is the one finalPathFromChunk() looks for, so the two have to change
    // together. It is printed after the last move, when the path is the file's final one.
    QCOMPARE(args.mid(18, 4), QStringList({"--print", "after_move:__FINAL_FILE__:%(filepath)s",
                                           "-o", "/out/%(title)s.%(ext)s"}));
    QCOMPARE(args.at(22), QStringLiteral("--user-agent"));
    // Just the two ends of the value are compared, which leaves the text between them free.
    QVERIFY(args.at(23).startsWith(QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64)")));
    QVERIFY(args.at(23).endsWith(QStringLiteral("Chrome/124.0.0.0 Safari/537.36")));
    QCOMPARE(args.at(24), QStringLiteral("ytsearch1:A - T"));
}

// The download fills the first 70 points of the job's progress and the fraction is cut off: 45.3 *
// 0.7 = 31.71 gives 31, and 100 gives 70. The value -1 means that the chunk tells nothing new.
void ProcessRunnerTest::progressFromChunk_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<int>("percent");
    QTest::newRow("45.3") << "[download]  45.3% of 3.20MiB at 1.00MiB/s ETA 00:02\n" << 31;
    QTest::newRow("100") << "[download] 100% of 3.20MiB\n" << 70;
    // Above 100 the number is rejected, not cut down to 70.
    QTest::newRow("120") << "[download] 120% of 3.20MiB\n" << -1;
    // With two reports in one chunk the first one counts: 10.0 gives 7, where the second would
    // give 63.
    QTest::newRow("two lines") << "[download]  10.0% of 1MiB\n[download]  90.0% of 1MiB\n" << 7;
    QTest::newRow("no progress") << "[youtube] Extracting URL\n" << -1;
    // Dots look like part of a number but do not convert to one, which has to end in -1 and not in
    // 0.
    QTest::newRow("not a number") << "[download] ..% of 1MiB\n" << -1;
}

void ProcessRunnerTest::progressFromChunk()
{
    QFETCH(QString, chunk);
    QFETCH(int, percent);
    QCOMPARE(ProcessRunner::progressFromChunk(chunk), percent);
}

// An empty path stands for "no final file named", both when the marker is missing and when nothing
// follows it.
void ProcessRunnerTest::finalPathFromChunk_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QString>("path");
    // The path runs to the end of its line, so spaces inside it belong to the name and the next
    // line does not.
    QTest::newRow("plain") << "x\n__FINAL_FILE__:/music/a b.mp3\n[done]\n"
                           << "/music/a b.mp3";
    // Quotes and the carriage return are taken off and backslashes become slashes, the form Qt
    // uses for paths on every platform.
    QTest::newRow("backslashes and quotes")
        << "__FINAL_FILE__:\"C:\\Users\\me\\Music\\Song.mp3\"\r\n"
        << "C:/Users/me/Music/Song.mp3";
    QTest::newRow("none") << "[download] 100%\n"
                          << "";
    QTest::newRow("marker without path") << "__FINAL_FILE__:\n"
                                         << "";
}

void ProcessRunnerTest::finalPathFromChunk()
{
    QFETCH(QString, chunk);
    QFETCH(QString, path);
    QCOMPARE(ProcessRunner::finalPathFromChunk(chunk), path);
}

void ProcessRunnerTest::outputLines_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QStringList>("lines"); // what the reads completed
    QTest::addColumn<QStringList>("rest");  // what finish() gives
    QTest::newRow("whole lines") << QByteArrayList{"a\nb\n"} << QStringList{"a", "b"}
                                 << QStringList();
    QTest::newRow("cut inside a line")
        << QByteArrayList{"[download]  4", "5.3% of 3MiB\n__FINAL_FILE__:/m/", "a.m4a\n"}
        << QStringList{"[download]  45.3% of 3MiB", "__FINAL_FILE__:/m/a.m4a"} << QStringList();
    // The two bytes of the accented letter fall into two reads and the four bytes of the note sign
    // into three. Decoding each read alone would give replacement characters, so the decoder has
    // to carry unfinished bytes over.
    QTest::newRow("cut inside a UTF-8 character")
        << QByteArrayList{"caf\xc3", "\xa9 \xf0\x9f", "\x8e", "\xb5\n"}
        << QStringList{QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x8e\xb5")} << QStringList();
    QTest::newRow("CR LF") << QByteArrayList{"a\r\nb\r\n"} << QStringList{"a", "b"}
                           << QStringList();
    // When a read ends in CR, the LF that opens the next read belongs to the same line end and
    // must not produce an empty line.
    QTest::newRow("CR LF cut between reads")
        << QByteArrayList{"a\r", "\nb\r", "\n"} << QStringList{"a", "b"} << QStringList();
    QTest::newRow("CR alone, as progress bars")
        << QByteArrayList{"[download]  1.0%\r[download]  2.0%\r"}
        << QStringList{"[download]  1.0%", "[download]  2.0%"} << QStringList();
    // Only CR followed by LF is a pair. Here the line ends after "a" are LF, LF, CR, CR, four of
    // them, so three empty lines stand between "a" and "b".
    QTest::newRow("empty lines kept")
        << QByteArrayList{"a\n\n\r\rb\n"} << QStringList{"a", "", "", "", "b"} << QStringList();
    // The last line may carry the final path, so text without a line end must be kept and handed
    // over by finish().
    QTest::newRow("no line end at the end")
        << QByteArrayList{"a\n__FINAL_FILE__:/m/", "a.m4a"} << QStringList{"a"}
        << QStringList{"__FINAL_FILE__:/m/a.m4a"};
    // The first byte of a two-byte character is followed by a line end. It becomes one replacement
    // character, and the line end must still count, or the two lines would run together.
    QTest::newRow("broken character stays in its line")
        << QByteArrayList{"a\xc3\nb\n"} << QStringList{QStringLiteral("a\uFFFD"), "b"}
        << QStringList();
    QTest::newRow("nothing at all") << QByteArrayList{""} << QStringList() << QStringList();
}

void ProcessRunnerTest::outputLines()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rest);
    OutputLines decoder(QStringConverter::Utf8);
    // Lines are gathered over all reads, so the table fixes which lines come out and in what
    // order, but not which read completes them.
    QStringList completed;
    for (const QByteArray &read : reads)
        completed << decoder.feed(read);
    QCOMPARE(completed, lines);
    QCOMPARE(decoder.finish(), rest);
    // Ready for the next run's output.
    QCOMPARE(decoder.feed("z\n"), QStringList{"z"});
}

void ProcessRunnerTest::standInRunGivesTaggedFile()
{
    installStandIn("audio");
    // Built by hand and not through startJob(), so that the spies are in place before start() and
    // see the first progress value.
    std::unique_ptr<ProcessRunner> job(new ProcessRunner);
    QSignalSpy progress(job.get(), &ProcessRunner::progress);
    QSignalSpy finished(job.get(), &ProcessRunner::finished);
    QSignalSpy paths(job.get(), &ProcessRunner::filePathReady);
    TrackMetadata metadata;
    metadata.title = QStringLiteral("Solo: Song?");
    metadata.artist = QStringLiteral("Ivy");
    metadata.album = QStringLiteral("Singles");
    metadata.coverUrl = m_server->url(QStringLiteral("/cover.jpg")).toString();
    job->start(QStringLiteral("Ivy - Solo Song"), m_output, QStringLiteral("mp3"),
               QStringLiteral("4"), metadata);
    QVERIFY(finished.wait(60000));
    // Gives a second finished signal time to arrive, so that the count of one means something.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Download Finished"));

    QList<int> values;
    for (const QList<QVariant> &signal : std::as_const(progress))
        values << signal.first().toInt();
    // Progress starts at 0, passes 31, which is 45.3 % of the download scaled to 70, and reaches
    // 100 after the download's 70.
    QCOMPARE(values.first(), 0);
    QVERIFY(values.contains(31));
    QVERIFY(values.indexOf(70) < values.indexOf(100));
    QCOMPARE(values.last(), 100);

    // The colon and the question mark are not allowed in Windows file names and become underscores
    // in the name, while the title tag keeps them, as checked below.
    const QString expected = QDir(m_output).filePath(QStringLiteral("Solo_ Song_.mp3"));
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().first().toString(), expected);
    if (StandInTools::ffmpegIsStandIn()) {
        // What ffmpeg was told: the download and the cover in, the tags.
        const QList<QStringList> runs = StandInTools::ffmpegRuns(m_ffmpegLog);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().count(QStringLiteral("-i")), 2);
        QVERIFY(runs.first().contains(QStringLiteral("title=Solo: Song?")));
        QCOMPARE(QFileInfo(expected).size(), QFileInfo(m_audioPath).size());
    } else {
        const MediaProbe probe(expected);
        QVERIFY(probe.isValid());
        QCOMPARE(probe.tag("title"), QStringLiteral("Solo: Song?"));
        QVERIFY(probe.hasAttachedPicture());
    }
    // Only the finished file is left in the output folder.
    QCOMPARE(QDir(m_output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Solo_ Song_.mp3")});
    QFile log(m_logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The line end right after the query shows that the query was the last argument, and the
    // prefix that plain words were turned into a search.
    QVERIFY(log.readAll().contains(" ytsearch1:Ivy - Solo Song\n"));
}

void ProcessRunnerTest::linesCutAcrossReads_data()
{
    // What the tool writes, in pieces parted by "|"; each piece comes in a read of its own.
    QTest::addColumn<QString>("pieces");
    QTest::newRow("cut in the number and in the folder")
        << "[youtube] Extracting URL\\n[download]  45|.3% of 3.20MiB at 1.00MiB/s\\n"
           "__FINAL_FILE__:{dir}|/Split.m4a\\n";
    QTest::newRow("cut in the marker")
        << "[download]  45.3% of 3.20MiB\\n__FINAL_|FILE__:{dir}/Split.m4a\\n";
    // Three cuts in one row: inside the number, between CR and LF, and inside the path. The path
    // has no line end, so it comes out only when the job asks the decoder for the rest at the end
    // of the run.
    QTest::newRow("carriage returns, no line end at the end")
        << "[download]  10.0% of 3.20MiB\\r[download]  45|.3% of 3.20MiB\\r|\\n"
           "__FINAL_FILE__:{dir}/Sp|lit.m4a";
}

// Each read of the tool's output may end anywhere: a line counts once it is whole, and the
// named file is taken, not a newer one beside it.
void ProcessRunnerTest::linesCutAcrossReads()
{
    QFETCH(QString, pieces);
    installStandIn("pieces");
    qputenv("STANDIN_PIECES", pieces.toUtf8());
    // cleanup() does not clear this variable, so the guard does, even when a check returns early.
    const auto restore = qScopeGuard([] { qunsetenv("STANDIN_PIECES"); });
    std::unique_ptr<ProcessRunner> job(
        startJob(QStringLiteral("Ivy - Split"), QStringLiteral("Split")));
    QSignalSpy progress(job.get(), &ProcessRunner::progress);
    QSignalSpy finished(job.get(), &ProcessRunner::finished);
    // The job reads first (its connection is older); then the tool may write its next piece.
    QProcess *tool = job->findChild<QProcess *>();
    QVERIFY(tool);
    // Each line written to the tool's input releases its next piece, so two pieces cannot melt
    // into one read. Connecting after the start loses nothing, as the output is read from the
    // event loop, which has not run since.
    connect(tool, &QProcess::readyReadStandardOutput, job.get(), [tool] { tool->write("\n"); });
    QVERIFY(finished.wait(60000));
    QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
    QCOMPARE(job->outcome(), ProcessRunner::Outcome::Converted);

    const QString placed = QDir(m_output).filePath(QStringLiteral("Split.mp3"));
    QCOMPARE(QDir(m_output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Split.mp3")});
    if (StandInTools::ffmpegIsStandIn())
        QCOMPARE(QFileInfo(placed).size(), QFileInfo(m_audioPath).size());
    else
        QVERIFY(MediaProbe(placed).durationSeconds() > 1.5);
    QList<int> values;
    for (const QList<QVariant> &signal : std::as_const(progress))
        values << signal.first().toInt();
    // 31 can come only from the whole 45.3; the reads on their own hold "45" and ".3%".
    QVERIFY(values.contains(31));
}

void ProcessRunnerTest::freshFileBesideMissingFinalIsUsed_data()
{
    QTest::addColumn<QString>("suffix");
    // Every container yt-dlp may keep, audio or video.
    for (const char *suffix :
         {"webm", "m4a", "mp4", "opus", "ogg", "oga", "mka", "mkv", "mp3", "aac", "flac", "wav"})
        QTest::newRow(suffix) << QString::fromLatin1(suffix);
}

void ProcessRunnerTest::freshFileBesideMissingFinalIsUsed()
{
    QFETCH(QString, suffix);
    installStandIn("fresh-webm");
    // The suffix has to be set before the job starts, since the tool gets its environment at that
    // moment. Whatever container it asks for, the job must find the file, convert it and leave
    // nothing but the mp3.
    qputenv("STANDIN_FRESH_SUFFIX", suffix.toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("STANDIN_FRESH_SUFFIX"); });
    std::unique_ptr<ProcessRunner> job(startJob(QStringLiteral("x"), QStringLiteral("Fresh")));
    QSignalSpy finished(job.get(), &ProcessRunner::finished);
    QVERIFY(finished.wait(60000));
    QCOMPARE(job->outcome(), ProcessRunner::Outcome::Converted);
    QCOMPARE(QDir(m_output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Fresh.mp3")});
}

void ProcessRunnerTest::onlyOldFilesMeansNotFound()
{
    installStandIn("old-files");
    std::unique_ptr<ProcessRunner> job(startJob(QStringLiteral("x"), QStringLiteral("Old")));
    QSignalSpy finished(job.get(), &ProcessRunner::finished);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Downloaded file not found"));
    // The listing is empty for a folder that does not exist as well, so this holds whether or not
    // the job created it.
    QCOMPARE(QDir(m_output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void ProcessRunnerTest::finalPathOutsideItsFolderIsNotTaken()
{
    // Another track's finished file, named by this job's final line.
    const QString foreign = QDir(m_output).filePath(QStringLiteral("Other Track.mp3"));
    QVERIFY(QDir().mkpath(m_output));
    // A real audio file, so that a job which took it could convert it without an error and the
    // test would notice.
    QVERIFY(QFile::copy(m_audioPath, foreign));
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf(foreign);
    // bytesOf() gives an empty array when the file cannot be read. Without this check two failed
    // reads would compare equal below and pass for an unchanged file.
    QVERIFY(!before.isEmpty());
    qputenv("STANDIN_FOREIGN", foreign.toUtf8());
    installStandIn("foreign");
    std::unique_ptr<ProcessRunner> job(startJob(QStringLiteral("x"), QStringLiteral("Mine")));
    QSignalSpy finished(job.get(), &ProcessRunner::finished);
    QVERIFY(finished.wait(60000));
    qunsetenv("STANDIN_FOREIGN");
    QCOMPARE(job->outcome(), ProcessRunner::Outcome::FileNotFound);
    QCOMPARE(finished.first().at(0).toBool(), false);
    // Neither converted nor removed: the other track's file is as it was, and alone.
    QCOMPARE(bytesOf(foreign), before);
    QCOMPARE(QDir(m_output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Other Track.mp3")});
}

void ProcessRunnerTest::failingToolRunsFourTimes()
{
    // Three retries after the first run make the four runs counted below.
    QCOMPARE(ProcessRunner::kMaxRetries, 3);
    installStandIn("fail");
    // Made with the parent alone, as it ships: pauses of 1, 2 and 4 s.
    QCOMPARE(ProcessRunner::Timing().retryBaseDelayMs, 1000);
    auto job = std::make_unique<ProcessRunner>(this);
    QSignalSpy progress(job.get(), &ProcessRunner::progress);
    QSignalSpy finished(job.get(), &ProcessRunner::finished);
    // The pause runs from the end of one run to the start of the next; measured there, a
    // slow tool or a slow start of bash cannot stretch it.
    QProcess *tool = job->findChild<QProcess *>();
    // The job makes its QProcess when it is constructed, which this test relies on: the process
    // must be observable before start().
    QVERIFY(tool);
    QElapsedTimer clock;
    clock.start();
    // One entry for each run in both lists: `ends` when its process stops, `restarts` when it
    // reports its start. The first restart is the first run itself, so the pause after run i lies
    // between ends[i] and restarts[i + 1].
    QList<qint64> ends;
    QList<qint64> restarts;
    // Context object of both connections. It is declared after the lists and so destroyed before
    // them, which cuts the connections while the lists still exist; the job goes later and can
    // then change state without touching them.
    QObject watcher;
    // Emitted just before finished, so the mark precedes the restart timer.
    connect(tool, &QProcess::stateChanged, &watcher, [&](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            ends << clock.elapsed();
    });
    connect(job.get(), &ProcessRunner::progress, &watcher, [&] { restarts << clock.elapsed(); });
    job->start(QStringLiteral("x"), m_output, QStringLiteral("mp3"), QStringLiteral("0"),
               TrackMetadata());
    QVERIFY(finished.wait(60000));
    // Long enough for a stray second finished signal to show up before the count.
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Download failed"));
    QCOMPARE(progress.size(), 4); // progress(0) once each run has started

    QFile log(m_logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().count('\n'), 4);
    QCOMPARE(ends.size(), 4);
    QCOMPARE(restarts.size(), 4);
    const qint64 expected[] = {1000, 2000, 4000};
    // For the second pause of 2000 ms the limits work out as 1900 up to but not including 3000 ms.
    // The upper limit stays below the 4000 ms that one doubling too many would give.
    for (int i = 0; i < 3; ++i) {
        const qint64 pause = restarts[i + 1] - ends[i];
        // At least the pause (coarse timers may fire 5 % early), and short of the next
        // doubling, which a wrong base or exponent would reach.
        QVERIFY2(pause >= expected[i] * 95 / 100 && pause < expected[i] * 3 / 2,
                 qPrintable(QString::number(pause)));
    }
}

void ProcessRunnerTest::noToolFailsAtOnce()
{
    // A folder that exists but is empty becomes the whole search path. The per-user copy was
    // removed by the last cleanup(), so no yt-dlp is left to start.
    const QString empty = m_scratch.filePath(QStringLiteral("empty-bin"));
    QDir().mkpath(empty);
    qputenv("PATH", empty.toUtf8());
    ProcessRunner job;
    QSignalSpy progress(&job, &ProcessRunner::progress);
    QSignalSpy finished(&job, &ProcessRunner::finished);
    job.start(QStringLiteral("x"), m_output, QStringLiteral("mp3"), QStringLiteral("0"),
              TrackMetadata());
    // Reported by QProcess, within start() or from the event loop, as the platform has it.
    QVERIFY(!finished.isEmpty() || finished.wait(30000));
    // A retry would need the event loop, so it runs a little longer before the signals are
    // counted.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(job.outcome(), ProcessRunner::Outcome::StartFailed);
    QCOMPARE(finished.first().at(0).toBool(), false);
    // Only the beginning is compared; the words after it depend on the platform's own error text.
    QVERIFY(finished.first().at(1).toString().startsWith(QStringLiteral("启动 yt-dlp 失败: ")));
    // Never restarted, and never reported as started.
    QCOMPARE(progress.size(), 0);
    QVERIFY(!QFileInfo::exists(m_logPath));
}

void ProcessRunnerTest::identicalTracksSideBySideBothSurvive()
{
    installStandIn("audio");
    qputenv("STANDIN_DELAY", "0.3");
    std::unique_ptr<ProcessRunner> first(
        startJob(QStringLiteral("Ivy - Twin"), QStringLiteral("Twin")));
    std::unique_ptr<ProcessRunner> second(
        startJob(QStringLiteral("Ivy - Twin"), QStringLiteral("Twin")));
    // Equal target, title and output folder still have to give separate working folders, or the
    // two downloads would write over each other before any final name is chosen.
    QVERIFY(first->workingFolder() != second->workingFolder());
    QSignalSpy firstDone(first.get(), &ProcessRunner::finished);
    QSignalSpy secondDone(second.get(), &ProcessRunner::finished);
    // Either job may end first, so the wait is for both, and nothing below says which of them got
    // the plain name.
    QTRY_VERIFY_WITH_TIMEOUT(firstDone.size() == 1 && secondDone.size() == 1, 60000);
    QVERIFY(firstDone.first().at(0).toBool());
    QVERIFY(secondDone.first().at(0).toBool());
    QStringList files = QDir(m_output).entryList(QDir::Files | QDir::Hidden);
    // Sorted by character code, the name with the number comes first, as a space is less than a
    // dot.
    files.sort();
    QCOMPARE(files, QStringList({QStringLiteral("Twin (1).mp3"), QStringLiteral("Twin.mp3")}));
    for (const QString &name : files) {
        const QString path = QDir(m_output).filePath(name);
        if (StandInTools::ffmpegIsStandIn())
            QCOMPARE(QFileInfo(path).size(), QFileInfo(m_audioPath).size());
        else
            QVERIFY2(MediaProbe(path).durationSeconds() > 1.5, qPrintable(name));
    }
}

// Twelve jobs of one title finish together, a few rounds over so that their final moves
// really meet: every round keeps twelve whole files under twelve names, each job its own.
void ProcessRunnerTest::twelveJobsOfOneTitleKeepTwelveFiles()
{
    constexpr int kJobs = 12;
    installStandIn("audio");
    qputenv("STANDIN_DELAY", "0");
    const auto restore = qScopeGuard([] { qunsetenv("STANDIN_GATE"); });
    // One plain name and the numbers 1 to 11 make twelve. Both lists are sorted as text, which
    // puts (10) before (2); that does no harm as long as the two are sorted the same way.
    QStringList expectedNames{QStringLiteral("Twelve.mp3")};
    for (int n = 1; n < kJobs; ++n)
        expectedNames << QStringLiteral("Twelve (%1).mp3").arg(n);
    expectedNames.sort();

    for (int round = 0; round < 8; ++round) {
        const QString folder = QDir(m_output).filePath(QStringLiteral("round%1").arg(round));
        // The gate is a file beside the output folder, so it does not turn up in the listing of
        // results. Each round has its own name, as the gate of the round before still exists.
        const QString gate = QStringLiteral("%1-gate%2").arg(m_output).arg(round);
        qputenv("STANDIN_GATE", gate.toUtf8());
        // The wait below counts the lines in this log, so it has to start at zero in each round.
        // The jobs of the round before are gone by now and add no more lines.
        QFile::remove(m_logPath);
        std::vector<std::unique_ptr<ProcessRunner>> jobs;
        QStringList placed;
        int finished = 0;
        for (int i = 0; i < kJobs; ++i) {
            jobs.push_back(std::make_unique<ProcessRunner>());
            connect(jobs.back().get(), &ProcessRunner::filePathReady, this,
                    [&placed](const QString &path) { placed << path; });
            connect(jobs.back().get(), &ProcessRunner::finished, this, [&finished] { ++finished; });
            TrackMetadata metadata;
            metadata.title = QStringLiteral("Twelve");
            metadata.artist = QStringLiteral("Ivy");
            metadata.album = QStringLiteral("Take %1").arg(i); // tells the files apart
            metadata.coverUrl = m_server->url(QStringLiteral("/cover.jpg")).toString();
            jobs.back()->start(QStringLiteral("Ivy - Twelve"), folder, QStringLiteral("mp3"),
                               QStringLiteral("0"), metadata);
        }
        // Every yt-dlp waits at the gate; opened at once, they all end together.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The log is opened and read anew each time the condition is tried. Twelve lines
                // mean that every tool has started, so none can come late to the gate.
                QFile log(m_logPath);
                return log.open(QIODevice::ReadOnly) && log.readAll().count('\n') == kJobs;
            }(),
            60000);
        // Creating the file is enough to open the gate; the temporary object closes it at once.
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QTRY_COMPARE_WITH_TIMEOUT(finished, kJobs, 120000);

        for (const auto &job : jobs)
            QCOMPARE(job->outcome(), ProcessRunner::Outcome::Converted);
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files, expectedNames);
        // Each job names a file of its own, so removing one job's file keeps the others'.
        QCOMPARE(QSet<QString>(placed.cbegin(), placed.cend()).size(), qsizetype(kJobs));
        QSet<QString> albums;
        for (const QString &path : std::as_const(placed)) {
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
            // The path is compared as an absolute one, so a job that placed its file outside the
            // round's folder fails even if the name is right.
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
            if (StandInTools::ffmpegIsStandIn()) {
                QCOMPARE(QFileInfo(path).size(), QFileInfo(m_audioPath).size());
            } else {
                const MediaProbe probe(path);
                QVERIFY2(probe.durationSeconds() > 1.5, qPrintable(path));
                albums << probe.tag(QStringLiteral("album"));
            }
        }
        if (!StandInTools::ffmpegIsStandIn())
            QCOMPARE(albums.size(), qsizetype(kJobs));
    }
}

void ProcessRunnerTest::finalNameIsClaimed_data()
{
    QTest::addColumn<bool>("converted");  // false: ffmpeg is missing, the download is delivered
    QTest::addColumn<QString>("planted"); // what already bears the track's name
    // Two kinds of result times three kinds of obstacle give six rows.
    for (const bool converted : {true, false}) {
        const char *how = converted ? "converted" : "unconverted";
        for (const char *planted : {"file", "dangling link", "link to a file outside"})
            QTest::addRow("%s, %s there", how, planted)
                << converted << QString::fromLatin1(planted);
    }
}

// Whatever bears the track's name stays as it is, and nothing is written where a link
// points: the track takes the next name.
void ProcessRunnerTest::finalNameIsClaimed()
{
    QFETCH(bool, converted);
    QFETCH(QString, planted);
    // Lies beside the output folder and holds what the links point to, so that a write through a
    // link would leave a trace there.
    const QString outside = m_output + QStringLiteral("-outside");
    QVERIFY(QDir().mkpath(m_output));
    QVERIFY(QDir().mkpath(outside));
    // Converted, the track is an mp3; unconverted, the download in the container it came in.
    const QString suffix = converted ? QStringLiteral(".mp3") : QStringLiteral(".m4a");
    const QString taken = QDir(m_output).filePath(QStringLiteral("Claim") + suffix);
    const QString precious = QDir(outside).filePath(QStringLiteral("precious.mp3"));
    // For the dangling link the target is a name that is not created. Should the job write through
    // the link, planted.mp3 would appear in the outside folder and the listing near the end would
    // show it.
    const QString pointee = planted == QLatin1String("dangling link")
                                ? QDir(outside).filePath(QStringLiteral("planted.mp3"))
                                : precious;
    QVERIFY(QFile::copy(m_audioPath, precious));
    if (planted == QLatin1String("file")) {
        QVERIFY(QFile::copy(m_audioPath, taken));
    } else {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes shortcuts on Windows, not symbolic links");
#endif
        QVERIFY(QFile::link(pointee, taken));
    }
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray preciousBytes = bytesOf(precious);

    // Where the program looks for an ffmpeg of its own, which is the copy the unconverted rows
    // take away.
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/bin/") +
                        ToolPaths::ffmpegFileName();
    // Later tests need the converter again and cleanup() does not restore it, so the guard does,
    // also when a check fails halfway.
    const auto restore = qScopeGuard([] { QVERIFY(StandInTools::installFfmpeg()); });
    if (!converted) {
        // The converter finds no ffmpeg, neither beside the program nor on the search path.
        QFile::remove(bin);
#ifndef Q_OS_WIN
        // The job's yt-dlp is started by its full path. (On Windows the search path also
        // holds the Qt libraries the stand-in needs, and no ffmpeg.)
        const QString empty = m_scratch.filePath(QStringLiteral("empty-bin"));
        QVERIFY(QDir().mkpath(empty));
        qputenv("PATH", empty.toUtf8());
#endif
    }
    installStandIn("audio");
    std::unique_ptr<ProcessRunner> job(
        startJob(QStringLiteral("Ivy - Claim"), QStringLiteral("Claim")));
    QSignalSpy finished(job.get(), &ProcessRunner::finished);
    QSignalSpy paths(job.get(), &ProcessRunner::filePathReady);
    QVERIFY(finished.wait(60000));
    QCOMPARE(job->outcome(),
             converted ? ProcessRunner::Outcome::Converted : ProcessRunner::Outcome::Unconverted);

    const QString placed = QDir(m_output).filePath(QStringLiteral("Claim (1)") + suffix);
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().first().toString(), placed);
    // A link with the new name would pass the content check below, because reading follows links.
    QVERIFY(!QFileInfo(placed).isSymLink());
    // With the real ffmpeg the mp3 is newly encoded, so only its length can be compared. In the
    // other cases the result must equal the download byte for byte.
    if (converted && !StandInTools::ffmpegIsStandIn())
        QVERIFY(MediaProbe(placed).durationSeconds() > 1.5);
    else
        QCOMPARE(bytesOf(placed), bytesOf(m_audioPath));
    // The name's owner as it was, and nothing written or removed outside the folder.
    if (planted == QLatin1String("file")) {
        QCOMPARE(bytesOf(taken), bytesOf(m_audioPath));
    } else {
        QVERIFY(QFileInfo(taken).isSymLink());
        // symLinkTarget() gives an absolute path, and the target was absolute as well, so the two
        // can be compared as they are.
        QCOMPARE(QFileInfo(taken).symLinkTarget(), pointee);
    }
    QCOMPARE(bytesOf(precious), preciousBytes);
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("precious.mp3")});
    // QDir::System is needed for the dangling link: without it Qt leaves out links whose target
    // does not exist, and the list would be one name short.
    QStringList files = QDir(m_output).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    files.sort();
    QCOMPARE(files,
             QStringList({QStringLiteral("Claim (1)") + suffix, QStringLiteral("Claim") + suffix}));
}

// The names differ in what yt-dlp would make of them if they were passed on as they are: a lone
// sign, a doubled one that would shrink to a single one, and a field that would be filled in with
// the id.
void ProcessRunnerTest::percentInOutputFolder_data()
{
    QTest::addColumn<bool>("realTool");
    QTest::addColumn<QString>("folderName");
    QTest::newRow("stand-in, lone percent sign") << false << "100% Hits";
    QTest::newRow("stand-in, double percent sign") << false << "100%% Pure";
    QTest::newRow("yt-dlp, lone percent sign") << true << "100% Hits";
    QTest::newRow("yt-dlp, template-like name") << true << "Hits %(id)s 100%%";
}

// yt-dlp reads "%" in its output template; the folder's own must stay literal, or the
// track goes to another folder and the job finds nothing.
void ProcessRunnerTest::percentInOutputFolder()
{
    QFETCH(bool, realTool);
    QFETCH(QString, folderName);
    const QString parent = m_output;
    // startJob() reads m_output, so the folder is changed before the job is made. The next init()
    // sets the path anew.
    m_output = QDir(parent).filePath(folderName);
    QVERIFY(QDir().mkpath(m_output));
    std::unique_ptr<ProcessRunner> job;
    QString expected;
    if (realTool) {
#ifdef Q_OS_WIN
        QSKIP("the real yt-dlp here is Debian's Python program, which Windows programs cannot "
              "start");
#endif
        const QString m4a = m_scratch.filePath(QStringLiteral("percent.m4a"));
        QVERIFY(MediaProbe::makeTone(m4a, 3.0));
        QFile m4aFile(m4a);
        QVERIFY(m4aFile.open(QIODevice::ReadOnly));
        m_server->setRoute(QStringLiteral("/media/percent.m4a"),
                           Response::bytes(m4aFile.readAll(), "audio/mp4"));
        job.reset(startJob(m_server->url(QStringLiteral("/media/percent.m4a")).toString(),
                           QStringLiteral("Percent Song"), QStringLiteral("m4a")));
        expected = QStringLiteral("Percent Song.m4a");
    } else {
        installStandIn("audio");
        job.reset(startJob(QStringLiteral("Ivy - Percent Song"), QStringLiteral("Percent Song")));
        expected = QStringLiteral("Percent Song.mp3");
    }
    QSignalSpy finished(job.get(), &ProcessRunner::finished);
    QVERIFY(finished.wait(120000)); // real yt-dlp starts slowly under load
    QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
    QCOMPARE(job->outcome(), ProcessRunner::Outcome::Converted);
    QCOMPARE(QDir(m_output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{expected});
    // Nothing went to a folder beside it.
    QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{folderName});
    // The source lasts 3 s, so more than 2.5 s shows that the whole track came through.
    if (realTool)
        QVERIFY(MediaProbe(QDir(m_output).filePath(expected)).durationSeconds() > 2.5);
}

void ProcessRunnerTest::releasingJobEndsItsProcessTree()
{
    installStandIn("hang-with-child");
    const QString pidFile = m_scratch.filePath(QStringLiteral("pids"));
    qputenv("STANDIN_PIDFILE", pidFile.toUtf8());
    // A plain pointer, because deleting the job in the middle of the test is the very thing
    // examined.
    auto *job = startJob(QStringLiteral("Ivy - Hang"), QStringLiteral("Hang"));
    // Asked for now, as the job can no longer be asked once it is deleted.
    const QString work = job->workingFolder();
    QList<qint64> pids;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(pidFile);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            // The file may be read while the tool is still writing it, so each try starts from an
            // empty list and just a complete pair ends the wait.
            pids.clear();
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    pids << line.toLongLong();
            return pids.size() == 2;
        }(),
        30000);
    // Both have to be alive before the job goes, or their absence afterwards would prove nothing.
    QVERIFY(ChildProcesses::isAlive(pids[0]));
    QVERIFY(ChildProcesses::isAlive(pids[1]));
    delete job;
    // The wait allows for processes that take a moment to disappear after they have been told to
    // end. The second process is the tool's child, so ending the tool alone would not be enough.
    QTRY_VERIFY_WITH_TIMEOUT(!ChildProcesses::isAlive(pids[0]) && !ChildProcesses::isAlive(pids[1]),
                             30000);
    // The half-written file goes with the job's private folder.
    QVERIFY(!QFileInfo::exists(work));
    QCOMPARE(QDir(m_output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void ProcessRunnerTest::realYtDlpOnDirectAddress()
{
#ifdef Q_OS_WIN
    QSKIP("the real yt-dlp here is Debian's Python program, which Windows programs cannot start");
#endif
    QFile media(m_audioPath);
    QVERIFY(media.open(QIODevice::ReadOnly));
    const QString m4a = m_scratch.filePath(QStringLiteral("direct.m4a"));
    QVERIFY(MediaProbe::makeTone(m4a, 3.0));
    QFile m4aFile(m4a);
    QVERIFY(m4aFile.open(QIODevice::ReadOnly));
    // The route has to exist before the job starts, since yt-dlp asks for the address by itself.
    m_server->setRoute(QStringLiteral("/media/direct.m4a"),
                       Response::bytes(m4aFile.readAll(), "audio/mp4"));

    std::unique_ptr<ProcessRunner> job(
        startJob(m_server->url(QStringLiteral("/media/direct.m4a")).toString(),
                 QStringLiteral("Direct Song"), QStringLiteral("m4a")));
    QSignalSpy progress(job.get(), &ProcessRunner::progress);
    QSignalSpy finished(job.get(), &ProcessRunner::finished);
    QVERIFY(finished.wait(120000)); // real yt-dlp starts slowly under load
    QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Download Finished"));
    QList<int> values;
    for (const QList<QVariant> &signal : std::as_const(progress))
        values << signal.first().toInt();
    // Checked first because indexOf() gives -1 for a missing value, and -1 would pass the
    // comparison on the next line.
    QVERIFY(values.contains(70));
    QVERIFY(values.indexOf(70) < values.indexOf(100));

    const QString expected = QDir(m_output).filePath(QStringLiteral("Direct Song.m4a"));
    const MediaProbe probe(expected);
    QVERIFY(probe.isValid());
    QCOMPARE(probe.audioStream().value("codec_name").toString(), QStringLiteral("aac"));
    QCOMPARE(probe.tag("artist"), QStringLiteral("Ivy"));
    QCOMPARE(probe.tag("album"), QStringLiteral("Singles"));
    QVERIFY(probe.hasAttachedPicture());
    // One track needs its cover once; a second request would mean that it was fetched again for
    // the same job.
    QCOMPARE(m_server->requestCount(QStringLiteral("/cover.jpg")), 1);
}

// Sources with and without a picture are crossed with tracks with and without a cover. In the rows
// without a cover a picture in the result could come from nowhere but the source.
void ProcessRunnerTest::realYtDlpConvertsOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ownPicture"); // the source carries a picture of its own
    QTest::addColumn<bool>("cover");      // the track has a cover address
    QTest::newRow("m4a (AAC) with a picture, cover") << "m4a" << true << true;
    QTest::newRow("m4a (AAC) with a picture, no cover") << "m4a" << true << false;
    QTest::newRow("webm (Opus), cover") << "webm" << false << true;
    QTest::newRow("ogg (Vorbis) with a picture, cover") << "ogg" << true << true;
    QTest::newRow("ogg (Vorbis) with a picture, no cover") << "ogg" << true << false;
}

// yt-dlp keeps the stream it downloads and the converter makes the only encode, from that
// stream, into each format: the file carries our tags and our cover and nothing of the
// source's, whatever container it came in, the target's own included.
void ProcessRunnerTest::realYtDlpConvertsOnce()
{
#ifdef Q_OS_WIN
    QSKIP("the real yt-dlp here is Debian's Python program, which Windows programs cannot start");
#endif
    QFETCH(QString, kind);
    QFETCH(bool, ownPicture);
    QFETCH(bool, cover);
    const QString picture = m_scratch.filePath(QStringLiteral("their-picture.jpg"));
    {
        // The block closes the file, and so writes out what is buffered, before ffmpeg reads it.
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sourcePicture());
    }
    const QString source = m_scratch.filePath(QStringLiteral("source.") + kind);
    QVERIFY(makeSource(source, kind, ownPicture ? picture : QString()));
    QFile sourceFile(source);
    QVERIFY(sourceFile.open(QIODevice::ReadOnly));
    const QString route = QStringLiteral("/media/song.") + kind;
    m_server->setRoute(route, Response::bytes(sourceFile.readAll(),
                                              kind == QLatin1String("m4a")    ? "audio/mp4"
                                              : kind == QLatin1String("webm") ? "audio/webm"
                                                                              : "audio/ogg"));

    // Every ffmpeg run, yt-dlp's and the converter's, goes through a logging wrapper.
    const QString realFfmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // Looked up before the search path is changed below; afterwards the search would find the
    // wrapper, which would then start itself over and over.
    QVERIFY(!realFfmpeg.isEmpty());
    const QString wrapped = m_output + QStringLiteral("-bin");
    QVERIFY(QDir().mkpath(wrapped));
    const QString calls = wrapped + QStringLiteral("/calls");
    {
        // The wrapper joins its arguments with the byte 0x1f, which leaves spaces in paths and
        // titles intact, and adds them as one line to the log. It then becomes the real ffmpeg
        // through exec, so signals and the exit code pass straight through. The block closes the
        // script before a job can run it.
        QFile script(wrapped + QStringLiteral("/ffmpeg"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // One write a run, so runs side by side do not mix their lines.
        script.write("#!/bin/sh\nline=$(printf '%s\037' \"$@\")\nprintf '%s\\n' \"$line\" >> '" +
                     QFile::encodeName(calls) + "'\nexec '" + QFile::encodeName(realFfmpeg) +
                     "' \"$@\"\n");
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The wrapper's folder goes in front, so a search for ffmpeg meets it first, while the real
    // yt-dlp is still found in the folders behind it.
    qputenv("PATH", QFile::encodeName(wrapped) + ':' + m_savedPath);

    const QStringList formats{QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("aac"),
                              QStringLiteral("m4a"), QStringLiteral("wav")};
    std::vector<std::unique_ptr<ProcessRunner>> jobs;
    // Runs parallel to `formats` and `jobs`: the same index means the same track in all three.
    QStringList folders;
    int finished = 0;
    for (const QString &format : formats) {
        jobs.push_back(std::make_unique<ProcessRunner>());
        connect(jobs.back().get(), &ProcessRunner::finished, this, [&finished] { ++finished; });
        TrackMetadata metadata;
        metadata.title = QStringLiteral("Once ") + format;
        metadata.artist = QStringLiteral("Ivy");
        metadata.album = QStringLiteral("Singles");
        if (cover)
            metadata.coverUrl = m_server->url(QStringLiteral("/cover.jpg")).toString();
        jobs.back()->start(m_server->url(route).toString(), m_output, format, QStringLiteral("0"),
                           metadata);
        // The working folder is how a logged ffmpeg run is matched to its track, since the five
        // jobs run side by side and their lines come in any order.
        folders << jobs.back()->workingFolder();
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished, int(formats.size()), 180000); // real yt-dlp, under load

    QList<QStringList> runs;
    QFile log(calls);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The file ends in a line end, so the split leaves an empty last piece, which is skipped.
    for (const QByteArray &line : log.readAll().split('\n'))
        if (!line.isEmpty())
            runs << QString::fromUtf8(line).split(QChar(0x1f), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const QString &format = formats.at(i);
        QCOMPARE(jobs.at(i)->outcome(), ProcessRunner::Outcome::Converted);
        // Exactly one encode read or wrote this track's files.
        int encodes = 0;
        // A run belongs to this track if its arguments mention the track's folder. The slash after
        // the folder keeps one folder's name from matching as the beginning of a longer one.
        for (const QStringList &run : std::as_const(runs))
            if (encodesAudio(run) &&
                run.join(QChar(0x1f)).contains(folders.at(i) + QLatin1Char('/')))
                ++encodes;
        // Two encodes would mean that yt-dlp converted before the converter did, and none that the
        // stream was merely copied.
        QVERIFY2(encodes == 1,
                 qPrintable(QStringLiteral("%1: %2 encodes").arg(format).arg(encodes)));

        // arg() replaces both places with the same text, so "mp3" gives "Once mp3.mp3".
        const QString path = QDir(m_output).filePath(QStringLiteral("Once %1.%1").arg(format));
        const MediaProbe probe(path);
        QVERIFY2(probe.isValid(), qPrintable(path));
        const QJsonObject audio = probe.audioStream();
        // m4a and aac hold the same codec and differ in the container, which is checked next.
        const QString codec = format == QLatin1String("mp3")    ? QStringLiteral("mp3")
                              : format == QLatin1String("flac") ? QStringLiteral("flac")
                              : format == QLatin1String("wav")  ? QStringLiteral("pcm_s16le")
                                                                : QStringLiteral("aac");
        QCOMPARE(audio.value(QStringLiteral("codec_name")).toString(), codec);
        const QString container = probe.json()
                                      .value(QStringLiteral("format"))
                                      .toObject()
                                      .value(QStringLiteral("format_name"))
                                      .toString();
        // ffprobe names a family of formats for an MP4 file, separated by commas, so the check is
        // for a part of the text and not for equality.
        QVERIFY2(
            container.contains(format == QLatin1String("m4a") ? QStringLiteral("mp4") : format),
            qPrintable(container));
        // ffprobe reports the sample rate as text and the channels as a number, hence the
        // different conversions. Opus decodes at 48 kHz, so in the webm row the converter has to
        // change the rate to get here.
        QCOMPARE(audio.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
        QCOMPARE(audio.value(QStringLiteral("channels")).toInt(), 2);
        QVERIFY(probe.durationSeconds() > 2.5);
        QCOMPARE(probe.tag(QStringLiteral("title")), QStringLiteral("Once ") + format);
        QCOMPARE(probe.tag(QStringLiteral("artist")), QStringLiteral("Ivy"));
        QCOMPARE(probe.tag(QStringLiteral("album")), QStringLiteral("Singles"));
        // The job sets no genre, so an empty tag shows that "Their Genre" did not come along from
        // the source.
        QCOMPARE(probe.tag(QStringLiteral("genre")), QString());

        // Our cover where the format holds one, and never the source's own picture.
        QList<int> pictureWidths;
        // ffprobe lists an embedded picture as a video stream. Gathering every width, and not just
        // the first, also catches a file that carries the source's picture next to the cover.
        for (const QJsonValue &value : probe.json().value(QStringLiteral("streams")).toArray()) {
            const QJsonObject stream = value.toObject();
            if (stream.value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
                pictureWidths << stream.value(QStringLiteral("width")).toInt();
        }
        // The aac and wav results are expected without a picture even when the track has a cover.
        // For mp3 with a cover the list must be exactly {64}; in a row without a cover it must be
        // empty for each format.
        const bool holdsCover = format == QLatin1String("mp3") || format == QLatin1String("flac") ||
                                format == QLatin1String("m4a");
        QCOMPARE(pictureWidths, cover && holdsCover ? QList<int>{64} : QList<int>());
    }
    QStringList files = QDir(m_output).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, QStringList({"Once aac.aac", "Once flac.flac", "Once m4a.m4a", "Once mp3.mp3",
                                 "Once wav.wav"}));
}

void ProcessRunnerTest::realYtDlpReleasedWhileConverting()
{
#ifdef Q_OS_WIN
    QSKIP("the real yt-dlp here is Debian's Python program, which Windows programs cannot start");
#endif
    // Long enough that the conversion is still running when the job goes.
    const QString longTone = m_scratch.filePath(QStringLiteral("long.m4a"));
    // 1200 seconds of sound, put together from 120 copies of a ten-second piece.
    QVERIFY(makeLongTone(longTone, 1200));
    QFile file(longTone);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_server->setRoute(QStringLiteral("/media/long.m4a"),
                       Response::bytes(file.readAll(), "audio/mp4"));

    // The target differs from the source's codec, so the converter has to decode and encode the
    // whole length and cannot finish by copying.
    auto *job = startJob(m_server->url(QStringLiteral("/media/long.m4a")).toString(),
                         QStringLiteral("Long"), QStringLiteral("flac"));
    const QString work = job->workingFolder();
    QSignalSpy finished(job, &ProcessRunner::finished);
    // yt-dlp also runs short ffmpeg probes; the converter is the one reading the work folder.
    // Kept once seen, as the wait evaluates its condition more than once.
    QList<qint64> converters;
    const auto converting = [&] {
        if (converters.isEmpty())
            converters = ChildProcesses::descendants(QStringLiteral("ffmpeg"), work);
        // An early end of the job stops the wait as well, so the next check can report the job's
        // own message at once in place of a timeout.
        return !finished.isEmpty() || !converters.isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(converting(), 90000); // slow under load and sanitizers
    // value() and not at(), because the message may be put together while the list is still empty.
    QVERIFY2(finished.isEmpty(), qPrintable(finished.value(0).value(1).toString()));
    // Taken before the delete, since afterwards there is no tree to search. It may be empty if
    // yt-dlp has already ended, in which case the converter alone is followed.
    const QList<qint64> tools = ChildProcesses::descendants(QStringLiteral("yt-dlp"));
    delete job;
    // Each process is waited for by itself, and its number is the message, so a failure tells
    // which one stayed behind.
    for (qint64 pid : converters + tools)
        QTRY_VERIFY2_WITH_TIMEOUT(!ChildProcesses::isAlive(pid), qPrintable(QString::number(pid)),
                                  30000);
    QVERIFY(!QFileInfo::exists(work));
    QCOMPARE(QDir(m_output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// The class with Q_OBJECT is declared in a .cpp file, so the code that moc generates for it has to
// be included after it, as the next line does.
SONORIFT_TEST_GUILESS_MAIN(ProcessRunnerTest)
#include "tst_processrunner.moc"
