// The download queue without a window: the limit, the order, typed outcomes, a batch in
// which every start fails, and a new batch replacing a running one.
#include "pipeline/downloadqueue.h"
#include "pipeline/workfolder.h"
#include "tests/support/childprocesses.h"
#include "tests/support/standintools.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Outcome = ProcessRunner::Outcome;

namespace {

// Gives each track the same artist and sets nothing else, so the title alone tells one track from
// another in the checks below.
QList<TrackInfo> tracks(const QStringList &titles)
{
    QList<TrackInfo> list;
    for (const QString &title : titles) {
        TrackInfo track;
        track.title = title;
        track.artist = QStringLiteral("Ivy");
        list.append(track);
    }
    return list;
}

// Counts from 1 without padding: numbered(2, "New ") gives "New 1" and "New 2".
QStringList numbered(int count, const QString &prefix = QStringLiteral("Track "))
{
    QStringList titles;
    for (int i = 1; i <= count; ++i)
        titles << prefix + QString::number(i);
    return titles;
}

} // namespace

class DownloadQueueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void limitAndOrder_data();
    void limitAndOrder();
    void outcomes_data();
    void outcomes();
    void everyStartFailingRunsThroughWithoutNesting();
    void newBatchEndsTheRunningOne();
    void batchStartClearsWhatACrashLeft();

private:
    // Restarts after 10, 20, 40 ms instead of 1, 2, 4 s.
    static constexpr ProcessRunner::Timing kShortRetries{10};

    QTemporaryDir m_scratch;
    QString m_audio;
    QString m_output;
};

void DownloadQueueTest::initTestCase()
{
    m_audio = m_scratch.filePath(QStringLiteral("tone.mp3"));
    QVERIFY(StandInTools::makeAudio(m_audio, 0.5));
    QVERIFY(StandInTools::installYtDlp());
    QVERIFY(StandInTools::installFfmpeg());
    qputenv("STANDIN_AUDIO", m_audio.toUtf8());
}

void DownloadQueueTest::init()
{
    static int run = 0;
    m_output = m_scratch.filePath(QStringLiteral("out%1").arg(++run));
    qputenv("STANDIN_DELAY", "0.1");
    qunsetenv("STANDIN_MODE");
    qunsetenv("STANDIN_GATE");
}

void DownloadQueueTest::cleanup()
{
    // Later tests count child processes, so one still running from this test would falsify their
    // numbers. The macro keeps the event loop going while it polls.
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcesses::descendants().isEmpty(), 30000);
}

void DownloadQueueTest::defaults()
{
    DownloadQueue queue;
    QCOMPARE(queue.limit(), 3);
    // Zero is raised to 1; a limit of zero would let no track start.
    queue.setLimit(0);
    QCOMPARE(queue.limit(), 1);
    TrackInfo track;
    track.title = QStringLiteral("Solo");
    // With an empty artist the separator stays, which explains the space straight after the colon.
    QCOMPARE(DownloadQueue::queryFor(track), QStringLiteral("ytsearch1: - Solo"));
    // The slash, the colon and the question mark each become an underscore, while the space is
    // kept.
    track.title = QStringLiteral("a/b: c?");
    QCOMPARE(DownloadQueue::fallbackPath(QStringLiteral("/m"), track, QStringLiteral("mp3")),
             QStringLiteral("/m/a_b_ c_.mp3"));
}

void DownloadQueueTest::limitAndOrder_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("limit 3") << 3;
    QTest::newRow("limit 1") << 1;
}

void DownloadQueueTest::limitAndOrder()
{
    QFETCH(int, limit);
    DownloadQueue queue(kShortRetries, TranscodeWorker::Limits());
    queue.setLimit(limit);
    queue.setFolderSource([this] { return m_output; });
    QList<int> started;
    int most = 0;
    connect(&queue, &DownloadQueue::trackStarted, this, [&](int index) {
        started << index;
        most = qMax(most, queue.activeCount());
    });
    QSignalSpy finished(&queue, &DownloadQueue::trackFinished);
    QSignalSpy ended(&queue, &DownloadQueue::batchFinished);
    queue.start(tracks(numbered(7)), QStringLiteral("mp3"), QStringLiteral("0"));
    QCOMPARE(queue.activeCount(), limit);
    QCOMPARE(queue.waitingCount(), 7 - limit);
    QCOMPARE(started.size(), limit);
    QVERIFY(ended.wait(120000));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(started, QList<int>({0, 1, 2, 3, 4, 5, 6}));
    QCOMPARE(most, limit);
    QCOMPARE(finished.size(), 7);
    const auto summary = ended.first().first().value<DownloadQueue::Summary>();
    QCOMPARE(summary.total, 7);
    QCOMPARE(summary.converted, 7);
    QCOMPARE(summary.failed, 0);
    QCOMPARE(QDir(m_output).entryList(QDir::Files).size(), 7);
    QVERIFY(!queue.isRunning());
}

void DownloadQueueTest::outcomes_data()
{
    // The outcome travels as an int and is cast back in outcomes(). An empty reason means the text
    // is not compared.
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::newRow("converted") << QByteArray("audio") << "Solo" << int(Outcome::Converted)
                               << "Download Finished";
    QTest::newRow("no file") << QByteArray("audio") << "Silent Night" << int(Outcome::FileNotFound)
                             << "Downloaded file not found";
    QTest::newRow("tool fails") << QByteArray("fail") << "Solo" << int(Outcome::DownloadFailed)
                                << "Download failed";
    QTest::newRow("folder through a file")
        << QByteArray("audio") << "Solo" << int(Outcome::FolderNotWritable) << "";
}

void DownloadQueueTest::outcomes()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, title);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    qputenv("STANDIN_MODE", mode);
    QString folder = m_output;
    if (outcome == int(Outcome::FolderNotWritable)) {
        QFile blocker(m_scratch.filePath(QStringLiteral("a file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        folder = blocker.fileName() + QStringLiteral("/music");
    }
    DownloadQueue queue(kShortRetries, TranscodeWorker::Limits());
    queue.setFolderSource([folder] { return folder; });
    QSignalSpy finished(&queue, &DownloadQueue::trackFinished);
    QSignalSpy ended(&queue, &DownloadQueue::batchFinished);
    queue.start(tracks({title}), QStringLiteral("mp3"), QStringLiteral("0"));
    QVERIFY(!ended.isEmpty() || ended.wait(120000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(1).value<Outcome>(), Outcome(outcome));
    QCOMPARE(queue.outcome(0), Outcome(outcome));
    if (!reason.isEmpty())
        QCOMPARE(finished.first().at(2).toString(), reason);
    const bool success = ProcessRunner::succeeded(Outcome(outcome));
    QCOMPARE(finished.first().at(3).toString().isEmpty(), !success);
    const auto summary = ended.first().first().value<DownloadQueue::Summary>();
    QCOMPARE(summary.converted, success ? 1 : 0);
    QCOMPARE(summary.failed, success ? 0 : 1);
}

void DownloadQueueTest::everyStartFailingRunsThroughWithoutNesting()
{
    // Each start fails inside start() itself; nested, so many would overflow the stack.
    QFile blocker(m_scratch.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    const QString folder = blocker.fileName() + QStringLiteral("/music");
    DownloadQueue queue(kShortRetries, TranscodeWorker::Limits());
    queue.setLimit(10);
    queue.setFolderSource([folder] { return folder; });
    int failed = 0;
    connect(&queue, &DownloadQueue::trackFinished, this,
            [&](int, Outcome outcome) { failed += outcome == Outcome::FolderNotWritable; });
    QSignalSpy ended(&queue, &DownloadQueue::batchFinished);
    const int count = 20000;
    queue.start(tracks(numbered(count)), QStringLiteral("mp3"), QStringLiteral("0"));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(failed, count);
    QCOMPARE(ended.first().first().value<DownloadQueue::Summary>().failed, count);
    QVERIFY(!queue.isRunning());
}

void DownloadQueueTest::newBatchEndsTheRunningOne()
{
    // The first batch's tracks wait at a gate that never opens.
    qputenv("STANDIN_GATE", m_scratch.filePath(QStringLiteral("never")).toUtf8());
    DownloadQueue queue(kShortRetries, TranscodeWorker::Limits());
    queue.setFolderSource([this] { return m_output; });
    QList<QString> finishedTitles;
    connect(&queue, &DownloadQueue::trackFinished, this,
            [&](int index) { finishedTitles << queue.track(index).title; });
    QSignalSpy ended(&queue, &DownloadQueue::batchFinished);
    queue.start(tracks(numbered(5, QStringLiteral("Old "))), QStringLiteral("mp3"),
                QStringLiteral("0"));
    QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::descendants("yt-dlp").size(), 3, 30000);

    qunsetenv("STANDIN_GATE");
    queue.start(tracks(numbered(2, QStringLiteral("New "))), QStringLiteral("mp3"),
                QStringLiteral("0"));
    QVERIFY(ended.wait(120000));
    // Nothing of the old batch was reported, or counted against the new one.
    finishedTitles.sort();
    QCOMPARE(finishedTitles, QList<QString>({"New 1", "New 2"}));
    const auto summary = ended.first().first().value<DownloadQueue::Summary>();
    QCOMPARE(summary.total, 2);
    QCOMPARE(summary.converted, 2);
    QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::descendants("yt-dlp").size(), 0, 30000);
    QCOMPARE(QDir(m_output).entryList(QDir::Files), QStringList({"New 1.mp3", "New 2.mp3"}));

    // Cancelling reports nothing either.
    qputenv("STANDIN_GATE", m_scratch.filePath(QStringLiteral("never")).toUtf8());
    queue.start(tracks({QStringLiteral("Late")}), QStringLiteral("mp3"), QStringLiteral("0"));
    QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::descendants("yt-dlp").size(), 1, 30000);
    queue.cancelAll();
    QVERIFY(!queue.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::descendants("yt-dlp").size(), 0, 30000);
    QTest::qWait(100);
    QCOMPARE(finishedTitles.size(), 2);
    QCOMPARE(ended.size(), 1);
}

void DownloadQueueTest::batchStartClearsWhatACrashLeft()
{
    QVERIFY(QDir().mkpath(m_output));
    // An instance that holds a work folder here and is killed, as a crash would end it.
    QProcess crashed;
    crashed.start(QStringLiteral(SONORIFT_APP_STANDIN), {QStringLiteral("workfolder"), m_output});
    QVERIFY(crashed.waitForStarted(60000));
    QTRY_VERIFY_WITH_TIMEOUT(crashed.canReadLine(), 60000);
    const QString left = QString::fromUtf8(crashed.readLine().trimmed());
    QVERIFY(QFile::copy(m_audio, QDir(left).filePath(QStringLiteral("half.webm.part"))));
    crashed.kill();
    QVERIFY(crashed.waitForFinished(60000));
    // One a running instance (this one) still uses.
    const std::unique_ptr<WorkFolder> inUse = WorkFolder::create(m_output);
    QVERIFY(inUse->isValid());

    DownloadQueue queue(kShortRetries, TranscodeWorker::Limits());
    queue.setFolderSource([this] { return m_output; });
    QSignalSpy ended(&queue, &DownloadQueue::batchFinished);
    queue.start(tracks({QStringLiteral("Solo")}), QStringLiteral("mp3"), QStringLiteral("0"));
    QVERIFY(!QFileInfo::exists(left));
    QVERIFY(QFileInfo(inUse->path()).isDir());
    QVERIFY(ended.wait(120000));
    QVERIFY(QFileInfo::exists(QDir(m_output).filePath(QStringLiteral("Solo.mp3"))));
}

SONORIFT_TEST_GUILESS_MAIN(DownloadQueueTest)
#include "tst_downloadqueue.moc"
