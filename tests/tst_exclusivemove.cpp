#include "platform/exclusivemove.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using Result = ExclusiveMove::Result;

// Lets QVariant carry the result, which addColumn() and QFETCH need. It has to stand at global
// scope, ahead of the first use as a column type.
Q_DECLARE_METATYPE(ExclusiveMove::Result)

namespace {

// Succeeds only if the file opens and takes the full content. Opening follows links, so it must be
// given a path where no link is planted.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// The bytes of a regular file, never of what a link points to; empty otherwise.
QByteArray bytesOf(const QString &path)
{
    // Opening a link would read the file it points to, so a target replaced by a link could pass
    // for a moved file.
    if (QFileInfo(path).isSymLink())
        return {};
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one, which is why the tests compare
    // against content that is not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of a folder as they stand: regular files by content, links by where they
// point, folders by name.
QMap<QString, QString> snapshot(const QString &folder)
{
    // Sorted by name, so two snapshots compare equal whatever order the folder is listed in.
    QMap<QString, QString> entries;
    // Without System, Qt leaves out links that point nowhere, and the dangling ones would be
    // missing from the snapshot. Hidden makes a leftover temporary file with a leading dot show up
    // as well.
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos) {
        QString what;
        // Must come before the folder check, because isDir() follows a link and would report a
        // link to a folder as a folder.
        if (info.isSymLink())
            what = QStringLiteral("link to ") + info.symLinkTarget();
        else if (info.isDir())
            what = QStringLiteral("folder");
        else
            what = QStringLiteral("file ") + QString::fromLatin1(bytesOf(info.filePath()).toHex());
        entries.insert(info.fileName(), what);
    }
    return entries;
}

// A folder on another file system than the scratch folder, or empty.
QString otherFileSystem(const QString &scratch)
{
#ifdef Q_OS_WIN
    // Wine's Z: is the host's root; a tmpfs there is another device than the prefix.
    Q_UNUSED(scratch);
    const QString shm = QStringLiteral("Z:/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QString();
#else
    const QString shm = QStringLiteral("/dev/shm");
    struct stat here = {};
    struct stat there = {};
    // Different device numbers mean that a plain rename cannot carry a file from one place to the
    // other. If either path cannot be examined, the devices match or the folder cannot be written,
    // the answer is empty and the row is skipped.
    if (::stat(QFile::encodeName(scratch).constData(), &here) != 0 ||
        ::stat(shm.toLocal8Bit().constData(), &there) != 0 || here.st_dev == there.st_dev ||
        !QFileInfo(shm).isWritable())
        return {};
    return shm;
#endif
}

} // namespace

class ExclusiveMoveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void move_data();
    void move();
    void toFreeName_data();
    void toFreeName();
    void everyNameTaken();
    void simultaneousMovesGetNamesOfTheirOwn();

private:
    // Puts what `kind` says at `path`: "file", "folder", "dangling link" or "outside link".
    void plant(const QString &kind, const QString &path);
    // Whether a row needs symbolic links where QFile::link makes none.
    static bool lacksLinks(const QStringList &kinds);

    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<QTemporaryDir> m_elsewhere; // on another file system, when there is one
    QString m_folder;
    QString m_outside;
};

void ExclusiveMoveTest::init()
{
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
    m_folder = m_scratch->filePath(QStringLiteral("out"));
    m_outside = m_scratch->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(QDir().mkpath(m_outside));
    m_elsewhere.reset();
}

void ExclusiveMoveTest::plant(const QString &kind, const QString &path)
{
    if (kind == QLatin1String("file")) {
        QVERIFY(writeFile(path, "someone else's track"));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
#ifndef Q_OS_WIN
        const QString pointee = QDir(m_outside).filePath(kind == QLatin1String("outside link")
                                                             ? QStringLiteral("precious.mp3")
                                                             : QStringLiteral("planted.mp3"));
        if (kind == QLatin1String("outside link"))
            QVERIFY(writeFile(pointee, "a file outside the folder"));
        QVERIFY(QFile::link(pointee, path));
        QVERIFY(QFileInfo(path).isSymLink());
#endif
    }
}

// Looks for "link" anywhere in the text, so it takes bare kinds such as "outside link" as well as
// entries with a name, such as "dangling link:Song.mp3".
bool ExclusiveMoveTest::lacksLinks(const QStringList &kinds)
{
#ifdef Q_OS_WIN
    for (const QString &kind : kinds) {
        if (kind.contains(QLatin1String("link")))
            return true;
    }
#else
    Q_UNUSED(kinds);
#endif
    return false;
}

void ExclusiveMoveTest::move_data()
{
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::addColumn<QString>("atTarget"); // what is already there; empty: nothing
    QTest::addColumn<Result>("expected");

    // Five rows for each of the two cases, since a move within one file system and one between two
    // can take different routes but must give the same results.
    for (const bool across : {false, true}) {
        const char *where = across ? "another file system, " : "";
        // Puts the prefix before the name, as in "another file system, a folder", to keep row
        // names distinct.
        const auto row = [where](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", where, name);
        };
        row("free name") << across << "" << Result::Moved;
        row("a file") << across << "file" << Result::NameTaken;
        row("a folder") << across << "folder" << Result::NameTaken;
        row("a dangling link") << across << "dangling link" << Result::NameTaken;
        row("a link to a file outside") << across << "outside link" << Result::NameTaken;
    }
    // This value is not a kind that plant() knows; move() turns it into a target below a folder
    // that does not exist.
    QTest::newRow("no such folder") << false << "missing folder" << Result::Failed;
}

void ExclusiveMoveTest::move()
{
    QFETCH(bool, acrossFileSystems);
    QFETCH(QString, atTarget);
    QFETCH(Result, expected);
    if (lacksLinks({atTarget}))
        QSKIP("QFile::link makes shortcuts on Windows, not symbolic links");

    QString sourceFolder = m_scratch->filePath(QStringLiteral("work"));
    if (acrossFileSystems) {
        const QString other = otherFileSystem(m_scratch->path());
        if (other.isEmpty())
            QSKIP("no second file system to move from");
        m_elsewhere = std::make_unique<QTemporaryDir>(other + QStringLiteral("/sonorift-XXXXXX"));
        QVERIFY(m_elsewhere->isValid());
        sourceFolder = m_elsewhere->path();
    }
    QVERIFY(QDir().mkpath(sourceFolder));
    const QString source = QDir(sourceFolder).filePath(QStringLiteral("Song_temp.mp3"));
    const QByteArray track(300000, 'a'); // more than one read of the copy
    QVERIFY(writeFile(source, track));
#ifndef Q_OS_WIN
    QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther));
#endif
    QString target = QDir(m_folder).filePath(QStringLiteral("Song.mp3"));
    if (atTarget == QLatin1String("missing folder"))
        target = QDir(m_folder).filePath(QStringLiteral("missing/Song.mp3"));
    else if (!atTarget.isEmpty())
        plant(atTarget, target);
    if (QTest::currentTestFailed())
        return;
    const QMap<QString, QString> before = snapshot(m_folder);
    const QMap<QString, QString> outsideBefore = snapshot(m_outside);

    QCOMPARE(ExclusiveMove::move(source, target), expected);

    QCOMPARE(snapshot(m_outside), outsideBefore); // nothing written or removed through a link
    if (expected == Result::Moved) {
        QVERIFY(!QFileInfo::exists(source));
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(bytesOf(target), track);
        QMap<QString, QString> after = snapshot(m_folder);
        after.remove(QStringLiteral("Song.mp3"));
        QCOMPARE(after, before);
#ifndef Q_OS_WIN
        QCOMPARE(QFileInfo(target).permissions() & (QFile::ReadOther | QFile::WriteOther),
                 QFile::ReadOther);
#endif
    } else {
        // Both stay as they were: the source whole where it was, the name's owner untouched.
        QCOMPARE(bytesOf(source), track);
        QCOMPARE(snapshot(m_folder), before);
    }
    QCOMPARE(QDir(sourceFolder).entryList(QDir::Files | QDir::Hidden),
             expected == Result::Moved ? QStringList() : QStringList{"Song_temp.mp3"});
}

void ExclusiveMoveTest::toFreeName_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("planted"); // "<kind>:<name>"
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << "Song.mp3" << QStringList() << "Song.mp3";
    QTest::newRow("taken") << "Song.mp3" << QStringList{"file:Song.mp3"} << "Song (1).mp3";
    QTest::newRow("twice taken") << "Song.mp3" << QStringList{"file:Song.mp3", "file:Song (1).mp3"}
                                 << "Song (2).mp3";
    // The lowest free number is taken, not the one after the highest: with (2) present and (1)
    // free, the result is (1).
    QTest::newRow("a gap is used")
        << "Song.mp3" << QStringList{"file:Song.mp3", "file:Song (2).mp3"} << "Song (1).mp3";
    // The number goes before the last dot; the dot after "Mr" does not count as the start of a
    // suffix.
    QTest::newRow("dotted name") << "Mr. Blue.m4a" << QStringList{"file:Mr. Blue.m4a"}
                                 << "Mr. Blue (1).m4a";
    QTest::newRow("no suffix") << "Song" << QStringList{"file:Song"} << "Song (1)";
    QTest::newRow("a folder") << "Song.mp3" << QStringList{"folder:Song.mp3"} << "Song (1).mp3";
    QTest::newRow("a dangling link")
        << "Song.mp3" << QStringList{"dangling link:Song.mp3"} << "Song (1).mp3";
    // Both kinds of link occupy a name, so Song.mp3 and Song (1).mp3 are passed over and the file
    // lands at (2).
    QTest::newRow("a link to a file outside")
        << "Song.mp3" << QStringList{"outside link:Song.mp3", "dangling link:Song (1).mp3"}
        << "Song (2).mp3";
}

void ExclusiveMoveTest::toFreeName()
{
    QFETCH(QString, first);
    QFETCH(QStringList, planted);
    QFETCH(QString, expected);

    if (lacksLinks(planted))
        QSKIP("QFile::link makes shortcuts on Windows, not symbolic links");
    for (const QString &entry : std::as_const(planted))
        plant(entry.section(QLatin1Char(':'), 0, 0),
              QDir(m_folder).filePath(entry.section(QLatin1Char(':'), 1)));
    if (QTest::currentTestFailed())
        return;
    const QString source = m_scratch->filePath(QStringLiteral("download.mp3"));
    QVERIFY(writeFile(source, "the new track"));
    const QMap<QString, QString> before = snapshot(m_folder);
    const QMap<QString, QString> outsideBefore = snapshot(m_outside);

    QCOMPARE(ExclusiveMove::toFreeName(source, QDir(m_folder).filePath(first)),
             QDir(m_folder).filePath(expected));

    QVERIFY(!QFileInfo::exists(source));
    QCOMPARE(bytesOf(QDir(m_folder).filePath(expected)), QByteArray("the new track"));
    QMap<QString, QString> after = snapshot(m_folder);
    after.remove(expected);
    QCOMPARE(after, before);
    QCOMPARE(snapshot(m_outside), outsideBefore);
}

void ExclusiveMoveTest::everyNameTaken()
{
    QVERIFY(writeFile(QDir(m_folder).filePath(QStringLiteral("Song.mp3")), "0"));
    for (int n = 1; n <= 999; ++n)
        QVERIFY(writeFile(QDir(m_folder).filePath(QStringLiteral("Song (%1).mp3").arg(n)),
                          QByteArray::number(n)));
    const QString source = m_scratch->filePath(QStringLiteral("download.mp3"));
    QVERIFY(writeFile(source, "the new track"));
    QCOMPARE(ExclusiveMove::toFreeName(source, QDir(m_folder).filePath(QStringLiteral("Song.mp3"))),
             QString());
    QCOMPARE(bytesOf(source), QByteArray("the new track"));
    QCOMPARE(bytesOf(QDir(m_folder).filePath(QStringLiteral("Song.mp3"))), QByteArray("0"));
    QCOMPARE(bytesOf(QDir(m_folder).filePath(QStringLiteral("Song (999).mp3"))), QByteArray("999"));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 1000);
}

// Twelve threads move twelve different files to one name at the same moment, a few rounds
// over, so that claims really meet: each file ends whole under a name of its own.
void ExclusiveMoveTest::simultaneousMovesGetNamesOfTheirOwn()
{
    constexpr int kMovers = 12;
    for (int round = 0; round < 20; ++round) {
        const QString roundFolder = QDir(m_folder).filePath(QString::number(round));
        QVERIFY(QDir().mkpath(roundFolder));
        QList<QByteArray> contents;
        QStringList sources;
        for (int i = 0; i < kMovers; ++i) {
            sources << m_scratch->filePath(QStringLiteral("track-%1-%2").arg(round).arg(i));
            contents << QByteArray(1000 + i, char('a' + i));
            QVERIFY(writeFile(sources.last(), contents.last()));
        }
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<QString> placed(kMovers);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < kMovers; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                ++ready;
                while (!go.load())
                    QThread::yieldCurrentThread();
                placed[i] = ExclusiveMove::toFreeName(
                    sources.at(i), QDir(roundFolder).filePath(QStringLiteral("Song.mp3")));
            }));
            threads.back()->start();
        }
        QVERIFY(QTest::qWaitFor([&] { return ready.load() == kMovers; }, 30000));
        go.store(true);
        for (const auto &thread : threads)
            QVERIFY(thread->wait(30000));

        const QStringList names = QDir(roundFolder).entryList(QDir::Files);
        QCOMPARE(names.size(), kMovers);
        QCOMPARE(QSet<QString>(placed.cbegin(), placed.cend()).size(), qsizetype(kMovers));
        for (int i = 0; i < kMovers; ++i) {
            QVERIFY2(!placed[i].isEmpty(), qPrintable(QString::number(i)));
            QCOMPARE(bytesOf(placed[i]), contents.at(i));
        }
    }
}

SONORIFT_TEST_GUILESS_MAIN(ExclusiveMoveTest)
#include "tst_exclusivemove.moc"
