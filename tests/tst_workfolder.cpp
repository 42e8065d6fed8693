#include "pipeline/workfolder.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// What a folder in the output folder is and who holds it.
enum class Leftover
{
    HeldHere,        // a job of this process
    HeldElsewhere,   // a job of another running instance
    HeldByKilled,    // the lock of an instance that was killed
    HeldOnOtherHost, // the lock of an instance on another computer (a shared folder)
    Unlocked,        // ".sonorift-…" as older versions made it
    OtherName,       // the user's own folder
    LinkToOutside,   // ".sonorift-link" leading to a folder elsewhere
    UnlockedWriting  // unlocked and old, but a download is still writing into it
};

const char kPartFile[] = "Track.webm.part";

// Sets a file's or folder's (not a link target's) times to `when`.
bool setTime(const QString &path, const QDateTime &when)
{
#ifdef Q_OS_WIN
    const HANDLE handle = CreateFileW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
        FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // 100 ns steps since 1601.
    const quint64 ticks = quint64(when.toMSecsSinceEpoch() + 11644473600000LL) * 10000;
    FILETIME time;
    time.dwLowDateTime = DWORD(ticks);
    time.dwHighDateTime = DWORD(ticks >> 32);
    const bool set = SetFileTime(handle, nullptr, &time, &time);
    CloseHandle(handle);
    return set;
#else
    timespec times[2] = {};
    times[0].tv_sec = times[1].tv_sec = time_t(when.toSecsSinceEpoch());
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
#endif
}

// Makes the folder and everything directly in it look untouched for two hours.
bool age(const QString &folder)
{
    const QDateTime then = QDateTime::currentDateTime().addSecs(-2 * 3600);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!setTime(entry.filePath(), then))
            return false;
    }
    return setTime(folder, then);
}

bool writeFile(const QString &path, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write("half a download") > 0;
}

// Makes a lock file name another computer, whose processes this one cannot see.
bool moveLockToOtherHost(const QString &folder)
{
    QFile lock(QDir(folder).filePath(QStringLiteral(".sonorift.lock")));
    if (!lock.open(QIODevice::ReadWrite))
        return false;
    // pid, program, host name, then (newer Qt) machine and boot ids.
    QList<QByteArray> lines = lock.readAll().split('\n');
    if (lines.size() < 3)
        return false;
    lines[2] = "another-computer";
    if (lines.size() > 4)
        lines[3] = "0123456789abcdef0123456789abcdef";
    const QByteArray content = lines.join('\n');
    return lock.seek(0) && lock.resize(0) && lock.write(content) == content.size();
}

// An instance of the program, in its own process, holding a work folder in `outputDir`.
bool startInstance(QProcess &instance, const QString &outputDir, QString &folder)
{
    instance.start(QStringLiteral(SONORIFT_APP_STANDIN), {QStringLiteral("workfolder"), outputDir});
    if (!instance.waitForStarted(60000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!instance.canReadLine() && instance.state() == QProcess::Running &&
           waited.elapsed() < 60000)
        instance.waitForReadyRead(1000);
    folder = QString::fromUtf8(instance.readLine().trimmed());
    return !folder.isEmpty();
}

} // namespace

Q_DECLARE_METATYPE(Leftover)

// Which leftover folders a start clears from an output folder: those of dead instances,
// never one a living instance works in, nor anything a link leads to.
class WorkFolderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removeAbandoned_data();
    void removeAbandoned();
    void folderLivesAsLongAsItsObject();
    void invalidWhereNoFolderCanBeMade();
};

void WorkFolderTest::removeAbandoned_data()
{
    QTest::addColumn<Leftover>("leftover");
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("removed");
    // A lock decides, however old: a batch holds its folder for hours.
    QTest::newRow("held by this process") << Leftover::HeldHere << true << false;
    QTest::newRow("held by another running instance") << Leftover::HeldElsewhere << true << false;
    QTest::newRow("lock of a killed instance") << Leftover::HeldByKilled << false << true;
    QTest::newRow("lock taken on another computer") << Leftover::HeldOnOtherHost << true << false;
    QTest::newRow("no lock, old") << Leftover::Unlocked << true << true;
    QTest::newRow("no lock, fresh") << Leftover::Unlocked << false << false;
    QTest::newRow("no lock, old, a file written now") << Leftover::UnlockedWriting << true << false;
    QTest::newRow("not a work folder") << Leftover::OtherName << true << false;
#ifndef Q_OS_WIN
    // Windows makes no symbolic link without rights a user rarely has.
    QTest::newRow("link to a folder elsewhere") << Leftover::LinkToOutside << true << false;
#endif
}

void WorkFolderTest::removeAbandoned()
{
    QFETCH(Leftover, leftover);
    QFETCH(bool, old);
    QFETCH(bool, removed);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString output = root.filePath(QStringLiteral("Music"));
    QVERIFY(QDir().mkpath(output));

    std::unique_ptr<WorkFolder> held;
    QProcess instance;
    const auto endInstance = qScopeGuard([&] {
        instance.kill();
        instance.waitForFinished(60000);
    });
    QString folder;
    switch (leftover) {
    case Leftover::HeldHere:
        held = WorkFolder::create(output);
        QVERIFY(held->isValid());
        folder = held->path();
        break;
    case Leftover::HeldElsewhere:
    case Leftover::HeldByKilled:
    case Leftover::HeldOnOtherHost:
        QVERIFY(startInstance(instance, output, folder));
        if (leftover != Leftover::HeldElsewhere) {
            instance.kill();
            QVERIFY(instance.waitForFinished(60000));
        }
        if (leftover == Leftover::HeldOnOtherHost)
            QVERIFY(moveLockToOtherHost(folder));
        break;
    case Leftover::Unlocked:
    case Leftover::UnlockedWriting:
        folder = QDir(output).filePath(QStringLiteral(".sonorift-Ab12Cd"));
        break;
    case Leftover::OtherName:
        folder = QDir(output).filePath(QStringLiteral("sonorift-Ab12Cd"));
        break;
    case Leftover::LinkToOutside: {
        const QString outside = root.filePath(QStringLiteral("Elsewhere"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(writeFile(QDir(outside).filePath(QString::fromLatin1(kPartFile))));
        QVERIFY(age(outside));
        folder = QDir(output).filePath(QStringLiteral(".sonorift-link"));
        QVERIFY(QFile::link(outside, folder));
        break;
    }
    }
    QVERIFY(QDir().mkpath(folder));
    const QString part = QDir(folder).filePath(QString::fromLatin1(kPartFile));
    if (!QFileInfo::exists(part))
        QVERIFY(writeFile(part));
    if (old)
        QVERIFY(age(folder));
    // Appending touches the file's time, not the folder's.
    if (leftover == Leftover::UnlockedWriting)
        QVERIFY(writeFile(part, QIODevice::Append));

    QCOMPARE(WorkFolder::removeAbandoned(output), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(folder), !removed);
    // A kept folder keeps what is in it; through the link, that is the outside folder.
    if (!removed)
        QVERIFY(QFileInfo::exists(part));
    if (held) {
        QVERIFY(held->isValid());
        held.reset();
        QVERIFY(!QFileInfo::exists(folder));
    }
}

void WorkFolderTest::folderLivesAsLongAsItsObject()
{
    QTemporaryDir output;
    QVERIFY(output.isValid());
    std::unique_ptr<WorkFolder> folder = WorkFolder::create(output.path());
    QVERIFY(folder->isValid());
    const QString path = folder->path();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(output.path()).absoluteFilePath());
    QVERIFY2(QFileInfo(path).fileName().startsWith(QLatin1String(".sonorift-")), qPrintable(path));
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(writeFile(QDir(path).filePath(QString::fromLatin1(kPartFile))));
    folder.reset();
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(output.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void WorkFolderTest::invalidWhereNoFolderCanBeMade()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const std::unique_ptr<WorkFolder> folder =
        WorkFolder::create(root.filePath(QStringLiteral("gone/Music")));
    QVERIFY(!folder->isValid());
}

SONORIFT_TEST_GUILESS_MAIN(WorkFolderTest)
#include "tst_workfolder.moc"
