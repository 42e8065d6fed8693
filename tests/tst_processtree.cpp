#include "platform/processtree.h"
#include "tests/support/childprocesses.h"
#include "tests/support/standintools.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <csignal>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

// The process tree as the platform layer ends it, and arguments and names as the child
// receives them, through the platform's own way of starting programs (CreateProcess on
// Windows).
class ProcessTreeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killEndsTheGrandchild_data();
    void killEndsTheGrandchild();
    void nothingStaysBehindTheLeader_data();
    void nothingStaysBehindTheLeader();
#ifndef Q_OS_WIN
    void treeEndsWithKilledProgram();
#endif
    void nonAsciiArgumentsAndFolders_data();
    void nonAsciiArgumentsAndFolders();
};

void ProcessTreeTest::initTestCase()
{
#ifdef Q_OS_LINUX
    // Orphans come to this process instead of init, so descendants() also sees what a
    // child left behind when it ended.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
#endif
}

void ProcessTreeTest::killEndsTheGrandchild_data()
{
    QTest::addColumn<bool>("childEnded");
    QTest::newRow("while the child runs") << false;
    QTest::newRow("after the child ended") << true;
}

void ProcessTreeTest::killEndsTheGrandchild()
{
    QFETCH(bool, childEnded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pidFile = dir.filePath(QStringLiteral("grandchild.pid"));
    QProcess child;
    ProcessTree::prepare(child);
    child.start(StandInTools::program(),
                {childEnded ? QStringLiteral("spawn-exit") : QStringLiteral("spawn"), pidFile});
    QVERIFY2(child.waitForStarted(60000), qPrintable(child.errorString()));
    ProcessTree::adopt(child);

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), 60000);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 grandchild = file.readAll().toLongLong();
    QVERIFY(grandchild > 0);
    QVERIFY(ChildProcesses::isAlive(grandchild));
    if (childEnded) {
        QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 60000);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(ChildProcesses::isAlive(grandchild));
    }

    ProcessTree::kill(child);
    QCOMPARE(child.state(), QProcess::NotRunning);
    // The grandchild goes with its parent, not ten minutes later.
    QTRY_VERIFY_WITH_TIMEOUT(!ChildProcesses::isAlive(grandchild), 30000);
    // Nor does anything that watched over the group stay.
    QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::descendants(), QList<qint64>(), 30000);
}

void ProcessTreeTest::nothingStaysBehindTheLeader_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("a run that ends by itself") << StandInTools::program();
    QTest::newRow("a program that cannot start")
        << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("no-such-tool"));
}

// Without kill(): a finished run, or a start that failed, as a job's retries may leave.
void ProcessTreeTest::nothingStaysBehindTheLeader()
{
    QFETCH(QString, program);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    ProcessTree::prepare(child);
    child.start(program, {QStringLiteral("echo"), dir.filePath(QStringLiteral("words"))});
    if (child.waitForStarted(60000)) {
        ProcessTree::adopt(child);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
    } else {
        QCOMPARE(child.error(), QProcess::FailedToStart);
    }
    QTRY_COMPARE_WITH_TIMEOUT(ChildProcesses::descendants(), QList<qint64>(), 30000);
}

#ifndef Q_OS_WIN
// Sonorift killed outright (a crash, the OOM killer, kill -9) runs no destructor: the
// child and the grandchild it started must end all the same.
void ProcessTreeTest::treeEndsWithKilledProgram()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pidFile = dir.filePath(QStringLiteral("grandchild.pid"));
    QProcess program;
    program.start(
        QStringLiteral(SONORIFT_APP_STANDIN),
        {QStringLiteral("tree"), StandInTools::program(), QStringLiteral("spawn"), pidFile});
    QVERIFY2(program.waitForStarted(60000), qPrintable(program.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 60000);
    const qint64 child = program.readLine().trimmed().toLongLong();
    QVERIFY(child > 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), 60000);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 grandchild = file.readAll().toLongLong();
    QVERIFY(grandchild > 0);
    // Survivors of a failing run would sleep for ten minutes.
    const auto cleanup = qScopeGuard([&] {
        for (const qint64 pid : {child, grandchild}) {
            if (ChildProcesses::isAlive(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
    });
    QVERIFY(ChildProcesses::isAlive(child));
    QVERIFY(ChildProcesses::isAlive(grandchild));

    program.kill(); // SIGKILL
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QTRY_VERIFY_WITH_TIMEOUT(!ChildProcesses::isAlive(child), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!ChildProcesses::isAlive(grandchild), 30000);
}
#endif

void ProcessTreeTest::nonAsciiArgumentsAndFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("CJK") << QStringLiteral("音乐 下载")
                         << QStringList{"周杰倫 - 晴天", "夜に駆ける"};
    QTest::newRow("emoji") << QStringLiteral("🎵 Music") << QStringList{"🎧 Night Drive 🌙"};
    QTest::newRow("quotes and spaces")
        << QStringLiteral("a 'b' c") << QStringList{"say \"hi\"", " lead", "trail\\", ""};
}

void ProcessTreeTest::nonAsciiArgumentsAndFolders()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, words);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(folder));
    // The program itself lies in that folder, and writes into it.
    const QString program = dir.filePath(
        folder + QStringLiteral("/standin") +
        QFileInfo(StandInTools::program()).fileName().mid(QStringLiteral("toolstandin").size()));
    QVERIFY(QFile::copy(StandInTools::program(), program));
    const QString out = dir.filePath(folder + QStringLiteral("/out ") + words.first().left(4));
    QProcess child;
    child.start(program, QStringList{QStringLiteral("echo"), out} + words);
    QVERIFY2(child.waitForFinished(60000), qPrintable(child.errorString()));
    QCOMPARE(child.exitCode(), 0);
    QFile file(out);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(out));
    QStringList received = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    received.removeLast(); // after the last line's end
    QCOMPARE(received, words);
}

SONORIFT_TEST_GUILESS_MAIN(ProcessTreeTest)
#include "tst_processtree.moc"
