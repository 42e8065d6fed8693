/*
 * Runs the package catalog over temporary folders of small shell scripts that play the part of
 * builds, then runs the real service program over such folders. A script prints a version when
 * probed, and some leave a pid or a line per run in a second folder, which is how a test sees what
 * a probe did. Comparing and parsing are tested from tables alone. Elsewhere a file has to be
 * scanned before it is offered or opened, and one changed since then is refused until it is
 * scanned again; many tests swap a file between those steps.
 */
#include "service/packagecatalog.h"
#include "tests/support/childprocesses.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Package = PackageCatalog::Package;

// Mode 0750: the owner, who runs the tests, may execute the file.
const QFileDevice::Permissions kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup;
// Mode 0640: no execute bit for anyone.
const QFileDevice::Permissions kPlain =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

// The closing "exit 0" makes a probe succeed whatever the last command of `body` returned, so a
// body that should fail has to exit or kill itself. Padding of n adds n + 2 bytes: the '#', the n
// letters and a line end.
QByteArray script(const QByteArray &body, int padding = 0)
{
    // Nothing after "exit" is read by the shell, so the padding only changes the bytes.
    QByteArray text = "#!/bin/sh\n" + body + "\nexit 0\n";
    if (padding > 0)
        text += '#' + QByteArray(padding, 'p') + '\n';
    return text;
}

// The version is put between single quotes and so must not contain one. Versions of equal length
// give scripts of equal size, which the "rewritten in place" swap depends on: "2025.10.01" can be
// replaced by "2025.11.01".
QByteArray versionScript(const QByteArray &version, int padding = 0)
{
    return script("echo '" + version + "'", padding);
}

// An existing file is truncated and rewritten, not replaced by a new one. It is closed again on
// return, which matters because Linux refuses to execute a file that is still open for writing.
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

QByteArray sha256Hex(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

// A missing file reads as empty, so tests can poll for a file that a probe has yet to write.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads an opened package to its end and closes it.
QByteArray readAndClose(int fd)
{
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // 0 is the end of the file, a negative value an error. Given the -1 of a refused package,
        // the first read fails and the result is empty, which then shows up as a mismatch in the
        // caller's comparison.
        if (got <= 0)
            break;
        data.append(buffer, got);
    }
    ::close(fd);
    return data;
}

// Gives 0 while the file is missing, empty or not a number. Callers wait for a value above 0.
qint64 readPid(const QString &path)
{
    bool ok = false;
    const qint64 pid = readFile(path).trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

// Puts something else at `path` in one step, as a careless deploy or an intruder would.
// `secret` is a file outside the folder; `content` is for a new regular file.
bool swapPackage(const QString &path, const QString &kind, const QString &secret,
                 const QByteArray &content)
{
    // The new object is made under another name in the same folder and renamed over `path` at the
    // end, so nobody finds the path empty in between. Two kinds return earlier and do not use this
    // name: "removed" and "rewritten in place".
    const QString staged = path + QStringLiteral(".staged");
    if (kind == "link outside") {
        if (!QFile::link(secret, staged))
            return false;
    } else if (kind == "fifo") {
        // The execute bits matter: without them the fifo could be turned down for its mode instead
        // of for being a fifo.
        if (::mkfifo(QFile::encodeName(staged).constData(), 0755) != 0)
            return false;
    } else if (kind == "other file") {
        if (!writeFile(staged, content))
            return false;
    } else if (kind == "removed") {
        return QFile::remove(path);
    } else if (kind == "rewritten in place") {
        // Same file, same size, same modification time: only the change time tells.
        const QDateTime modified = QFileInfo(path).lastModified();
        QFile file(path);
        // The size is compared before opening, since Truncate sets it to 0. The flush has to come
        // before setFileTime(), because bytes written later would move the modification time
        // again.
        if (QFileInfo(path).size() != content.size() ||
            !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(content) != content.size() || !file.flush() ||
            !file.setFileTime(modified, QFileDevice::FileModificationTime))
            return false;
        file.close();
        // Read back from the disk, as a file system may keep times less exactly than they were
        // set; then the swap would not be the one the caller asked for.
        return QFileInfo(path).lastModified() == modified;
    } else {
        // An unknown kind is a failure, so a misspelt table row cannot pass with the package left
        // untouched.
        return false;
    }
    // rename() replaces an existing target in one step, whereas QFile::rename() fails if the
    // target exists.
    return ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) ==
           0;
}

// One HTTP exchange on a fresh connection, read to its end.
struct HttpAnswer
{
    int status = 0; // 0: no answer
    QByteArray body;
    // A body that is not a JSON object gives an empty object, so lookups in it fall back to their
    // defaults instead of failing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Blocks until the server closes the connection or the time is up. A failed connection, or data
// without a complete HTTP/1.1 header, comes back as status 0, which matches none of the codes the
// tests expect.
HttpAnswer get(int port, const QString &target)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(10000))
        return {};
    // With "Connection: close" the end of the connection marks the end of the body, so the length
    // header need not be read.
    socket.write("GET " + target.toUtf8() +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    // A generous bound: only an answer that never comes reaches it.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 20000) {
        // No event loop runs in here; the waitFor call is what moves data and notices the
        // disconnect. The short slices let the clock be checked ten times a second.
        socket.waitForReadyRead(100);
        data += socket.readAll();
    }
    // Picks up bytes that arrived together with the disconnect, after which the loop is not
    // entered again.
    data += socket.readAll();
    HttpAnswer answer;
    const int split = data.indexOf("\r\n\r\n");
    if (!data.startsWith("HTTP/1.1 ") || split < 0)
        return answer;
    // "HTTP/1.1 " is 9 characters long, so "HTTP/1.1 404 Not Found" gives the 3 characters from
    // position 9, which is 404. The body starts 4 bytes after the split, behind the blank line.
    answer.status = data.mid(9, 3).toInt();
    answer.body = data.mid(split + 4);
    return answer;
}

// Used on both sides: handed to the service through its environment and used below to sign
// requests to it.
const QByteArray kRequestKey = "catalog-test-key-23-chr";

// The signature is the hex HMAC-SHA256 of the time stamp's decimal text. Each call takes the
// current time, so a loop that asks for up to half a minute should call this anew for each
// request, not keep one target.
QString signedUpdateCheck()
{
    const QByteArray ts = QByteArray::number(QDateTime::currentSecsSinceEpoch());
    const QByteArray sig =
        QMessageAuthenticationCode::hash(ts, kRequestKey, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("/api/ytdlp_check.php?ts=%1&sig=%2")
        .arg(QString::fromLatin1(ts), QString::fromLatin1(sig));
}

// The real service program on a free port, with settings from the environment.
class ServiceProcess
{
public:
    explicit ServiceProcess(const QString &packages, const QHash<QString, QString> &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SONORIFT_REQUEST_SIGNING_KEY", QString::fromLatin1(kRequestKey));
        // Port 0 lets the system pick a free one, so several services can run side by side. The
        // number picked is known only from the "started" line that start() reads.
        env.insert("SONORIFT_SERVICE_PORT", "0");
        env.insert("SONORIFT_SERVICE_PACKAGE_DIR", packages);
        // Tests poll the service in quick succession, and a refused request would look like a
        // wrong answer.
        env.insert("SONORIFT_SERVICE_RATE_LIMIT_BURST", "1000");
        // Only what a test does makes the service look again.
        env.insert("SONORIFT_SERVICE_RESCAN_INTERVAL", "86400");
        // Inserted last, so a test's own settings win over the ones above.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
    }
    // Asks first and kills only after 10 s; the last wait collects the process. This also holds
    // for a service that was not started or has already ended, where these calls do nothing. Tests
    // declare the service after its folders, so it is gone before they are removed.
    ~ServiceProcess()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished();
    }
    // Waits for the "started" line; false when it does not come within `waitMs`.
    bool start(int waitMs = 60000)
    {
        process.start(QStringLiteral(SONORIFT_SERVICE_BINARY), {});
        if (!process.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        // Also ends when the program exits, so a failed start does not use up the whole waiting
        // time.
        while (clock.elapsed() < waitMs && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
            // The whole output is split again each time because a line may arrive in pieces. A
            // half line is not valid JSON, gives an empty object and is passed over until its rest
            // has come.
            for (const QByteArray &line : output.split('\n')) {
                const QJsonObject event = QJsonDocument::fromJson(line).object();
                if (event.value("event") == "started") {
                    port = event.value("port").toInt();
                    // A "started" line without a usable port counts as a failed start.
                    return port > 0;
                }
            }
        }
        return false;
    }
    // -1 when there is no answer or no such value, so silence is not mistaken for a service that
    // offers 0 packages.
    int packagesOffered() { return get(port, "/healthz").json().value("packages").toInt(-1); }

    QProcess process;
    QByteArray output;
    int port = 0;
};

} // namespace

// Qt Test runs the private slots in the order declared here and calls a `_data` slot before its
// partner, which then runs once per row. No state is shared between tests; each one makes the
// folders and catalogs it needs.
class PackageCatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compareVersions_data();
    void compareVersions();
    void compareVersionsIsAnOrder();
    void newest_data();
    void newest();
    void parseVersionOutput_data();
    void parseVersionOutput();
    void versionsHashesAndChoice();
    void leftOut_data();
    void leftOut();
    void probeRunsAloneInAScratchFolder();
    void hangingProbeIsKilledWithItsChildren();
    void unchangedFilesAreNotProbedAgain();
    void fileChangedWhileProbedWaitsForTheNextScan();
    void noFolder_data();
    void noFolder();
    void swappedPackage_data();
    void swappedPackage();
    void backgroundScanServesWhatIsReady();
    void changedPackageIsLookedAtSoon();
    void serviceStartsAndStopsBesideAHangingBuild_data();
    void serviceStartsAndStopsBesideAHangingBuild();
    void servedPackageIsTheProbedFile_data();
    void servedPackageIsTheProbedFile();
    void updateAnswerIsNeverStale();
};

// Together the rows fix these rules: versions are split at the dots and compared part by part; a
// part's leading number counts first, then the text after it; and when one version runs out of
// parts, the longer one is newer.
void PackageCatalogTest::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // of a against b
    // As text "9" would come after "10"; as numbers 9 is before 10.
    QTest::newRow("month 9 before 10") << "2025.9.30"
                                       << "2025.10.01" << -1;
    QTest::newRow("day 9 before 10") << "2025.10.9"
                                     << "2025.10.10" << -1;
    QTest::newRow("year decides first") << "2026.01.01"
                                        << "2025.12.31" << 1;
    QTest::newRow("leading zeros do not count") << "2025.09.26"
                                                << "2025.9.26" << 0;
    QTest::newRow("same") << "2025.10.01"
                          << "2025.10.01" << 0;
    QTest::newRow("a further part is newer") << "2025.10.01.1"
                                             << "2025.10.01" << 1;
    QTest::newRow("zero further part is still newer") << "2025.10.01.0"
                                                      << "2025.10.01" << 1;
    // Both numbers are above the largest 64-bit value, about 1.8e19. The second has one digit more
    // and so is larger; a conversion that overflowed could not tell.
    QTest::newRow("numbers beyond 64 bits") << "2025.99999999999999999999"
                                            << "2025.100000000000000000000" << -1;
    // The last parts are 01 with the rest "-B" and 01 with the rest "-a". The numbers are equal,
    // and 'B' (0x42) is below 'a' (0x61). Ignoring case, or sorting by locale, would turn this
    // round.
    QTest::newRow("text part as text, case-sensitive") << "2025.10.01-B"
                                                       << "2025.10.01-a" << -1;
    // 10 against 9 settles it before the "a" is looked at.
    QTest::newRow("leading number first, then the rest") << "2025.10"
                                                         << "2025.9a" << 1;
    QTest::newRow("same number, the rest as text") << "2025.10a"
                                                   << "2025.10b" << -1;
    // 10 and 010 are the same number, so the rests decide: nothing against "-1".
    QTest::newRow("same number, nothing after it first") << "2025.10"
                                                         << "2025.010-1" << -1;
    QTest::newRow("a part without a number after numbers") << "2025.beta"
                                                           << "2025.99" << 1;
    QTest::newRow("non-ASCII digits are no number")
        << QStringLiteral("2025.\u0661\u0660") << "2025.9" << 1;
    // The empty middle part is not read as 0: it comes before the "0" of the other version.
    QTest::newRow("empty part before any other") << "2025..1"
                                                 << "2025.0.1" << -1;
    // In UTF-16 the first text goes on with the surrogate 0xD83D, which is below 0xFFFD. By code
    // point the order would be the reverse, as 0x1F600 is above 0xFFFD.
    QTest::newRow("UTF-16 code units, not code points")
        << QStringLiteral("1\U0001F600") << QStringLiteral("1\uFFFD") << -1;
    QTest::newRow("empty before anything") << ""
                                           << "0" << -1;
    QTest::newRow("the missing tool's version is oldest") << "0000.00.00"
                                                          << "2025.01.01" << -1;
}

void PackageCatalogTest::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // The result has to be exactly -1, 0 or 1, and swapping the arguments has to flip its sign.
    QCOMPARE(PackageCatalog::compareVersions(a, b), order);
    QCOMPARE(PackageCatalog::compareVersions(b, a), -order);
}

// Whatever the texts, the newest does not depend on the order the packages are listed in.
void PackageCatalogTest::compareVersionsIsAnOrder()
{
    const QStringList versions{"2",         "10",       "1a",        "1",          "01",
                               "a",         "",         "2025.9.30", "2025.10.01", "2025.10",
                               "2025.9a",   "2025..1",  "2025.0.1",  "2025.beta",  "2025.10.01.1",
                               "2025.10-B", "2025.10-a"};
    // Goes through the 17 x 17 x 17 = 4913 triples of these versions, among them ties such as "1"
    // and "01".
    for (const QString &x : versions) {
        QCOMPARE(PackageCatalog::compareVersions(x, x), 0);
        for (const QString &y : versions) {
            const int xy = PackageCatalog::compareVersions(x, y);
            QCOMPARE(PackageCatalog::compareVersions(y, x), -xy);
            for (const QString &z : versions) {
                const int yz = PackageCatalog::compareVersions(y, z);
                // For x <= y <= z the outcome for x and z is fixed: 0 only if both steps are ties,
                // otherwise -1, which is the smaller of the two. With "1", "01", "2" the steps are
                // 0 and -1, so "1" against "2" must give -1. A falling triple is covered when the
                // loops reach it in reverse.
                if (xy <= 0 && yz <= 0)
                    QVERIFY2(PackageCatalog::compareVersions(x, z) == std::min(xy, yz),
                             qPrintable(x + " / " + y + " / " + z));
            }
        }
    }
}

void PackageCatalogTest::newest_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<QString>("expected");
    // With no packages newest() is null, which the test turns into a null name.
    QTest::newRow("none") << QStringList() << QStringList() << QString();
    QTest::newRow("numbers, not text order")
        << QStringList{"a", "b"} << QStringList{"2025.10.01", "2025.9.30"} << "a";
    QTest::newRow("numbers, not text order, listed last")
        << QStringList{"a", "b"} << QStringList{"2025.9.30", "2025.10.01"} << "b";
    QTest::newRow("longer after its prefix")
        << QStringList{"a", "b"} << QStringList{"2025.10.01.1", "2025.10.01"} << "a";
    QTest::newRow("case-sensitive, not by locale")
        << QStringList{"a", "b"} << QStringList{"2025.10.01-B", "2025.10.01-a"} << "b";
    QTest::newRow("UTF-16 code units, not code points")
        << QStringList{"a", "b"}
        << QStringList{QStringLiteral("1\U0001F600"), QStringLiteral("1\uFFFD")} << "b";
    // 09 and 9 are equal numbers, so the versions tie although their texts differ, and the larger
    // file name decides.
    QTest::newRow("tie of equal numbers, larger name")
        << QStringList{"yt-dlp-a", "yt-dlp-b"} << QStringList{"2025.09.26", "2025.9.26"}
        << "yt-dlp-b";
    // This row and the next list the tied packages in opposite orders and expect the same winner;
    // otherwise the offer would depend on how the folder happens to be listed.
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
    // The snapshot is filled by hand with names and versions only. The choice needs no files on
    // disk.
    for (int i = 0; i < names.size(); ++i) {
        Package package;
        package.fileName = names.at(i);
        package.version = versions.at(i);
        snapshot.packages.append(package);
    }
    const Package *newest = snapshot.newest();
    QCOMPARE(newest ? newest->fileName : QString(), expected);
    // Compares addresses: newest() and find() both point at the element inside the snapshot, not
    // at copies.
    if (newest)
        QCOMPARE(newest, snapshot.find(expected));
}

// Accepted output is, once blanks at both ends are cut off, 1 to 64 characters of printable ASCII
// on a single line. The rows sit on both sides of these limits.
void PackageCatalogTest::parseVersionOutput_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("version"); // null: refused
    QTest::newRow("plain") << QByteArray("2025.10.01\n") << "2025.10.01";
    QTest::newRow("blanks around") << QByteArray(" \t2025.10.01 \r\n\n") << "2025.10.01";
    QTest::newRow("64 characters") << QByteArray(64, '7') << QString(64, QLatin1Char('7'));
    QTest::newRow("65 characters") << QByteArray(65, '7') << QString();
    // The limit counts what is left after trimming: 67 bytes come in and 64 remain.
    QTest::newRow("64 after trimming") << " " + QByteArray(64, '7') + " \n"
                                       << QString(64, QLatin1Char('7'));
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("blanks only") << QByteArray(" \n\t\r\n") << QString();
    QTest::newRow("two lines") << QByteArray("2025.10.01\nbeta\n") << QString();
    // The length is given because a QByteArray made from the plain literal would end at the NUL
    // and hold only "2025", a version that would be accepted.
    QTest::newRow("NUL inside") << QByteArray("2025\0.10.01", 11) << QString();
    QTest::newRow("escape sequence") << QByteArray("2025.10.01\x1b[31m") << QString();
    // 0x7f is one above '~', the last printable ASCII character.
    QTest::newRow("DEL") << QByteArray("2025.10.01\x7f") << QString();
    QTest::newRow("UTF-8 letter") << QByteArray("2025.10.01\xc3\xa9") << QString();
    QTest::newRow("broken UTF-8") << QByteArray("2025.10.01\xc3") << QString();
}

void PackageCatalogTest::parseVersionOutput()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, version);
    // A marker value: output that is refused must leave the caller's string as it was.
    QString parsed = QStringLiteral("untouched");
    // isNull() and not isEmpty(), since a null version is what marks a refused row.
    QCOMPARE(PackageCatalog::parseVersionOutput(output, &parsed), !version.isNull());
    QCOMPARE(parsed, version.isNull() ? QStringLiteral("untouched") : version);
}

void PackageCatalogTest::versionsHashesAndChoice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The newer build under the earlier name and the older time; padded past one read
    // chunk so the hash covers several.
    const QByteArray newer = script("printf '  2025.10.01 \\n\\n'", 200000);
    // Written out in full instead of through script(), because the literal digests below belong to
    // exactly these bytes. Any change here needs new digests there.
    const QByteArray older = "#!/bin/sh\necho 2025.09.26\n";
    // The longest version allowed. Read as a number it is 0, so this build is older than the other
    // two.
    const QByteArray longest = versionScript(QByteArray(64, '0'));
    QVERIFY(writeFile(dir.filePath("yt-dlp-a"), newer));
    QVERIFY(writeFile(dir.filePath("yt-dlp-b"), older));
    QVERIFY(writeFile(dir.filePath("yt-dlp-c"), longest));
    const QDateTime now = QDateTime::currentDateTime();
    {
        // setFileTime() needs an open file. The inner block closes both again before the scan,
        // which has to execute them.
        QFile a(dir.filePath("yt-dlp-a"));
        QFile b(dir.filePath("yt-dlp-b"));
        QVERIFY(a.open(QIODevice::ReadWrite) && b.open(QIODevice::ReadWrite));
        QVERIFY(a.setFileTime(now.addDays(-3), QFileDevice::FileModificationTime));
        QVERIFY(b.setFileTime(now.addSecs(-60), QFileDevice::FileModificationTime));
    }

    PackageCatalog catalog(dir.path(), 5000);
    QCOMPARE(catalog.rescan(), 3);
    // Keep this for as long as `newest`, `b` and `c` are used: they point into the snapshot.
    const auto snapshot = catalog.snapshot();
    QVERIFY(snapshot);
    QCOMPARE(snapshot->packages.size(), 3);

    const Package *newest = snapshot->newest();
    QVERIFY(newest);
    QCOMPARE(newest->fileName, QStringLiteral("yt-dlp-a"));
    QCOMPARE(newest->version, QStringLiteral("2025.10.01"));
    QCOMPARE(newest->md5.toLatin1(), md5Hex(newer));
    QCOMPARE(newest->sha256.toLatin1(), sha256Hex(newer));
    QCOMPARE(newest->path, QFileInfo(dir.filePath("yt-dlp-a")).absoluteFilePath());
    QCOMPARE(newest->size, qint64(newer.size()));
    QCOMPARE(newest->modified, QFileInfo(dir.filePath("yt-dlp-a")).lastModified());

    const Package *b = snapshot->find("yt-dlp-b");
    QVERIFY(b);
    QCOMPARE(b->version, QStringLiteral("2025.09.26"));
    // Fixed values, because md5Hex() and sha256Hex() alone would miss a mistake that the test and
    // the catalog have in common.
    QCOMPARE(b->md5, QStringLiteral("74948ef121e61082e31e74b4369ed709"));
    QCOMPARE(b->md5.toLatin1(), md5Hex(older));
    QCOMPARE(b->sha256,
             QStringLiteral("10485787a127f23271a74c656732e8e3ae69ad8c4700c5c998e7adca53d88646"));
    QCOMPARE(b->sha256.toLatin1(), sha256Hex(older));

    const Package *c = snapshot->find("yt-dlp-c");
    QVERIFY(c);
    QCOMPARE(c->version, QString(64, QLatin1Char('0')));
    QCOMPARE(c->md5.toLatin1(), md5Hex(longest));

    // find() takes the exact file name only: no beginning of a name, no other case, no path and no
    // null string.
    QVERIFY(!snapshot->find("yt-dlp"));
    QVERIFY(!snapshot->find("YT-DLP-A"));
    QVERIFY(!snapshot->find(dir.filePath("yt-dlp-a")));
    QVERIFY(!snapshot->find(QString()));

    const std::optional<Package> ready = catalog.newestReady();
    QVERIFY(ready);
    QCOMPARE(ready->fileName, QStringLiteral("yt-dlp-a"));
    QCOMPARE(ready->md5, newest->md5);
    // What is sent is each file itself; only listed names open.
    for (const auto &[name, content] :
         {std::pair{"yt-dlp-a", newer}, {"yt-dlp-b", older}, {"yt-dlp-c", longest}}) {
        // Starts at -1 so that a size left unset is noticed. The caller owns the descriptor, and
        // readAndClose() closes it.
        qint64 size = -1;
        const int fd = catalog.openPackage(name, &size);
        QVERIFY2(fd >= 0, name);
        QCOMPARE(size, qint64(content.size()));
        // Whoever sends the file gets an ordinary blocking descriptor and need not handle a read
        // that returns early with EAGAIN.
        QVERIFY(!(::fcntl(fd, F_GETFL) & O_NONBLOCK));
        QCOMPARE(readAndClose(fd), content);
    }
    // None of these is a listed name, though two of them lead to a real package when taken as a
    // path.
    qint64 size = -1;
    for (const QString &name : {QStringLiteral("yt-dlp"), QStringLiteral("../yt-dlp-a"),
                                dir.filePath("yt-dlp-a"), QString()})
        QCOMPARE(catalog.openPackage(name, &size), -1);
}

void PackageCatalogTest::leftOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");

    // Newer than the 2025.09.26 of the good neighbour, so a file that is wrongly let in would also
    // take over as the newest.
    const QByteArray good = versionScript("2025.11.01");
    QTest::newRow("not executable") << "yt-dlp-new"
                                    << "plain" << good;
    QTest::newRow("only others may run it") << "yt-dlp-new"
                                            << "others" << good;
    QTest::newRow("hidden") << ".yt-dlp"
                            << "file" << good;
    QTest::newRow("folder") << "yt-dlp.d"
                            << "folder" << good;
    // The target is a working build; being a link is the only thing against it.
    QTest::newRow("link to a file outside") << "yt-dlp-new"
                                            << "link" << good;
    QTest::newRow("fifo") << "yt-dlp-new"
                          << "fifo" << QByteArray();
    // The printed version is fine, but the exit code counts too.
    QTest::newRow("exit code 1") << "yt-dlp-new"
                                 << "file" << script("echo 2025.11.01; exit 1");
    QTest::newRow("killed") << "yt-dlp-new"
                            << "file" << script("echo 2025.11.01; kill -KILL $$");
    QTest::newRow("prints nothing") << "yt-dlp-new"
                                    << "file" << script(":");
    QTest::newRow("prints blanks") << "yt-dlp-new"
                                   << "file" << script("printf ' \\n\\t\\n'");
    // Prints its version at once and then stays. Printing is not enough; the probe also has to end
    // in time.
    QTest::newRow("hangs") << "yt-dlp-new"
                           << "file" << script("echo 2025.11.01; sleep 30");
    QTest::newRow("65 characters") << "yt-dlp-new"
                                   << "file" << versionScript(QByteArray(65, '9'));
    QTest::newRow("100 characters") << "yt-dlp-new"
                                    << "file" << versionScript(QByteArray(100, '9'));
    // \303\251 are the octal codes of the two UTF-8 bytes of one accented letter, so this is
    // well-formed text that is still refused.
    QTest::newRow("non-ASCII") << "yt-dlp-new"
                               << "file" << script("printf '2025.11.01\\303\\251\\n'");
    QTest::newRow("tab inside") << "yt-dlp-new"
                                << "file" << script("printf '2025\\t11.01\\n'");
    QTest::newRow("two lines") << "yt-dlp-new"
                               << "file" << script("echo 2025.11.01; echo beta");
    // The seed is fixed, so each run uses the same 4096 bytes, filled as 1024 words of 32 bits.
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
        // Mode 0645: others may execute the file, its owner may not. A check that accepts any
        // execute bit would let it in.
        QVERIFY(writeFile(path, content, kPlain | QFileDevice::ReadOther | QFileDevice::ExeOther));
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(name));
        // With the execute bits of a package, only being a folder keeps it out.
        QVERIFY(QFile::setPermissions(path, kExecutable));
        // A good build one level down, which shows that the scan does not go into subfolders.
        QVERIFY(writeFile(QDir(path).filePath("yt-dlp-inner"), content));
    } else if (kind == "link") {
        QVERIFY(writeFile(outside.filePath("yt-dlp-outside"), content));
        QVERIFY(QFile::link(outside.filePath("yt-dlp-outside"), path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0755), 0);
        // The mode given to mkfifo() is cut down by the umask; this sets it exactly.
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
    // Both point at the same element, so the bad file did not win with its newer version either.
    QCOMPARE(snapshot->newest(), snapshot->find("yt-dlp"));
}

void PackageCatalogTest::probeRunsAloneInAScratchFolder()
{
    QTemporaryDir dir;
    QTemporaryDir records;
    QVERIFY(dir.isValid() && records.isValid());
    // The name goes into the shell script between single quotes. The script notes there which HOME
    // it was given, for the checks after the scan. It gathers the name of each failed condition in
    // `r` and prints the expected version only if `r` stayed empty.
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

    // Set in the test's own environment, which a child process inherits unless it is given
    // another. It is removed straight after the scan, before a failed check can leave the test and
    // pass it on to later ones.
    qputenv("SONORIFT_PROBE_SECRET", "do-not-pass");
    PackageCatalog catalog(dir.path(), 5000);
    const int count = catalog.rescan();
    qunsetenv("SONORIFT_PROBE_SECRET");
    QCOMPARE(count, 1);
    // If a condition failed, the script printed for example "bad: path cwd" instead, so this
    // comparison shows which one.
    QCOMPARE(catalog.snapshot()->packages.at(0).version, QStringLiteral("2025.12.01"));

    const QString home = QString::fromLocal8Bit(readFile(records.filePath("seen"))).trimmed();
    QVERIFY(!home.isEmpty());
    QVERIFY(home != QString::fromLocal8Bit(TestEnvironment::home()));
    // The probe must not leave its files among the packages, where a scan could come across them.
    QVERIFY(!home.startsWith(dir.path()));
    QVERIFY2(!QFileInfo::exists(home), qPrintable(home)); // a scratch folder, removed after
}

void PackageCatalogTest::hangingProbeIsKilledWithItsChildren()
{
    QTemporaryDir dir;
    QTemporaryDir records;
    QVERIFY(dir.isValid() && records.isValid());
    const QString pidFile = records.filePath("pid");
    // The child sleeps in the background while the script waits for it, so ending only the
    // script's own process would leave the child running. `$!` is the child's pid, written before
    // the version is printed.
    QVERIFY(writeFile(dir.filePath("yt-dlp"),
                      script("sleep 30 &\necho $! > '" + QFile::encodeName(pidFile) +
                             "'\necho 2025.11.01\nwait")));

    // Time enough for the probe to write its child's pid on any machine.
    PackageCatalog catalog(dir.path(), 5000);
    QElapsedTimer timer;
    timer.start();
    // A version was printed, but the script did not end within the 5 s, so it is not listed.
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
    // Each run adds one line to a record file outside the package folder, so the number of lines
    // is the number of probes. Writing the record into the package itself would change the file
    // and spoil the test.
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
    // Held until the end of the test, to see that later scans do not alter it.
    const auto before = catalog.snapshot();
    QCOMPARE(catalog.rescan(), 1);
    QCOMPARE(runs("good"), 1);
    // The failure is remembered as well: a broken build is not run again until its file changes.
    QCOMPARE(runs("broken"), 1);
    QCOMPARE(catalog.snapshot()->packages.at(0).version, QStringLiteral("2025.09.26"));

    // A new build under the same name.
    const QByteArray second = counting(goodRuns, "2025.10.01.1");
    QVERIFY(writeFile(goodPath, second));
    QCOMPARE(catalog.rescan(), 1);
    QCOMPARE(runs("good"), 2);
    // Points into the catalog's current snapshot and is used up before the next rescan() replaces
    // that.
    const Package *updated = catalog.snapshot()->find("yt-dlp");
    QVERIFY(updated);
    QCOMPARE(updated->version, QStringLiteral("2025.10.01.1"));
    QCOMPARE(updated->md5.toLatin1(), md5Hex(second));
    QCOMPARE(updated->size, qint64(second.size()));

    // Same size and modification time, as a copy that keeps times would leave it.
    const QDateTime modified = QFileInfo(goodPath).lastModified();
    const QByteArray third = counting(goodRuns, "2025.10.01.2");
    // A precondition: ".1" and ".2" keep the length the same, so the size gives nothing away.
    QCOMPARE(third.size(), second.size());
    // Lets the clock of the file system move on, so the change time of the next write differs from
    // the last one.
    QTest::qWait(50);
    QVERIFY(writeFile(goodPath, third));
    {
        QFile file(goodPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Done after the content is written, as the write itself sets a new modification time.
        // Setting it back also updates the change time, which cannot be set by hand and is the
        // only trace left.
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
    // 2025.11.01 against 2025.10.01.2: 11 is above 10 in the second part, and the extra fourth
    // part does not come into it.
    QCOMPARE(catalog.snapshot()->newest()->fileName, QStringLiteral("yt-dlp-broken"));

    QVERIFY(QFile::remove(goodPath));
    QCOMPARE(catalog.rescan(), 1);
    QVERIFY(!catalog.snapshot()->find("yt-dlp"));
    QCOMPARE(catalog.snapshot()->packages.at(0).fileName, QStringLiteral("yt-dlp-broken"));
    // Put back unchanged in content, it is a new file to be probed.
    QVERIFY(writeFile(goodPath, first));
    QCOMPARE(catalog.rescan(), 2);
    // The fourth run: what was known about the file was dropped when it vanished, although its
    // first content is back.
    QCOMPARE(runs("good"), 4);

    // What a reader held on to is untouched by later scans.
    QCOMPARE(before->packages.size(), 1);
    QCOMPARE(before->packages.at(0).version, QStringLiteral("2025.09.26"));
    QCOMPARE(before->packages.at(0).md5.toLatin1(), md5Hex(first));
    // A scan puts a new snapshot in place instead of changing the old one, so a reader can keep
    // using the old one.
    QVERIFY(before != catalog.snapshot());
}

void PackageCatalogTest::fileChangedWhileProbedWaitsForTheNextScan()
{
    QTemporaryDir dir;
    QTemporaryDir records;
    QVERIFY(dir.isValid() && records.isValid());
    const QString path = dir.filePath("yt-dlp");
    // Present once the first probe has run, which makes the script change itself only that one
    // time. The '#' it adds comes after the exit line, so the grown script still runs as before.
    const QByteArray marker = QFile::encodeName(records.filePath("changed"));
    // Grows itself during its first probe, after the listing and before the hash.
    QVERIFY(writeFile(path, script("[ -e '" + marker + "' ] || { : > '" + marker +
                                   "'; printf '#' >> \"$0\"; }\necho 2025.11.01")));

    PackageCatalog catalog(dir.path(), 5000);
    // The probe itself went well and printed a version, but the file is no longer the one that was
    // listed, so the result is dropped.
    QCOMPARE(catalog.rescan(), 0);
    QVERIFY(QFileInfo::exists(records.filePath("changed")));
    // The marker now exists, the file holds still and it is accepted. The digest and size below
    // are those of the grown file.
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
    // The working directory belongs to the whole process, so it has to be put back for the tests
    // that follow.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    PackageCatalog catalog(folder.isEmpty() ? folder : dir.filePath(folder), 5000);
    // Before the first scan there is already a snapshot, an empty one, so readers need no check
    // for null.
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

void PackageCatalogTest::swappedPackage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");   // what stands there after, when a file
    QTest::addColumn<QString>("versionAfter"); // once scanned again; empty: not listed
    const QByteArray newer = versionScript("2025.11.01");
    QTest::newRow("link to a file outside") << "link outside" << QByteArray() << QString();
    QTest::newRow("fifo") << "fifo" << QByteArray() << QString();
    QTest::newRow("removed") << "removed" << QByteArray() << QString();
    // The same bytes as before, but in a different file. It is refused all the same until it has
    // been scanned, and then offered under the same version.
    QTest::newRow("other file, same bytes")
        << "other file" << versionScript("2025.10.01") << "2025.10.01";
    // The new script has the same length as the old one, which swapPackage() demands for this
    // kind.
    QTest::newRow("rewritten in place") << "rewritten in place" << newer << "2025.11.01";
}

// Between two scans the package is replaced: nothing is opened or offered that was not
// probed and hashed, and the next scan sorts it out.
void PackageCatalogTest::swappedPackage()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, versionAfter);

    QTemporaryDir dir;
    QTemporaryDir outside;
    QVERIFY(dir.isValid() && outside.isValid());
    const QString secret = outside.filePath("signing.key");
    QVERIFY(writeFile(secret, "not for download\n", kPlain));
    const QString path = dir.filePath("yt-dlp");
    const QByteArray first = versionScript("2025.10.01");
    const QByteArray old = versionScript("2025.09.26");
    QVERIFY(writeFile(path, first));
    // An older build that stays untouched, so there is something left to offer while the newer one
    // is refused.
    QVERIFY(writeFile(dir.filePath("yt-dlp-old"), old));

    PackageCatalog catalog(dir.path(), 5000);
    QCOMPARE(catalog.rescan(), 2);
    QCOMPARE(catalog.newestReady()->fileName, QStringLiteral("yt-dlp"));
    qint64 size = 0;
    QCOMPARE(readAndClose(catalog.openPackage("yt-dlp", &size)), first);

    QVERIFY(swapPackage(path, kind, secret, content));
    QVERIFY(catalog.snapshot()->find("yt-dlp")); // not scanned yet
    // Still listed, yet not opened: openPackage() looks at what stands at the path now and not
    // only at the list.
    QCOMPARE(catalog.openPackage("yt-dlp", &size), -1);
    std::optional<Package> ready = catalog.newestReady();
    QVERIFY(ready);
    // newestReady() passes over the changed file and falls back to the next newest one that is
    // still as scanned.
    QCOMPARE(ready->fileName, QStringLiteral("yt-dlp-old"));
    QCOMPARE(ready->md5.toLatin1(), md5Hex(old));

    // The count is not checked here because it depends on the row: 1 if the swapped file drops
    // out, 2 if it is accepted.
    catalog.rescan();
    ready = catalog.newestReady();
    QVERIFY(ready);
    if (versionAfter.isEmpty()) {
        QVERIFY(!catalog.snapshot()->find("yt-dlp"));
        QCOMPARE(catalog.openPackage("yt-dlp", &size), -1);
        QCOMPARE(ready->fileName, QStringLiteral("yt-dlp-old"));
    } else {
        QCOMPARE(ready->fileName, QStringLiteral("yt-dlp"));
        QCOMPARE(ready->version, versionAfter);
        QCOMPARE(ready->md5.toLatin1(), md5Hex(content));
        QCOMPARE(ready->sha256.toLatin1(), sha256Hex(content));
        QCOMPARE(readAndClose(catalog.openPackage("yt-dlp", &size)), content);
    }
    // The file behind the link was not written to either.
    QCOMPARE(readFile(secret), QByteArray("not for download\n"));
}

void PackageCatalogTest::backgroundScanServesWhatIsReady()
{
    QTemporaryDir dir;
    QTemporaryDir records;
    QVERIFY(dir.isValid() && records.isValid());
    // The script writes its own pid and then replaces itself by the sleep through `exec`, which
    // keeps the pid. This one number therefore stands for the probe until it ends.
    const QString pidFile = records.filePath("pid");
    QVERIFY(writeFile(dir.filePath("yt-dlp"), versionScript("2025.09.26")));
    // Listed first, and never answers.
    QVERIFY(writeFile(dir.filePath("yt-dlp-0-hangs"),
                      script("echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 100000")));

    // A time-out far beyond the test: only stopping ends the hanging probe.
    PackageCatalog catalog(dir.path(), 600000);
    // Atomic because the report may be made from another thread than the one that reads it here.
    std::atomic<int> reports{0};
    catalog.startScanning(3600000, [&reports](const PackageCatalog::Snapshot &) { ++reports; });

    // The good build shows up although the scan is still busy with the other one: results are
    // published as they come, not at the end of a scan.
    QTRY_VERIFY_WITH_TIMEOUT(catalog.snapshot()->find("yt-dlp"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(readPid(pidFile) > 0, 30000);
    const qint64 pid = readPid(pidFile);
    QVERIFY(ChildProcesses::isAlive(pid)); // still being probed, and yet:
    const std::optional<Package> ready = catalog.newestReady();
    QVERIFY(ready);
    QCOMPARE(ready->version, QStringLiteral("2025.09.26"));
    QCOMPARE(reports.load(), 0); // the first scan is not over

    catalog.stop();
    // Checked at once and without polling: when stop() returns, the probe has to be gone already.
    QVERIFY(!ChildProcesses::isAlive(pid));
    QVERIFY(!catalog.snapshot()->find("yt-dlp-0-hangs"));
    // A scan that was broken off is not reported as a finished one.
    QCOMPARE(reports.load(), 0);
    QCOMPARE(catalog.snapshot()->packages.size(), 1);
}

void PackageCatalogTest::changedPackageIsLookedAtSoon()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("yt-dlp");
    QVERIFY(writeFile(path, versionScript("2025.09.26")));

    PackageCatalog catalog(dir.path(), 5000);
    QMutex lock;
    QStringList offered; // newest version, per report
    // An hour between scans: only the change found on the way can bring the next one.
    catalog.startScanning(3600000, [&](const PackageCatalog::Snapshot &snapshot) {
        QMutexLocker locker(&lock);
        offered << (snapshot.newest() ? snapshot.newest()->version : QString());
    });
    const auto reports = [&] {
        // Returns a copy made under the lock, since the callback may add to the list while the
        // test compares it.
        QMutexLocker locker(&lock);
        return offered;
    };
    QTRY_COMPARE_WITH_TIMEOUT(reports(), QStringList{"2025.09.26"}, 30000);

    const QByteArray second = versionScript("2025.11.01");
    QVERIFY(swapPackage(path, "rewritten in place", QString(), second));
    // Does two things. The only package has just changed, so there is nothing to offer; and by
    // noticing this, the call brings on the scan that the next line waits for.
    QVERIFY(!catalog.newestReady());
    // The extra parentheses keep the comma inside the braces from being read as the start of
    // another macro argument.
    QTRY_COMPARE_WITH_TIMEOUT(reports(), (QStringList{"2025.09.26", "2025.11.01"}), 30000);
    const std::optional<Package> ready = catalog.newestReady();
    QVERIFY(ready);
    QCOMPARE(ready->md5.toLatin1(), md5Hex(second));
    // The callback uses `lock` and `offered`, which were declared after the catalog and so are
    // destroyed before it. Scanning has to end first.
    catalog.stop();
}

void PackageCatalogTest::serviceStartsAndStopsBesideAHangingBuild_data()
{
    QTest::addColumn<bool>("killed"); // SIGKILL instead of SIGTERM
    QTest::newRow("SIGTERM") << false;
    // SIGKILL gives the service no chance to clean up, yet the build it was probing has to go as
    // well.
    QTest::newRow("SIGKILL") << true;
}

// The program as deployed: a build that never answers "--version" holds up neither the
// start, nor the other builds, nor SIGTERM; and it does not outlive the service.
void PackageCatalogTest::serviceStartsAndStopsBesideAHangingBuild()
{
    QFETCH(bool, killed);
    QTemporaryDir dir;
    QTemporaryDir records;
    QVERIFY(dir.isValid() && records.isValid());
    const QString pidFile = records.filePath("pid");
    const QByteArray good = versionScript("2025.09.26");
    QVERIFY(writeFile(dir.filePath("yt-dlp"), good));
    QVERIFY(writeFile(dir.filePath("yt-dlp-0-hangs"),
                      script("echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 100000")));

    // The longest probe time-out there is: ten minutes, far beyond every wait below.
    ServiceProcess service(dir.path(), {{"SONORIFT_SERVICE_PROBE_TIMEOUT", "600"}});
    QVERIFY(service.start());
    // Only the good build is counted; the other one is still being probed and stays off the list.
    QTRY_COMPARE_WITH_TIMEOUT(service.packagesOffered(), 1, 30000);
    const HttpAnswer check = get(service.port, signedUpdateCheck());
    QCOMPARE(check.status, 200);
    QCOMPARE(check.json().value("version").toString(), QStringLiteral("2025.09.26"));
    QCOMPARE(check.json().value("md5").toString().toLatin1(), md5Hex(good));
    QTRY_VERIFY_WITH_TIMEOUT(readPid(pidFile) > 0, 30000);
    const qint64 pid = readPid(pidFile);
    QVERIFY(ChildProcesses::isAlive(pid));

    if (killed) {
        service.process.kill();
        QVERIFY(service.process.waitForFinished(30000));
    } else {
        service.process.terminate();
        QVERIFY(service.process.waitForFinished(30000));
        // The service ended by its own exit and was not cut down by the signal.
        QCOMPARE(service.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.process.exitCode(), 0);
    }
    // Polled, because a service that was killed cannot wait for its child, so the end of the child
    // may come a little after its own.
    QTRY_VERIFY_WITH_TIMEOUT(!ChildProcesses::isAlive(pid), 30000);
}

void PackageCatalogTest::servedPackageIsTheProbedFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to the signing key") << "link outside";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("other file") << "other file";
}

// Through the real service: what /packages/ sends is the file that was probed.
void PackageCatalogTest::servedPackageIsTheProbedFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QTemporaryDir outside;
    QVERIFY(dir.isValid() && outside.isValid());
    const QString secret = outside.filePath("signing.key");
    // A text that is easy to recognise, so the answer can be searched for it after the swap.
    QVERIFY(writeFile(secret, "PRIVATE KEY MATERIAL\n", kPlain));
    const QByteArray package = versionScript("2025.10.01");
    QVERIFY(writeFile(dir.filePath("yt-dlp"), package));

    ServiceProcess service(dir.path());
    QVERIFY(service.start());
    QTRY_COMPARE_WITH_TIMEOUT(service.packagesOffered(), 1, 30000);
    const HttpAnswer before = get(service.port, "/packages/yt-dlp");
    QCOMPARE(before.status, 200);
    QCOMPARE(before.body, package);

    QVERIFY(swapPackage(dir.filePath("yt-dlp"), kind, secret, versionScript("2099.01.01")));
    // Sent straight after the swap, with a day between regular scans, so the service still has the
    // old entry in its list when it looks up the name.
    const HttpAnswer after = get(service.port, "/packages/yt-dlp");
    QCOMPARE(after.status, 404);
    QVERIFY(!after.body.contains("PRIVATE KEY"));
    // Still answering, so the request for the swapped file did not leave the service stuck, as
    // opening a fifo without a writer can.
    QCOMPARE(get(service.port, "/healthz").status, 200);
}

// A build rewritten in place is never offered with the checksums of its earlier bytes.
void PackageCatalogTest::updateAnswerIsNeverStale()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray first = versionScript("2025.10.01");
    const QByteArray second = versionScript("2025.11.01");
    QVERIFY(writeFile(dir.filePath("yt-dlp"), first));
    // Left alone throughout, so the service may fall back to it while the other build waits to be
    // scanned again.
    QVERIFY(writeFile(dir.filePath("yt-dlp-old"), versionScript("2025.09.26")));

    ServiceProcess service(dir.path());
    QVERIFY(service.start());
    QTRY_COMPARE_WITH_TIMEOUT(service.packagesOffered(), 2, 30000);
    // Every answer names a package whose bytes, as served, carry its checksums.
    const auto checkAnswer = [&service](QString *version) {
        const HttpAnswer check = get(service.port, signedUpdateCheck());
        // 503 is accepted as well: having nothing to offer for a moment is not a wrong answer.
        // `version` then keeps its earlier value, and the loop below goes on.
        if (check.status != 200)
            return check.status == 503;
        const QJsonObject json = check.json();
        // Only the path of the offered address is used and sent to the local port, whatever host
        // the address names.
        const HttpAnswer package =
            get(service.port, QUrl(json.value("download_url").toString()).path());
        *version = json.value("version").toString();
        return package.status == 200 &&
               md5Hex(package.body) == json.value("md5").toString().toLatin1() &&
               sha256Hex(package.body) == json.value("sha256").toString().toLatin1();
    };
    QString version;
    QVERIFY(checkAnswer(&version));
    QCOMPARE(version, QStringLiteral("2025.10.01"));

    QVERIFY(swapPackage(dir.filePath("yt-dlp"), "rewritten in place", QString(), second));
    QElapsedTimer clock;
    clock.start();
    // Asks at least once and checks each answer on the way, not just the last. Old checksums
    // together with the new bytes would fail at once, while an answer that names the older build
    // may pass.
    do {
        QVERIFY2(checkAnswer(&version), qPrintable(version));
    } while (version != QStringLiteral("2025.11.01") && clock.elapsed() < 30000);
    // The loop also ends when its 30 s are up; this tells that apart from the new build having
    // been offered.
    QCOMPARE(version, QStringLiteral("2025.11.01"));
}

SONORIFT_TEST_GUILESS_MAIN(PackageCatalogTest)

#include "tst_packagecatalog.moc"
