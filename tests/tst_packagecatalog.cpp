#include "service/packagecatalog.h"
#include "tests/support/childprocesses.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using Package = PackageCatalog::Package;

const QFileDevice::Permissions kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup;
const QFileDevice::Permissions kPlain =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

QByteArray script(const QByteArray &body, int padding = 0)
{
    // Nothing after "exit" is read by the shell, so the padding only changes the bytes.
    QByteArray text = "#!/bin/sh\n" + body + "\nexit 0\n";
    if (padding > 0)
        text += '#' + QByteArray(padding, 'p') + '\n';
    return text;
}

QByteArray versionScript(const QByteArray &version, int padding = 0)
{
    return script("echo '" + version + "'", padding);
}

bool writeFile(const QString &path, const QByteArray &content,
               QFileDevice::Permissions permissions = kExecutable)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size() && file.setPermissions(permissions);
}

QByteArray md5Hex(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PackageCatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newest_data();
    void newest();
    void versionsHashesAndChoice();
    void leftOut_data();
    void leftOut();
    void probeRunsAloneInAScratchFolder();
    void hangingProbeIsKilledWithItsChildren();
    void unchangedFilesAreNotProbedAgain();
    void fileChangedWhileProbedWaitsForTheNextScan();
    void noFolder_data();
    void noFolder();
};

void PackageCatalogTest::newest_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << QStringList() << QString();
    QTest::newRow("text order, not numbers")
        << QStringList{"a", "b"} << QStringList{"2025.9.30", "2025.10.01"} << "a";
    QTest::newRow("longer after its prefix")
        << QStringList{"a", "b"} << QStringList{"2025.10.01.1", "2025.10.01"} << "a";
    QTest::newRow("case-sensitive, not by locale")
        << QStringList{"a", "b"} << QStringList{"2025.10.01-B", "2025.10.01-a"} << "b";
    QTest::newRow("UTF-16 code units, not code points")
        << QStringList{"a", "b"}
        << QStringList{QStringLiteral("1\U0001F600"), QStringLiteral("1\uFFFD")} << "b";
    QTest::newRow("tie, listed first") << QStringList{"yt-dlp-b", "yt-dlp-a"}
                                       << QStringList{"2025.10.01", "2025.10.01"} << "yt-dlp-b";
    QTest::newRow("tie, listed last")
        << QStringList{"yt-dlp-a", "yt-dlp-b", "old"}
        << QStringList{"2025.10.01", "2025.10.01", "2025.09.26"} << "yt-dlp-b";
}

void PackageCatalogTest::newest()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, versions);
    QFETCH(QString, expected);
    PackageCatalog::Snapshot snapshot;
    for (int i = 0; i < names.size(); ++i) {
        Package package;
        package.fileName = names.at(i);
        package.version = versions.at(i);
        snapshot.packages.append(package);
    }
    const Package *newest = snapshot.newest();
    QCOMPARE(newest ? newest->fileName : QString(), expected);
    if (newest)
        QCOMPARE(newest, snapshot.find(expected));
}

void PackageCatalogTest::versionsHashesAndChoice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The newer build under the earlier name and the older time; padded past one read
    // chunk so the hash covers several.
    const QByteArray newer = script("printf '  2025.10.01 \\n\\n'", 200000);
    const QByteArray older = "#!/bin/sh\necho 2025.09.26\n";
    const QByteArray longest = versionScript(QByteArray(64, '0'));
    QVERIFY(writeFile(dir.filePath("yt-dlp-a"), newer));
    QVERIFY(writeFile(dir.filePath("yt-dlp-b"), older));
    QVERIFY(writeFile(dir.filePath("yt-dlp-c"), longest));
    const QDateTime now = QDateTime::currentDateTime();
    {
        QFile a(dir.filePath("yt-dlp-a"));
        QFile b(dir.filePath("yt-dlp-b"));
        QVERIFY(a.open(QIODevice::ReadWrite) && b.open(QIODevice::ReadWrite));
        QVERIFY(a.setFileTime(now.addDays(-3), QFileDevice::FileModificationTime));
        QVERIFY(b.setFileTime(now.addSecs(-60), QFileDevice::FileModificationTime));
    }

    PackageCatalog catalog(dir.path(), 5000);
    QCOMPARE(catalog.rescan(), 3);
    const auto snapshot = catalog.snapshot();
    QVERIFY(snapshot);
    QCOMPARE(snapshot->packages.size(), 3);

    const Package *newest = snapshot->newest();
    QVERIFY(newest);
    QCOMPARE(newest->fileName, QStringLiteral("yt-dlp-a"));
    QCOMPARE(newest->version, QStringLiteral("2025.10.01"));
    QCOMPARE(newest->md5.toLatin1(), md5Hex(newer));
    QCOMPARE(newest->path, QFileInfo(dir.filePath("yt-dlp-a")).absoluteFilePath());
    QCOMPARE(newest->size, qint64(newer.size()));
    QCOMPARE(newest->modified, QFileInfo(dir.filePath("yt-dlp-a")).lastModified());

    const Package *b = snapshot->find("yt-dlp-b");
    QVERIFY(b);
    QCOMPARE(b->version, QStringLiteral("2025.09.26"));
    QCOMPARE(b->md5, QStringLiteral("74948ef121e61082e31e74b4369ed709"));
    QCOMPARE(b->md5.toLatin1(), md5Hex(older));

    const Package *c = snapshot->find("yt-dlp-c");
    QVERIFY(c);
    QCOMPARE(c->version, QString(64, QLatin1Char('0')));
    QCOMPARE(c->md5.toLatin1(), md5Hex(longest));

    QVERIFY(!snapshot->find("yt-dlp"));
    QVERIFY(!snapshot->find("YT-DLP-A"));
    QVERIFY(!snapshot->find(dir.filePath("yt-dlp-a")));
    QVERIFY(!snapshot->find(QString()));
}

void PackageCatalogTest::leftOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");

    const QByteArray good = versionScript("2025.11.01");
    QTest::newRow("not executable") << "yt-dlp-new"
                                    << "plain" << good;
    QTest::newRow("only others may run it") << "yt-dlp-new"
                                            << "others" << good;
    QTest::newRow("hidden") << ".yt-dlp"
                            << "file" << good;
    QTest::newRow("folder") << "yt-dlp.d"
                            << "folder" << good;
    QTest::newRow("link to a file outside") << "yt-dlp-new"
                                            << "link" << good;
    QTest::newRow("fifo") << "yt-dlp-new"
                          << "fifo" << QByteArray();
    QTest::newRow("exit code 1") << "yt-dlp-new"
                                 << "file" << script("echo 2025.11.01; exit 1");
    QTest::newRow("killed") << "yt-dlp-new"
                            << "file" << script("echo 2025.11.01; kill -KILL $$");
    QTest::newRow("prints nothing") << "yt-dlp-new"
                                    << "file" << script(":");
    QTest::newRow("prints blanks") << "yt-dlp-new"
                                   << "file" << script("printf ' \\n\\t\\n'");
    QTest::newRow("hangs") << "yt-dlp-new"
                           << "file" << script("echo 2025.11.01; sleep 30");
    QTest::newRow("65 characters") << "yt-dlp-new"
                                   << "file" << versionScript(QByteArray(65, '9'));
    QTest::newRow("100 characters") << "yt-dlp-new"
                                    << "file" << versionScript(QByteArray(100, '9'));
    QTest::newRow("non-ASCII") << "yt-dlp-new"
                               << "file" << script("printf '2025.11.01\\303\\251\\n'");
    QTest::newRow("tab inside") << "yt-dlp-new"
                                << "file" << script("printf '2025\\t11.01\\n'");
    QTest::newRow("two lines") << "yt-dlp-new"
                               << "file" << script("echo 2025.11.01; echo beta");
    QByteArray noise(4096, '\0');
    QRandomGenerator random(20251001);
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    noise[0] = '\x01'; // never "#!" or an ELF header
    QTest::newRow("not runnable") << "yt-dlp-new"
                                  << "file" << noise;
}

void PackageCatalogTest::leftOut()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);

    QTemporaryDir dir;
    QTemporaryDir outside;
    QVERIFY(dir.isValid() && outside.isValid());
    // A good package next to the bad one: only the bad one may be missing.
    const QByteArray good = versionScript("2025.09.26");
    QVERIFY(writeFile(dir.filePath("yt-dlp"), good));

    const QString path = dir.filePath(name);
    if (kind == "file") {
        QVERIFY(writeFile(path, content));
    } else if (kind == "plain") {
        QVERIFY(writeFile(path, content, kPlain));
    } else if (kind == "others") {
        QVERIFY(writeFile(path, content, kPlain | QFileDevice::ReadOther | QFileDevice::ExeOther));
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(name));
        QVERIFY(QFile::setPermissions(path, kExecutable));
        QVERIFY(writeFile(QDir(path).filePath("yt-dlp-inner"), content));
    } else if (kind == "link") {
        QVERIFY(writeFile(outside.filePath("yt-dlp-outside"), content));
        QVERIFY(QFile::link(outside.filePath("yt-dlp-outside"), path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0755), 0);
        QVERIFY(QFile::setPermissions(path, kExecutable));
    }

    // Probes get time enough on any machine; a hanging one is still cut off well before the
    // 30 s it sleeps.
    PackageCatalog catalog(dir.path(), 5000);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(catalog.rescan(), 1);
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));

    const auto snapshot = catalog.snapshot();
    QCOMPARE(snapshot->packages.size(), 1);
    QCOMPARE(snapshot->packages.at(0).fileName, QStringLiteral("yt-dlp"));
    QCOMPARE(snapshot->packages.at(0).md5.toLatin1(), md5Hex(good));
    QVERIFY(!snapshot->find(name));
    QCOMPARE(snapshot->newest(), snapshot->find("yt-dlp"));
}

void PackageCatalogTest::probeRunsAloneInAScratchFolder()
{
    QTemporaryDir dir;
    QTemporaryDir records;
    QVERIFY(dir.isValid() && records.isValid());
    const QByteArray seen = QFile::encodeName(records.filePath("seen"));
    // Reports what it was given; reading stdin to its end only returns when stdin is closed.
    const QByteArray body = "cat >/dev/null\n"
                            "r=\n"
                            "[ \"$#\" = 1 ] && [ \"$1\" = --version ] || r=\"$r args\"\n"
                            "[ \"$PATH\" = /usr/bin:/bin ] || r=\"$r path\"\n"
                            "[ -n \"$HOME\" ] && [ -d \"$HOME\" ] || r=\"$r home\"\n"
                            "[ \"$TMPDIR\" = \"$HOME\" ] || r=\"$r tmpdir\"\n"
                            "[ \"$(pwd -P)\" = \"$(cd \"$HOME\" && pwd -P)\" ] || r=\"$r cwd\"\n"
                            "[ -z \"$SONORIFT_PROBE_SECRET\" ] || r=\"$r secret\"\n"
                            "[ -z \"$XDG_CONFIG_HOME\" ] || r=\"$r xdg\"\n"
                            "echo \"$HOME\" > '" +
                            seen +
                            "'\n"
                            "if [ -z \"$r\" ]; then echo 2025.12.01; else echo \"bad:$r\"; fi";
    QVERIFY(writeFile(dir.filePath("yt-dlp"), script(body)));

    qputenv("SONORIFT_PROBE_SECRET", "do-not-pass");
    PackageCatalog catalog(dir.path(), 5000);
    const int count = catalog.rescan();
    qunsetenv("SONORIFT_PROBE_SECRET");
    QCOMPARE(count, 1);
    QCOMPARE(catalog.snapshot()->packages.at(0).version, QStringLiteral("2025.12.01"));

    const QString home = QString::fromLocal8Bit(readFile(records.filePath("seen"))).trimmed();
    QVERIFY(!home.isEmpty());
    QVERIFY(home != QString::fromLocal8Bit(TestEnvironment::home()));
    QVERIFY(!home.startsWith(dir.path()));
    QVERIFY2(!QFileInfo::exists(home), qPrintable(home)); // a scratch folder, removed after
}

void PackageCatalogTest::hangingProbeIsKilledWithItsChildren()
{
    QTemporaryDir dir;
    QTemporaryDir records;
    QVERIFY(dir.isValid() && records.isValid());
    const QString pidFile = records.filePath("pid");
    QVERIFY(writeFile(dir.filePath("yt-dlp"),
                      script("sleep 30 &\necho $! > '" + QFile::encodeName(pidFile) +
                             "'\necho 2025.11.01\nwait")));

    // Time enough for the probe to write its child's pid on any machine.
    PackageCatalog catalog(dir.path(), 5000);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(catalog.rescan(), 0);
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));

    bool ok = false;
    const qint64 pid = readFile(pidFile).trimmed().toLongLong(&ok);
    QVERIFY(ok && pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ChildProcesses::isAlive(pid), 30000);
}

void PackageCatalogTest::unchangedFilesAreNotProbedAgain()
{
    QTemporaryDir dir;
    QTemporaryDir records;
    QVERIFY(dir.isValid() && records.isValid());
    const QString goodPath = dir.filePath("yt-dlp");
    const QString brokenPath = dir.filePath("yt-dlp-broken");
    const QByteArray goodRuns = QFile::encodeName(records.filePath("good"));
    const QByteArray brokenRuns = QFile::encodeName(records.filePath("broken"));
    const auto counting = [](const QByteArray &runs, const QByteArray &version) {
        return script("echo run >> '" + runs + "'\necho " + version);
    };
    const auto runs = [&records](const char *name) {
        return readFile(records.filePath(QString::fromLatin1(name))).count("run\n");
    };

    const QByteArray first = counting(goodRuns, "2025.09.26");
    QVERIFY(writeFile(goodPath, first));
    QVERIFY(writeFile(brokenPath, script("echo run >> '" + brokenRuns + "'\nexit 1")));

    PackageCatalog catalog(dir.path(), 5000);
    QCOMPARE(catalog.rescan(), 1);
    const auto before = catalog.snapshot();
    QCOMPARE(catalog.rescan(), 1);
    QCOMPARE(runs("good"), 1);
    QCOMPARE(runs("broken"), 1);
    QCOMPARE(catalog.snapshot()->packages.at(0).version, QStringLiteral("2025.09.26"));

    // A new build under the same name.
    const QByteArray second = counting(goodRuns, "2025.10.01.1");
    QVERIFY(writeFile(goodPath, second));
    QCOMPARE(catalog.rescan(), 1);
    QCOMPARE(runs("good"), 2);
    const Package *updated = catalog.snapshot()->find("yt-dlp");
    QVERIFY(updated);
    QCOMPARE(updated->version, QStringLiteral("2025.10.01.1"));
    QCOMPARE(updated->md5.toLatin1(), md5Hex(second));
    QCOMPARE(updated->size, qint64(second.size()));

    // Same size and modification time, as a copy that keeps times would leave it.
    const QDateTime modified = QFileInfo(goodPath).lastModified();
    const QByteArray third = counting(goodRuns, "2025.10.01.2");
    QCOMPARE(third.size(), second.size());
    QTest::qWait(50);
    QVERIFY(writeFile(goodPath, third));
    {
        QFile file(goodPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QCOMPARE(QFileInfo(goodPath).lastModified(), modified);
    QCOMPARE(catalog.rescan(), 1);
    QCOMPARE(runs("good"), 3);
    QCOMPARE(catalog.snapshot()->find("yt-dlp")->version, QStringLiteral("2025.10.01.2"));
    QCOMPARE(catalog.snapshot()->find("yt-dlp")->md5.toLatin1(), md5Hex(third));

    // The broken one, mended, is looked at again.
    QVERIFY(writeFile(brokenPath, counting(brokenRuns, "2025.11.01")));
    QCOMPARE(catalog.rescan(), 2);
    QCOMPARE(runs("broken"), 2);
    QCOMPARE(catalog.snapshot()->newest()->fileName, QStringLiteral("yt-dlp-broken"));

    QVERIFY(QFile::remove(goodPath));
    QCOMPARE(catalog.rescan(), 1);
    QVERIFY(!catalog.snapshot()->find("yt-dlp"));
    QCOMPARE(catalog.snapshot()->packages.at(0).fileName, QStringLiteral("yt-dlp-broken"));
    // Put back unchanged in content, it is a new file to be probed.
    QVERIFY(writeFile(goodPath, first));
    QCOMPARE(catalog.rescan(), 2);
    QCOMPARE(runs("good"), 4);

    // What a reader held on to is untouched by later scans.
    QCOMPARE(before->packages.size(), 1);
    QCOMPARE(before->packages.at(0).version, QStringLiteral("2025.09.26"));
    QCOMPARE(before->packages.at(0).md5.toLatin1(), md5Hex(first));
    QVERIFY(before != catalog.snapshot());
}

void PackageCatalogTest::fileChangedWhileProbedWaitsForTheNextScan()
{
    QTemporaryDir dir;
    QTemporaryDir records;
    QVERIFY(dir.isValid() && records.isValid());
    const QString path = dir.filePath("yt-dlp");
    const QByteArray marker = QFile::encodeName(records.filePath("changed"));
    // Grows itself during its first probe, after the listing and before the hash.
    QVERIFY(writeFile(path, script("[ -e '" + marker + "' ] || { : > '" + marker +
                                   "'; printf '#' >> \"$0\"; }\necho 2025.11.01")));

    PackageCatalog catalog(dir.path(), 5000);
    QCOMPARE(catalog.rescan(), 0);
    QVERIFY(QFileInfo::exists(records.filePath("changed")));
    QCOMPARE(catalog.rescan(), 1);
    const Package *package = catalog.snapshot()->find("yt-dlp");
    QVERIFY(package);
    QCOMPARE(package->md5.toLatin1(), md5Hex(readFile(path)));
    QCOMPARE(package->size, QFileInfo(path).size());
}

void PackageCatalogTest::noFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty") << "empty";
    QTest::newRow("missing") << "missing/below";
    QTest::newRow("none given") << QString();
}

void PackageCatalogTest::noFolder()
{
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("empty"));
    // A package in the working directory must not be taken for the folder's.
    QVERIFY(writeFile(dir.filePath("yt-dlp"), versionScript("2025.09.26")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    PackageCatalog catalog(folder.isEmpty() ? folder : dir.filePath(folder), 5000);
    QVERIFY(catalog.snapshot());
    QVERIFY(!catalog.snapshot()->newest());
    const int count = catalog.rescan();
    QDir::setCurrent(previous);
    QCOMPARE(count, 0);
    const auto snapshot = catalog.snapshot();
    QVERIFY(snapshot);
    QVERIFY(snapshot->packages.isEmpty());
    QVERIFY(!snapshot->newest());
    QVERIFY(!snapshot->find("yt-dlp"));
}

SONORIFT_TEST_GUILESS_MAIN(PackageCatalogTest)

#include "tst_packagecatalog.moc"
