#include "catalog/trackinfo.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>

class TrackInfoTest : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void carried(const TrackInfo &track);

private Q_SLOTS:
    void formatDuration_data();
    void formatDuration();
    void travelsThroughQueuedConnection();
};

// Parts of a second are cut off, not rounded: 59999 ms gives 0:59. Minutes run on past 59, so 3723
// s is 62 * 60 + 3 and gives 62:03.
void TrackInfoTest::formatDuration_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("245 s") << qint64(245000) << "4:05";
    QTest::newRow("just under a minute") << qint64(59999) << "0:59";
    QTest::newRow("one minute") << qint64(60000) << "1:00";
    QTest::newRow("zero") << qint64(0) << "0:00";
    QTest::newRow("no hour part") << qint64((62 * 60 + 3) * 1000) << "62:03";
}

void TrackInfoTest::formatDuration()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(TrackInfo::formatDuration(milliseconds), text);
}

void TrackInfoTest::travelsThroughQueuedConnection()
{
    TrackInfo::registerMetaType();
    QCOMPARE(QMetaType::fromName("TrackInfo"), QMetaType::fromType<TrackInfo>());

    QThread thread;
    QObject receiver;
    // A queued slot runs in the thread its receiver lives in, so the record has to be copied into
    // an event to get there.
    receiver.moveToThread(&thread);
    TrackInfo received;
    // Set after the record is stored and polled from the main thread, so seeing true means that
    // the copy is complete.
    std::atomic<bool> arrived = false;
    connect(
        this, &TrackInfoTest::carried, &receiver,
        [&](const TrackInfo &track) {
            received = track;
            arrived = true;
        },
        Qt::QueuedConnection);
    thread.start();

    TrackInfo track{QStringLiteral("Song"),    QStringLiteral("Artist"), QStringLiteral("cover"),
                    QStringLiteral("preview"), QStringLiteral("Album"),  QStringLiteral("3:30")};
    Q_EMIT carried(track);
    QTRY_VERIFY_WITH_TIMEOUT(arrived.load(), 30000);
    // The thread must have ended before its QThread object is destroyed, which would otherwise
    // abort the program.
    thread.quit();
    thread.wait();
    QCOMPARE(received.title, QStringLiteral("Song"));
    QCOMPARE(received.album, QStringLiteral("Album"));
    QCOMPARE(received.duration, QStringLiteral("3:30"));
}

SONORIFT_TEST_GUILESS_MAIN(TrackInfoTest)
#include "tst_trackinfo.moc"
