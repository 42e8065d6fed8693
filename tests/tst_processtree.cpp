#include "platform/processtree.h"
#include "tests/support/childprocesses.h"
#include "tests/support/standintools.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The process tree as the platform layer ends it, and arguments and names as the child
// receives them, through the platform's own way of starting programs (CreateProcess on
// Windows).
class ProcessTreeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killEndsTheGrandchild_data();
    void killEndsTheGrandchild();
    void nonAsciiArgumentsAndFolders_data();
    void nonAsciiArgumentsAndFolders();
};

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
}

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
