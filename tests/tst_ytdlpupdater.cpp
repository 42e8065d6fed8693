#include "pipeline/toolpaths.h"
#include "platform/updatedownloader.h"
#include "tests/support/standintools.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"
#include "updater/updatesignature.h"
#include "updater/ytdlpupdater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using Response = TestHttpServer::Response;

namespace {

// Given to the updater through the environment, then used again by the tests to work out the
// expected request signature and to search the log for a leak.
const QByteArray kKey = "updater-test-signing-key-7f3a";
const QString kCheckPath = QStringLiteral("/api/ytdlp_check.php");
const QString kPackagePath = QStringLiteral("/pkg/yt-dlp");

// These are globals because a Qt message handler is a plain function pointer and cannot carry a
// test object with it.
QStringList g_log;
// The ticks of a test's zero-interval timer: how many had come when each line was logged.
int g_ticks = 0;
// Runs parallel to g_log: entry i belongs to line i. A test that looks up ticks by line index has
// to clear both lists together before it starts capturing.
QList<int> g_ticksAtLine;
// Stays installed until qInstallMessageHandler(nullptr). While it is active, messages go only into
// g_log and not to the console, so the tests keep the captured stretch short.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log << message;
    g_ticksAtLine << g_ticks;
}

// The index of the first captured line containing `text`, -1 when none does.
qsizetype lineWith(const QString &text)
{
    for (qsizetype i = 0; i < g_log.size(); ++i) {
        if (g_log.at(i).contains(text))
            return i;
    }
    return -1;
}

// A tool answering "--version"; running it as <path> leaves <path>.ran, so a test can tell
// whether a file was ever executed under that name.
QByteArray tool(const QString &version)
{
    return StandInTools::package("version " + version.toUtf8());
}

// What the file answers to "--version"; only a test may wait for it.
QString versionOf(const QString &path)
{
    QProcess process;
    process.start(path, {QStringLiteral("--version")});
    // A program that cannot be started also ends up here, because waitForFinished() returns false
    // for a process that is not running. Every kind of failure gives an empty string, which
    // matches no expected version.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().section(u'\n', 0, 0);
}

// A missing or unreadable file gives an empty array, so comparing the result with a package also
// proves that the file exists.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives lower-case hex. Tests call toUpper() on it where they want to show that the updater
// ignores the case of a checksum.
QString md5Of(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString sha256Of(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// The maker's key pair and a stranger's, fixed so a failure can be replayed.
const QByteArray kMakerSeed =
    QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
// Used for the row signed by another key: the signature is well formed and covers the right
// message, but does not fit the configured public key.
const QByteArray kOtherSeed =
    QByteArray::fromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");

// Creates the parent folders as well, because init() only composes the paths and makes no folder
// below the temporary one. Existing content is truncated, so a test can call this again to swap
// the installed tool.
void writeTool(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    // Closing flushes the content and must come before anything runs the file: Linux refuses to
    // execute a file that is still open for writing.
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner));
}

// Makes a response whose body arrives in 1024-byte pieces. For 400 * 1024 bytes that is 400
// pieces, so an interval of 20 ms stretches the transfer to about 8 s and one of 50 ms to about 20
// s.
Response dripping(int bytes, int intervalMs)
{
    Response response = Response::bytes(QByteArray(bytes, 'x'), "application/octet-stream");
    response.dripChunkBytes = 1024;
    response.dripIntervalMs = intervalMs;
    return response;
}

} // namespace

// QTest calls init() before and cleanup() after every single data row, so each row has its own
// folder, server and updater. Only the request signing key is set once for the whole run.
class YtDlpUpdaterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void timingDefaults();
    void compareVersions_data();
    void compareVersions();
    void invalidPackageMemory();
    void unusableLocalToolIsRepaired_data();
    void unusableLocalToolIsRepaired();
    void signedReplies_data();
    void signedReplies();
    void oversizedPackage_data();
    void oversizedPackage();

    void checkDecisions_data();
    void checkDecisions();
    void installedChecksumRememberedThenSkipped();
    void unansweredCheckTriesThreeTimes();
    void requestIsSignedAndKeyNeverLogged();

    void downloadOutcomes_data();
    void downloadOutcomes();
    void transferEnds_data();
    void transferEnds();
    void hangingProbeLeavesEventLoopFree_data();
    void hangingProbeLeavesEventLoopFree();
    void lockedTargetAppliedAtNextStart();
    void pendingUpdateAtStart_data();
    void pendingUpdateAtStart();

private:
    // Replaces the updater with one constructed with `timing`.
    void makeUpdater(const YtDlpUpdater::Timing &timing);
    void serveCheck(const QString &version, const QString &md5, bool withMd5 = true);
    void start();
    bool waitForEnd(int timeoutMs = 60000);
    QString run(const QString &path) const { return versionOf(path); }

    // Members are destroyed in reverse order, so the updater goes first, then the server it talks
    // to, then the folder it writes to. cleanup() keeps the same order by hand.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<YtDlpUpdater> m_updater;
    // The per-user copy, the one the updater replaces. Its neighbours with ".new" and ".bak"
    // appended are the downloaded package and the old tool moved aside.
    QString m_target;
    // A second place to look for a tool when m_target does not exist. It is only asked for its
    // version; an update is still installed at m_target.
    QString m_hint;
    QStringList m_events; // "<signal> <argument>", terminal ones only
};

void YtDlpUpdaterTest::initTestCase()
{
    // Set before the first updater exists and left in place for all tests, since every check
    // request is signed with it.
    qputenv("SONORIFT_REQUEST_SIGNING_KEY", kKey);
}

void YtDlpUpdaterTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    // The server is new for each row, so its address has to be published again each time.
    qputenv("SONORIFT_UPDATE_CHECK_URL", m_server->url(kCheckPath).toString().toUtf8());
    // Neither of the two files exists yet. A test that writes nothing here exercises the case of
    // no installed tool.
    m_target = m_dir->filePath(QStringLiteral("user/bin/") + ToolPaths::ytDlpFileName());
    m_hint = m_dir->filePath(QStringLiteral("app/bin/") + ToolPaths::ytDlpFileName());
    // The updater stores rejected packages and the pending update in these settings. They survive
    // the updater object and even the process, so a leftover entry from an earlier row could
    // suppress a download in this one.
    QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift")).clear();
    // Only the pause is short by default: every time-out that a test expects to be met
    // keeps the program's long default, a test that wants one to fire shortens just that.
    YtDlpUpdater::Timing timing;
    timing.retryPauseMs = 100;
    makeUpdater(timing);
}

// Starts from an empty event list and records each terminal signal as one string, such as
// "finished 2025.10.01". The connections belong to the new updater and vanish with it, so after a
// replacement the old one can add nothing to m_events.
void YtDlpUpdaterTest::makeUpdater(const YtDlpUpdater::Timing &timing)
{
    m_events.clear();
    m_updater = std::make_unique<YtDlpUpdater>(timing, nullptr);
    connect(m_updater.get(), &YtDlpUpdater::upToDate, this,
            [this](const QString &v) { m_events << QStringLiteral("upToDate ") + v; });
    connect(m_updater.get(), &YtDlpUpdater::updateFinished, this,
            [this](const QString &v) { m_events << QStringLiteral("finished ") + v; });
    connect(m_updater.get(), &YtDlpUpdater::updateFailed, this,
            [this](const QString &e) { m_events << QStringLiteral("failed ") + e; });
}

// Runs after a failed check too, which matters because QVERIFY leaves the test at once and may
// skip the test's own clean-up.
void YtDlpUpdaterTest::cleanup()
{
    qInstallMessageHandler(nullptr);
    // The updater goes first, so that nothing is still talking to the server or using the folder
    // when those disappear.
    m_updater.reset();
    m_server.reset();
    m_dir.reset();
    // Only signedReplies() sets this. If it stayed, later tests would fail, because their replies
    // from serveCheck() carry no signature.
    qunsetenv("SONORIFT_UPDATE_PUBLIC_KEY");
}

// Publishes a check reply that points to kPackagePath; the package itself needs a route of its
// own. Without withMd5 the key is absent from the JSON altogether, which is a different case from
// a wrong checksum.
void YtDlpUpdaterTest::serveCheck(const QString &version, const QString &md5, bool withMd5)
{
    QJsonObject reply{{QStringLiteral("version"), version},
                      {QStringLiteral("download_url"), m_server->url(kPackagePath).toString()}};
    if (withMd5)
        reply.insert(QStringLiteral("md5"), md5);
    m_server->setRoute(kCheckPath, Response::json(QJsonDocument(reply).toJson()));
}

// Returns before the check has ended; the outcome arrives later in m_events. It may be called
// again on the same updater once a terminal event has come.
void YtDlpUpdaterTest::start()
{
    m_updater->checkForUpdates(m_target, m_hint);
}

// Returns as soon as one terminal event is there. Clear m_events before a second start() in the
// same test, or this returns at once with the old event.
bool YtDlpUpdaterTest::waitForEnd(int timeoutMs)
{
    return QTest::qWaitFor([this] { return !m_events.isEmpty(); }, timeoutMs);
}

void YtDlpUpdaterTest::timingDefaults()
{
    // What the program ships: an updater constructed with its parent alone.
    const YtDlpUpdater shipped(nullptr);
    // The other tests shorten some of these values, so this is the one place that pins the
    // defaults they start from.
    const YtDlpUpdater::Timing &timing = shipped.timing();
    QCOMPARE(timing.retryPauseMs, 3000);
    QCOMPARE(timing.attemptTimeoutMs, 20000);
    QCOMPARE(timing.fallbackStallMs, 20000);
    QCOMPARE(timing.fallbackTotalMs, 120000);
    QCOMPARE(timing.probeKillMs, 8000);
    QCOMPARE(timing.download.connectSendReceiveMs, 20000);
    QCOMPARE(timing.download.totalMs, 120000);
    // The cast comes first so that the product is a qint64 like the field, as QCOMPARE wants the
    // same type on both sides. The limit is 67108864 bytes.
    QCOMPARE(timing.download.maxBytes, qint64(64) * 1024 * 1024);
    QVERIFY(timing.downloadCaFile.isEmpty());
}

// Versions are compared part by part between the dots. For "2025.10.01" and "2025.09.26" the first
// parts are equal and the second decides, 10 over 9, whatever the days are.
void YtDlpUpdaterTest::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("newer") << "2025.10.01"
                           << "2025.09.26" << 1;
    QTest::newRow("equal") << "2025.09.26"
                           << "2025.09.26" << 0;
    QTest::newRow("placeholder older") << "0000.00.00"
                                       << "2024.01.01" << -1;
    // An empty version ranks even below the all-zero one, so a tool that reported nothing is older
    // than any version a server can name.
    QTest::newRow("empty older") << ""
                                 << "0000.00.00" << -1;
    // Plain code units decide here: "a" is 0x61 and "B" is 0x42, so the lower-case letter is the
    // greater one, unlike in dictionary order.
    QTest::newRow("case-sensitive code units") << "a"
                                               << "B" << 1;
    // Parts are numbers, not text: one digit less is not older.
    QTest::newRow("two-digit month after one-digit") << "2025.10.01"
                                                     << "2025.9.30" << 1;
    QTest::newRow("two-digit day after one-digit") << "2025.10.10"
                                                   << "2025.10.9" << 1;
    QTest::newRow("leading zeros do not count") << "2025.10.01"
                                                << "2025.10.1" << 0;
    QTest::newRow("nightly build after its day") << "2025.10.01.232012"
                                                 << "2025.10.01" << 1;
    // The left number has 24 digits and the right one 23, while an unsigned 64-bit integer ends at
    // 20. Converting the parts to integers would overflow, so the comparison has to work on the
    // digits.
    QTest::newRow("numbers beyond 64 bits") << "100000000000000000000000"
                                            << "99999999999999999999999" << 1;
    QTest::newRow("number then text by the number") << "2025.10.1rc"
                                                    << "2025.9.30" << 1;
    // Both last parts start with the number 1, so the rest is compared as text and "b" ranks above
    // "a".
    QTest::newRow("same number, text decides") << "2025.10.01b"
                                               << "2025.10.01a" << 1;
    // Where one part is a number and the other is text, the text ranks higher, however large the
    // number is.
    QTest::newRow("text part after a number") << "2025.10.dev"
                                              << "2025.10.99" << 1;
    // The empty second part ranks below the 0 opposite it, so an empty part does not count as
    // zero.
    QTest::newRow("empty part before a number") << "2025..01"
                                                << "2025.0.01" << -1;
}

void YtDlpUpdaterTest::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(YtDlpUpdater::compareVersions(a, b), expected);
    // Swapping the arguments must flip the sign, which covers every row from both sides and
    // catches a rule that treats only its first argument correctly.
    QCOMPARE(YtDlpUpdater::compareVersions(b, a), -expected);
}

// The memory holds a version together with a checksum, kept in the settings. These static
// functions need no updater object, so the test works on the stored entry directly.
void YtDlpUpdaterTest::invalidPackageMemory()
{
    const QString v = QStringLiteral("2025.10.01");
    // A package without a checksum cannot be told from another one, so nothing may be stored for
    // it, not even the version key.
    YtDlpUpdater::rememberInvalidPackage(v, QString());
    QVERIFY(!QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift"))
                 .contains(QStringLiteral("YtDlpUpdater/InvalidVersion")));
    YtDlpUpdater::rememberInvalidPackage(v, QStringLiteral("abcdef"));
    // The case of the checksum does not matter: stored in lower case, asked in upper case, still
    // the same package.
    QVERIFY(YtDlpUpdater::isKnownInvalidPackage(v, QStringLiteral("ABCDEF")));
    // The same checksum under another version is not a match, because both halves of the pair have
    // to agree.
    QVERIFY(!YtDlpUpdater::isKnownInvalidPackage(QStringLiteral("2025.10.02"),
                                                 QStringLiteral("abcdef")));
    QVERIFY(!YtDlpUpdater::isKnownInvalidPackage(v, QString()));
    // Forgetting names a pair too. A different checksum must leave the stored entry alone, while
    // the same one in mixed case removes it.
    YtDlpUpdater::forgetInvalidPackage(v, QStringLiteral("123456"));
    QVERIFY(YtDlpUpdater::isKnownInvalidPackage(v, QStringLiteral("abcdef")));
    YtDlpUpdater::forgetInvalidPackage(v, QStringLiteral("AbCdEf"));
    QVERIFY(!YtDlpUpdater::isKnownInvalidPackage(v, QStringLiteral("abcdef")));
}

void YtDlpUpdaterTest::unusableLocalToolIsRepaired_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    QTest::newRow("empty file") << QByteArray() << true;
#ifndef Q_OS_WIN
    // Left out on Windows, which has no executable permission bit to take away.
    QTest::newRow("not executable") << tool(QStringLiteral("2025.09.26")) << false;
#endif
    // The text contains a zero byte, so its length must come from sizeof, less one for the
    // terminator. Measured as a C string it would stop at that byte.
    static const char garbage[] = "\x7f\x01garbage\xff\xfe\x00\x13 not a program";
    QTest::newRow("garbage bytes") << QByteArray(garbage, sizeof garbage - 1) << true;
    // This one starts and ends normally but with a failure code, so its answer must not be used.
    QTest::newRow("exits 1") << StandInTools::package("exit 1") << true;
    // This one succeeds and prints a line, but the line does not look like a version.
    QTest::newRow("prints no version") << tool(QStringLiteral("not-a-version")) << true;
}

void YtDlpUpdaterTest::unusableLocalToolIsRepaired()
{
    // A per-user copy that cannot tell its version counts as none at all, so the check
    // runs and puts a working copy in its place.
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    writeTool(m_target, content);
    // writeTool() always makes the file executable, so the permission is taken away again
    // afterwards.
    if (!executable)
        QVERIFY(QFile::setPermissions(m_target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QByteArray package = tool(QStringLiteral("2025.10.01"));
    m_server->setRoute(kPackagePath, Response::bytes(package, "application/octet-stream"));
    serveCheck(QStringLiteral("2025.10.01"), md5Of(package));

    start();
    QVERIFY(waitForEnd());
    QCOMPARE(m_events, QStringList{QStringLiteral("finished 2025.10.01")});
    // One request is enough: a broken local tool must not make the updater repeat its check.
    QCOMPARE(m_server->requestCount(kCheckPath), 1);
    QCOMPARE(contentOf(m_target), package);
    QCOMPARE(run(m_target), QStringLiteral("2025.10.01"));
}

void YtDlpUpdaterTest::signedReplies_data()
{
    QTest::addColumn<QString>("key");       // the configured key: "maker", "none", "unusable"
    QTest::addColumn<QString>("signer");    // "maker", "other", "random", "none"
    QTest::addColumn<QString>("tampered");  // the field changed after signing, or ""
    QTest::addColumn<bool>("withSha256");   // the reply carries "sha256"
    QTest::addColumn<bool>("otherPackage"); // the signed sha256 is not the package's
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("logged"); // a line that must be in the log

    // An update reports the version the server offered, whereas a refused reply reports the
    // version already installed. A refusal is thus an ordinary "up to date" and not an error for
    // the user.
    const QString installed = QStringLiteral("finished 2025.10.01");
    const QString refused = QStringLiteral("upToDate 2025.09.26");
    const QString invalid = QStringLiteral("signature is invalid");
    QTest::newRow("signed by the maker") << "maker"
                                         << "maker"
                                         << "" << true << false << installed << "";
    // With no public key configured an unsigned reply is accepted and the md5 alone guards the
    // package. The log has to say that the reply was not authenticated.
    QTest::newRow("no key configured") << "none"
                                       << "none"
                                       << "" << false << false << installed << "not authenticated";
    QTest::newRow("no signature") << "maker"
                                  << "none"
                                  << "" << true << false << refused << "signature is missing";
    QTest::newRow("random signature") << "maker"
                                      << "random"
                                      << "" << true << false << refused << invalid;
    QTest::newRow("signed by another key") << "maker"
                                           << "other"
                                           << "" << true << false << refused << invalid;
    // This row and the next three change one signed field each, which shows that the signature
    // covers all four of them.
    QTest::newRow("version changed") << "maker"
                                     << "maker"
                                     << "version" << true << false << refused << invalid;
    QTest::newRow("address changed") << "maker"
                                     << "maker"
                                     << "download_url" << true << false << refused << invalid;
    QTest::newRow("md5 changed") << "maker"
                                 << "maker"
                                 << "md5" << true << false << refused << invalid;
    QTest::newRow("sha256 changed") << "maker"
                                    << "maker"
                                    << "sha256" << true << false << refused << invalid;
    // The signature was made over a message that included the sha256, but the reply leaves the
    // field out. It is refused before any download.
    QTest::newRow("no sha256") << "maker"
                               << "maker"
                               << "" << false << false << refused << "no valid sha256";
    // Signature and md5 are both right here, so the reply is accepted and the package fetched.
    // Only then does the signed sha256 turn out to belong to other content, which makes this a
    // failure and not a refusal.
    QTest::newRow("package is not the signed one")
        << "maker"
        << "maker"
        << "" << true << true << "failed SHA-256 checksum mismatch"
        << "SHA-256 mismatch";
    // A configured key that cannot be read must refuse every reply. Treating it like a missing key
    // would silently turn the signature check off.
    QTest::newRow("unusable key") << "unusable"
                                  << "maker"
                                  << "" << true << false << refused << "key is unusable";
}

void YtDlpUpdaterTest::signedReplies()
{
    QFETCH(QString, key);
    QFETCH(QString, signer);
    QFETCH(QString, tampered);
    QFETCH(bool, withSha256);
    QFETCH(bool, otherPackage);
    QFETCH(QString, expected);
    QFETCH(QString, logged);

    // For "none" the variable is simply left unset, which relies on cleanup() having removed it
    // after the previous row.
    if (key == QLatin1String("maker"))
        qputenv("SONORIFT_UPDATE_PUBLIC_KEY",
                UpdateSignature::publicKeyFromSeed(kMakerSeed).toBase64());
    else if (key == QLatin1String("unusable"))
        qputenv("SONORIFT_UPDATE_PUBLIC_KEY", "not//a=key");
    const QByteArray old = tool(QStringLiteral("2025.09.26"));
    writeTool(m_target, old);
    const QByteArray package = tool(QStringLiteral("2025.10.01"));
    m_server->setRoute(kPackagePath, Response::bytes(package, "application/octet-stream"));

    // The fields as signed; a tampered one is then replaced in the reply alone.
    QJsonObject fields{{QStringLiteral("version"), QStringLiteral("2025.10.01")},
                       {QStringLiteral("download_url"), m_server->url(kPackagePath).toString()},
                       {QStringLiteral("md5"), md5Of(package)},
                       {QStringLiteral("sha256"),
                        sha256Of(otherPackage ? QByteArray("another package") : package)}};
    // Built while all fields still have their signed values. It has to come before the tampering
    // below, or the changed field would be covered by the signature as well.
    const QByteArray message =
        UpdateSignature::message(fields.value(QStringLiteral("version")).toString(),
                                 fields.value(QStringLiteral("download_url")).toString(),
                                 fields.value(QStringLiteral("md5")).toString(),
                                 fields.value(QStringLiteral("sha256")).toString());
    QByteArray signature;
    if (signer == QLatin1String("maker"))
        signature = UpdateSignature::sign(kMakerSeed, message);
    else if (signer == QLatin1String("other"))
        signature = UpdateSignature::sign(kOtherSeed, message);
    else if (signer == QLatin1String("random"))
        signature = QCryptographicHash::hash("random", QCryptographicHash::Sha512);
    // For the signer "none" the array is empty and the reply gets no "signature" field at all.
    if (!signature.isEmpty()) {
        QCOMPARE(signature.size(), 64);
        fields.insert(QStringLiteral("signature"), QString::fromLatin1(signature.toBase64()));
    }
    // From here on the reply differs from what was signed, in exactly the one field the row names.
    if (tampered == QLatin1String("version"))
        fields.insert(tampered, QStringLiteral("2025.10.02"));
    else if (tampered == QLatin1String("download_url"))
        fields.insert(tampered, m_server->url(QStringLiteral("/elsewhere")).toString());
    else if (tampered == QLatin1String("md5"))
        fields.insert(tampered, md5Of("another package"));
    else if (tampered == QLatin1String("sha256"))
        fields.insert(tampered, sha256Of("another package"));
    if (!withSha256)
        fields.remove(QStringLiteral("sha256"));
    m_server->setRoute(kCheckPath, Response::json(QJsonDocument(fields).toJson()));
    // The changed address serves the very same good package. If the updater followed it, the
    // update would succeed and the test would notice, so a refusal cannot come from a broken
    // download.
    m_server->setRoute(QStringLiteral("/elsewhere"),
                       Response::bytes(package, "application/octet-stream"));

    g_log.clear();
    qInstallMessageHandler(captureMessage);
    start();
    bool ended = waitForEnd();
    // A second check of the same run does not repeat the line about unauthenticated replies.
    const QStringList first = m_events;
    // waitForEnd() would return immediately if the event of the first check were still in the
    // list.
    m_events.clear();
    if (ended) {
        start();
        ended = waitForEnd();
    }
    // Taken off before the first QVERIFY, so that a failing check can print its message normally.
    qInstallMessageHandler(nullptr);
    QVERIFY(ended);

    QCOMPARE(first, QStringList{expected});
    const bool install = expected.startsWith(QLatin1String("finished"));
    // The content must hold after both checks: the second one finds either the new tool already in
    // place or the same reason to keep the old one.
    QCOMPARE(contentOf(m_target), install ? package : old);
    QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".new")));
    // A refused reply must cause no download from either address, not merely discard what was
    // downloaded.
    if (expected == QLatin1String("upToDate 2025.09.26"))
        QCOMPARE(m_server->requestCount(kPackagePath) +
                     m_server->requestCount(QStringLiteral("/elsewhere")),
                 0);
    if (!logged.isEmpty()) {
        const QStringList lines = g_log.filter(logged);
        QVERIFY2(!lines.isEmpty(), qPrintable(g_log.join(u'\n')));
        // Two checks have run, yet the line may appear only once.
        if (key == QLatin1String("none"))
            QCOMPARE(lines.size(), 1);
    }
    if (key != QLatin1String("none"))
        QVERIFY(g_log.filter(QStringLiteral("not authenticated")).isEmpty());
    // The signature itself must not end up in the log, in any line of either check.
    if (!signature.isEmpty()) {
        for (const QString &line : std::as_const(g_log))
            QVERIFY2(!line.contains(QString::fromLatin1(signature.toBase64())), qPrintable(line));
    }
}

// The limit is inclusive: a package of exactly maxBytes is installed, one byte more is refused.
// The message about the size ends the update at once, so the worker's refusal is not followed by a
// try through the fallback, and the request count stays at 1.
void YtDlpUpdaterTest::oversizedPackage_data()
{
    QTest::addColumn<int>("overLimit");    // the package's size minus the limit
    QTest::addColumn<bool>("workerFails"); // the worker gets a 500, so the fallback fetches
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("packageRequests");
    QTest::newRow("worker: one byte over")
        << 1 << false << "failed Update package is too large" << 1;
    // The first request is answered with a 500 and the second comes from the fallback, which has
    // to apply the same limit by itself. That makes 2 requests in all.
    QTest::newRow("fallback: one byte over")
        << 1 << true << "failed Update package is too large" << 2;
    QTest::newRow("exactly the limit") << 0 << false << "finished 2025.10.01" << 1;
}

void YtDlpUpdaterTest::oversizedPackage()
{
    // A package larger than the limit is never taken, and never fetched again either.
    QFETCH(int, overLimit);
    QFETCH(bool, workerFails);
    QFETCH(QString, expected);
    QFETCH(int, packageRequests);

    const QByteArray old = tool(QStringLiteral("2025.09.26"));
    writeTool(m_target, old);
    const QByteArray package = tool(QStringLiteral("2025.10.01"));
    // A copy and not a reference, since makeUpdater() destroys the updater that these values
    // belong to.
    YtDlpUpdater::Timing timing = m_updater->timing();
    // With overLimit 1 the limit is one byte less than the package, with 0 it is exactly its size.
    timing.download.maxBytes = package.size() - overLimit;
    makeUpdater(timing);
    serveCheck(QStringLiteral("2025.10.01"), md5Of(package));
    // The handler stays in the server until cleanup(), after this function's locals are gone, so
    // the counter is shared and not captured by reference.
    auto served = std::make_shared<int>(0);
    m_server->setHandler(kPackagePath, [served, package,
                                        workerFails](const TestHttpServer::Request &) {
        // The counter goes up on every request. Only the first one can get the 500, and only when
        // the row asks for it.
        return ++*served == 1 && workerFails ? Response::withStatus(500)
                                             : Response::bytes(package, "application/octet-stream");
    });

    start();
    QVERIFY(waitForEnd());
    QCOMPARE(m_events, QStringList{expected});
    QCOMPARE(m_server->requestCount(kPackagePath), packageRequests);
    QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".new")));
    QCOMPARE(contentOf(m_target), expected.startsWith(QLatin1String("finished")) ? package : old);
}

// Covers what the updater decides from the check reply alone. A row that does not end in
// "finished" must not request the package at all.
void YtDlpUpdaterTest::checkDecisions_data()
{
    QTest::addColumn<QString>("local");       // "" = none
    QTest::addColumn<QString>("hintVersion"); // "" = no tool at the hint
    QTest::addColumn<QByteArray>("reply");    // "" = a normal reply for 2025.10.01
    QTest::addColumn<bool>("storedInvalid");  // the offered pair, checksum upper-case
    QTest::addColumn<QString>("expected");

    // Left empty on purpose: it makes the test build a proper reply, which needs the server's
    // address and the package's checksum.
    const QByteArray normal;
    QTest::newRow("newer server") << "2025.09.26"
                                  << "" << normal << false << "finished 2025.10.01";
    // The blanks around the version have to be trimmed, otherwise it would not compare as equal to
    // the installed one.
    QTest::newRow("same version") << "2025.09.26"
                                  << "" << QByteArray(R"({"version":" 2025.09.26 ","md5":"00"})")
                                  << false << "upToDate 2025.09.26";
    QTest::newRow("older server") << "2025.09.26"
                                  << "" << QByteArray(R"({"version":"2025.09.25","md5":"00"})")
                                  << false << "upToDate 2025.09.26";
    // A reply that cannot be parsed counts as "nothing new" and does not bother the user with a
    // failure.
    QTest::newRow("not JSON") << "2025.09.26"
                              << "" << QByteArray("<html>oops</html>") << false
                              << "upToDate 2025.09.26";
    // The error field wins even though the same reply names a much newer version.
    QTest::newRow("error with version")
        << "2025.09.26"
        << "" << QByteArray(R"({"error":"Bad signature","version":"2099.01.01"})") << false
        << "failed Bad signature";
    QTest::newRow("known invalid package") << "2025.09.26"
                                           << "" << normal << true << "upToDate 2025.09.26";
    QTest::newRow("no local tool") << ""
                                   << "" << normal << false << "finished 2025.10.01";
    // The tool at the hint already has the offered version, so nothing is downloaded and m_target
    // stays absent.
    QTest::newRow("hint probed when target missing")
        << ""
        << "2025.10.01" << normal << false << "upToDate 2025.10.01";
}

void YtDlpUpdaterTest::checkDecisions()
{
    QFETCH(QString, local);
    QFETCH(QString, hintVersion);
    QFETCH(QByteArray, reply);
    QFETCH(bool, storedInvalid);
    QFETCH(QString, expected);

    const QByteArray package = tool(QStringLiteral("2025.10.01"));
    m_server->setRoute(kPackagePath, Response::bytes(package, "application/octet-stream"));
    if (reply.isEmpty())
        serveCheck(QStringLiteral("2025.10.01"), md5Of(package));
    else
        m_server->setRoute(kCheckPath, Response::json(reply));
    // Stored in upper case while the reply carries lower case, so the row also depends on the
    // comparison ignoring case.
    if (storedInvalid)
        YtDlpUpdater::rememberInvalidPackage(QStringLiteral("2025.10.01"),
                                             md5Of(package).toUpper());
    if (!local.isEmpty()) {
        writeTool(m_target, tool(local));
    }
    if (!hintVersion.isEmpty())
        writeTool(m_hint, tool(hintVersion));

    start();
    QVERIFY(waitForEnd());
    QCOMPARE(m_events, QStringList{expected});
    if (expected.startsWith(QLatin1String("finished"))) {
        QCOMPARE(contentOf(m_target), package);
        QCOMPARE(run(m_target), QStringLiteral("2025.10.01"));
        // After a successful swap neither the download nor the old tool moved aside may be left
        // behind.
        QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".new")));
        QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".bak")));
    } else {
        QCOMPARE(m_server->requestCount(kPackagePath), 0);
    }
}

// The server names a newer version but gives the checksum of the file that is already installed.
// Downloading would only bring the same bytes again, so the updater stays with what it has and
// remembers the pair to skip it next time.
void YtDlpUpdaterTest::installedChecksumRememberedThenSkipped()
{
    const QByteArray installed = tool(QStringLiteral("2025.09.26"));
    writeTool(m_target, installed);
    serveCheck(QStringLiteral("2025.10.01"), md5Of(installed).toUpper());
    start();
    QVERIFY(waitForEnd());
    QCOMPARE(m_events, QStringList{QStringLiteral("upToDate 2025.09.26")});
    QVERIFY(YtDlpUpdater::isKnownInvalidPackage(QStringLiteral("2025.10.01"), md5Of(installed)));

    // Another local file: only the remembered pair can stop the download now.
    writeTool(m_target, tool(QStringLiteral("2025.09.27")));
    m_events.clear();
    start();
    QVERIFY(waitForEnd());
    QCOMPARE(m_events, QStringList{QStringLiteral("upToDate 2025.09.27")});
    // This counts both checks. There is no package route here either, so an attempted download
    // could not have ended as "upToDate".
    QCOMPARE(m_server->requestCount(kPackagePath), 0);
}

void YtDlpUpdaterTest::unansweredCheckTriesThreeTimes()
{
    // The server never answers, so every attempt ends by its time-out; that is long enough
    // for each request to reach the server even on a slow machine.
    YtDlpUpdater::Timing timing = m_updater->timing();
    // Four times the usual test pause, so that a gap between requests stays measurable after the
    // 100 ms allowance made below.
    timing.retryPauseMs = 400;
    timing.attemptTimeoutMs = 1000;
    makeUpdater(timing);
    writeTool(m_target, tool(QStringLiteral("2025.09.26")));
    m_server->setRoute(kCheckPath, Response::withMode(Response::Mode::Hang));
    QElapsedTimer clock;
    clock.start();
    start();
    QVERIFY(waitForEnd());
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(m_events.size(), 1);
    // Only the beginning is compared, because the rest is the network layer's own text and differs
    // between systems.
    QVERIFY2(m_events.first().startsWith(QLatin1String("failed Network error: ")),
             qPrintable(m_events.first()));
    const QList<TestHttpServer::Request> requests = m_server->requests();
    QCOMPARE(requests.size(), 3);
    // Recorded on arrival, so a request may lag its send; the pause still separates them.
    for (int i = 1; i < requests.size(); ++i)
        QVERIFY(requests[i].elapsedMs - requests[i - 1].elapsedMs >= 400 - 100);
    // Three whole time-outs (coarse timers may fire 5 % early) and two pauses ...
    QVERIFY2(elapsed >= 3 * 950 + 2 * 400, QByteArray::number(elapsed).constData());
    // ... and the short time-out, not the default's 3 x 20 s.
    QVERIFY2(elapsed < 30000, QByteArray::number(elapsed).constData());
}

void YtDlpUpdaterTest::requestIsSignedAndKeyNeverLogged()
{
    const QByteArray package = tool(QStringLiteral("2025.10.01"));
    // The package is deliberately missing. The update then fails along both download paths, and
    // the log that is searched below covers them too.
    m_server->setRoute(kPackagePath, Response::withStatus(404));
    serveCheck(QStringLiteral("2025.10.01"), md5Of(package));
    g_log.clear();
    qInstallMessageHandler(captureMessage);
    start();
    QVERIFY(waitForEnd());
    qInstallMessageHandler(nullptr);

    const TestHttpServer::Request check = m_server->requests().first();
    QCOMPARE(check.path, kCheckPath);
    QCOMPARE(check.header("User-Agent"), QByteArray("Sonorift/1.0"));
    // The time stamp is in seconds since 1970. A minute of tolerance allows for a slow run and
    // still catches milliseconds or local time sent by mistake.
    const QByteArray ts = check.query.queryItemValue(QStringLiteral("ts")).toLatin1();
    QVERIFY(qAbs(ts.toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);
    // The signature is the hex HMAC-SHA256 over the time stamp's text exactly as sent, so the test
    // uses the raw query value and not the parsed number.
    QCOMPARE(check.query.queryItemValue(QStringLiteral("sig")).toLatin1(),
             QMessageAuthenticationCode::hash(ts, kKey, QCryptographicHash::Sha256).toHex());
    // Without captured lines the loop below would pass without checking anything.
    QVERIFY(!g_log.isEmpty());
    for (const QString &line : std::as_const(g_log))
        QVERIFY2(!line.contains(QString::fromLatin1(kKey)), qPrintable(line));
}

// A transfer or checksum failure leads to a second request and is not remembered, since a later
// try may bring a good file. A package that arrives intact but reports the wrong version is
// requested once and remembered, as fetching the same bytes again would change nothing.
void YtDlpUpdaterTest::downloadOutcomes_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("md5"); // "good" = the package's, "none" = key absent
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("packageRequests");
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QString>("runs"); // what the target reports afterwards

    const QByteArray good = tool(QStringLiteral("2025.10.01"));
    const QString old = QStringLiteral("2025.09.26");
    QTest::newRow("good package swapped in") << good << 200 << "good"
                                             << "finished 2025.10.01" << 1 << false << "2025.10.01";
    // The package may be newer than the offer. The signal still names the offered 2025.10.01,
    // while the installed tool itself answers 2025.10.02.
    QTest::newRow("newer than promised accepted")
        << tool(QStringLiteral("2025.10.02")) << 200 << "good"
        << "finished 2025.10.01" << 1 << false << "2025.10.02";
    QTest::newRow("md5 mismatch") << good << 200 << md5Of("other") << "failed MD5 checksum mismatch"
                                  << 2 << false << old;
    // A reply without a checksum is handled like a wrong one: nothing is installed unverified.
    QTest::newRow("no md5 in reply") << good << 200 << "none"
                                     << "failed MD5 checksum mismatch" << 2 << false << old;
    // The checksum fits, but the tool answers 2025.09.30 where 2025.10.01 was promised. That is
    // newer than the installed tool and still refused.
    QTest::newRow("older package")
        << tool(QStringLiteral("2025.09.30")) << 200 << "good"
        << "failed Downloaded update package does not match server version" << 1 << true << old;
    QTest::newRow("package that does not run")
        << StandInTools::package("exit 3") << 200 << "good"
        << "failed Downloaded update package does not match server version" << 1 << true << old;
    // The row gives only the start of the message, which is why the test compares with
    // startsWith().
    QTest::newRow("404") << QByteArray("gone") << 404 << "good"
                         << "failed Download error: " << 2 << false << old;
}

void YtDlpUpdaterTest::downloadOutcomes()
{
    QFETCH(QByteArray, package);
    QFETCH(int, status);
    QFETCH(QString, md5);
    QFETCH(QString, expected);
    QFETCH(int, packageRequests);
    QFETCH(bool, remembered);
    QFETCH(QString, runs);

    const QByteArray old = tool(QStringLiteral("2025.09.26"));
    writeTool(m_target, old);
    m_server->setRoute(kPackagePath, Response::bytes(package, "application/octet-stream", status));
    // "good" stands for the real checksum and any other value is used as it is. For "none" the
    // word never reaches the reply, because the last argument leaves the key out.
    const QString offered = md5 == QLatin1String("good") ? md5Of(package) : md5;
    serveCheck(QStringLiteral("2025.10.01"), offered, md5 != QLatin1String("none"));

    g_log.clear();
    qInstallMessageHandler(captureMessage);
    start();
    const bool ended = waitForEnd();
    qInstallMessageHandler(nullptr);
    QVERIFY(ended);

    QCOMPARE(m_events.size(), 1);
    QVERIFY2(m_events.first().startsWith(expected), qPrintable(m_events.first()));
    QCOMPARE(m_server->requestCount(kPackagePath), packageRequests);
    QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".new")));
    QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".bak")));
    // Asks with the checksum that was offered, since this is the one the updater would meet again
    // in the next reply.
    QCOMPARE(YtDlpUpdater::isKnownInvalidPackage(QStringLiteral("2025.10.01"), offered),
             remembered);
    // Exactly the served package is in place after a success, the old tool otherwise.
    QCOMPARE(contentOf(m_target), expected.startsWith(QLatin1String("finished")) ? package : old);
    // A swapped-in file has to be executable, or the update would leave a tool that cannot be
    // started.
    QVERIFY(QFile(m_target).permissions().testFlag(QFileDevice::ExeOwner));
    QCOMPARE(run(m_target), runs);
    // A package failing its checksum is never written, so never run.
    if (expected.contains(QLatin1String("MD5")))
        QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".new.ran")));
    if (status == 404) {
        // This looks for a whole log line and not for a part of one, so the wording and the status
        // number must both match.
        QVERIFY(g_log.contains(QStringLiteral("[YtDlpUpdater] WinINet failed, falling back to "
                                              "QNetworkAccessManager: HTTP status 404")));
    }
}

void YtDlpUpdaterTest::transferEnds_data()
{
    QTest::addColumn<Response>("first");
    QTest::addColumn<Response>("second");
    QTest::addColumn<int>("cancelOnRequest"); // 0 = never
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("packageRequests");
    QTest::addColumn<int>("stallMs"); // the fallback's; 0 = the default
    QTest::addColumn<int>("totalMs");

    // Only the limit a row expects to end the transfer is short, and its peer gives it no
    // chance to be met: no body at all, or one that takes 20 s.
    const Response failing = Response::withStatus(500);
    // The body needs about 8 s to arrive, which leaves the cancel plenty of time to hit a running
    // transfer. A single request proves that a cancel does not start the fallback.
    QTest::newRow("cancel during worker")
        << dripping(400 * 1024, 20) << Response() << 1 << "failed Update canceled" << 1 << 0 << 0;
    QTest::newRow("cancel during fallback")
        << failing << dripping(400 * 1024, 20) << 2 << "failed Update canceled" << 2 << 0 << 0;
    // Headers arrive but never a body, so no data comes for longer than the 400 ms allowed here.
    QTest::newRow("fallback stalls")
        << failing << Response::withMode(Response::Mode::HeadersThenHang) << 0
        << "failed Download stalled" << 2 << 400 << 0;
    // A piece every 50 ms keeps the stall limit from being reached, so only the total of 900 ms
    // can end this transfer of about 20 s.
    QTest::newRow("fallback past total")
        << failing << dripping(400 * 1024, 50) << 0 << "failed Download timed out" << 2 << 0 << 900;
}

void YtDlpUpdaterTest::transferEnds()
{
    QFETCH(Response, first);
    QFETCH(Response, second);
    QFETCH(int, cancelOnRequest);
    QFETCH(QString, expected);
    QFETCH(int, packageRequests);
    QFETCH(int, stallMs);
    QFETCH(int, totalMs);

    YtDlpUpdater::Timing timing = m_updater->timing();
    // Zero keeps the program's default of 20 s or 120 s, far beyond what the row needs.
    if (stallMs > 0)
        timing.fallbackStallMs = stallMs;
    if (totalMs > 0)
        timing.fallbackTotalMs = totalMs;
    makeUpdater(timing);
    writeTool(m_target, tool(QStringLiteral("2025.09.26")));
    // No transfer in this table is completed, so the checksum is never compared and any value will
    // do.
    serveCheck(QStringLiteral("2025.10.01"), md5Of("whatever"));
    auto served = std::make_shared<int>(0);
    // Both responses are captured by value, because the server keeps the handler after this
    // function has returned.
    m_server->setHandler(kPackagePath, [served, first, second](const TestHttpServer::Request &) {
        return ++*served == 1 ? first : second;
    });
    // Cancelling from the server's signal ties the cancel to a request that has arrived, not to a
    // guessed delay. The count is at least 1 by then, so a row with 0 never cancels.
    connect(m_server.get(), &TestHttpServer::requestReceived, this,
            [this, cancelOnRequest](const TestHttpServer::Request &request) {
                if (request.path == kPackagePath &&
                    m_server->requestCount(kPackagePath) == cancelOnRequest)
                    m_updater->cancelUpdate();
            });
    start();
    QVERIFY(waitForEnd());
    QCOMPARE(m_events, QStringList{expected});
    QCOMPARE(m_server->requestCount(kPackagePath), packageRequests);
    // A cut-off transfer must not leave a partial file that a later start could take for a pending
    // update.
    QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".new")));
    QCOMPARE(run(m_target), QStringLiteral("2025.09.26"));
}

void YtDlpUpdaterTest::hangingProbeLeavesEventLoopFree_data()
{
    QTest::addColumn<QString>("hangs"); // "local", "pending", "downloaded"
    QTest::addColumn<QString>("began"); // the line logged just before that probe starts
    QTest::addColumn<QString>("ended"); // the line logged once the kill ended it
    QTest::addColumn<QString>("expected");
    // With no usable tool the local version counts as 0000.00.00. The server offers the same, so
    // the check ends as up to date without a download.
    const QString none = QStringLiteral("upToDate 0000.00.00");
    QTest::newRow("local tool") << "local"
                                << "[YtDlpUpdater] 开始检查更新"
                                << "[YtDlpUpdater] Local yt-dlp gave no version:" << none;
    QTest::newRow("pending update")
        << "pending"
        << "[YtDlpUpdater] 发现上次未完成的更新"
        << "[YtDlpUpdater] Discarding unverified pending update:" << none;
    QTest::newRow("downloaded package")
        << "downloaded"
        << "[YtDlpUpdater] Download complete, size:"
        << "[YtDlpUpdater] Downloaded package version mismatch:"
        << "failed Downloaded update package does not match server version";
}

void YtDlpUpdaterTest::hangingProbeLeavesEventLoopFree()
{
    // A tool that never answers "--version" is killed after the probe's time, and while it
    // hangs this thread's events keep coming: a zero-interval timer ticks on.
    QFETCH(QString, hangs);
    QFETCH(QString, began);
    QFETCH(QString, ended);
    QFETCH(QString, expected);

    YtDlpUpdater::Timing timing = m_updater->timing();
    // Shorter than the default 8000 ms, as the hanging tool makes the test wait for the whole of
    // it.
    timing.probeKillMs = 1000;
    makeUpdater(timing);
    // No tool answers at all, so no row needs a probe to be quick.
    const QByteArray hanging = StandInTools::package("hang");
    if (hangs == QLatin1String("local")) {
        writeTool(m_target, hanging);
    } else if (hangs == QLatin1String("pending")) {
        // A pending file is run only when its checksum matches the stored one. Without the two
        // settings it would be thrown away unasked and the probe would never hang.
        writeTool(m_target + QStringLiteral(".new"), hanging);
        QSettings store(QStringLiteral("Quillon"), QStringLiteral("Sonorift"));
        store.setValue(QStringLiteral("YtDlpUpdater/PendingMd5"), md5Of(hanging));
        store.setValue(QStringLiteral("YtDlpUpdater/PendingVersion"), QStringLiteral("2025.10.01"));
    }
    if (hangs == QLatin1String("downloaded")) {
        m_server->setRoute(kPackagePath, Response::bytes(hanging, "application/octet-stream"));
        // The checksum is the right one, so the package passes that test and gets as far as being
        // asked for its version.
        serveCheck(QStringLiteral("2025.10.01"), md5Of(hanging));
    } else {
        m_server->setRoute(kCheckPath, Response::json(R"({"version":"0000.00.00"})"));
    }

    // The ticks are looked up by line index later, so the two lists have to start empty together.
    g_log.clear();
    g_ticksAtLine.clear();
    g_ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [] { ++g_ticks; });
    ticker.start();
    // An event loop of its own: with the timer always due, QTest's waits would only look
    // at their condition once their time was up.
    QEventLoop loop;
    // The quit is queued because quitting a loop that is not yet running has no effect. A signal
    // sent from within start() is then still delivered once exec() runs.
    for (const auto signal :
         {&YtDlpUpdater::upToDate, &YtDlpUpdater::updateFinished, &YtDlpUpdater::updateFailed})
        connect(m_updater.get(), signal, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // A limit for the case that no signal comes. The event list is then empty and the check after
    // the loop fails.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    qInstallMessageHandler(captureMessage);
    QElapsedTimer clock;
    clock.start();
    start();
    loop.exec();
    qInstallMessageHandler(nullptr);
    ticker.stop();
    QVERIFY(!m_events.isEmpty());

    QCOMPARE(m_events, QStringList{expected});
    const qsizetype from = lineWith(began);
    const qsizetype to = lineWith(ended);
    QVERIFY2(from >= 0 && to > from, qPrintable(g_log.join(u'\n')));
    // Both lines carry the tick count at the time they were logged. If the probe had blocked this
    // thread, the timer could not have fired in between and the two numbers would be equal.
    QVERIFY2(g_ticksAtLine.at(to) > g_ticksAtLine.at(from),
             qPrintable(QStringLiteral("%1 ticks while the probe hung")
                            .arg(g_ticksAtLine.at(to) - g_ticksAtLine.at(from))));
    // The kill time ended it (a timer may fire 5 % early), not the tool.
    QVERIFY2(clock.elapsed() >= 950, QByteArray::number(clock.elapsed()).constData());
    QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".new")));
    // The package came with the right checksum but never told its version, so it is remembered and
    // not downloaded again at each check.
    if (hangs == QLatin1String("downloaded"))
        QVERIFY(YtDlpUpdater::isKnownInvalidPackage(QStringLiteral("2025.10.01"), md5Of(hanging)));
}

// When the old tool cannot be moved aside, the update fails for now, but the verified package
// stays as ".new" and its checksum in the settings. The next check puts it in place first and only
// then compares with the server.
void YtDlpUpdaterTest::lockedTargetAppliedAtNextStart()
{
    const QByteArray package = tool(QStringLiteral("2025.10.01"));
    writeTool(m_target, tool(QStringLiteral("2025.09.26")));
    m_server->setRoute(kPackagePath, Response::bytes(package, "application/octet-stream"));
    serveCheck(QStringLiteral("2025.10.01"), md5Of(package));
    // A non-empty folder at the ".bak" name can be neither removed nor replaced, so the
    // old executable cannot be moved aside - as with a running program on Windows.
    const QString bak = m_target + QStringLiteral(".bak");
    QVERIFY(QDir().mkpath(bak + QStringLiteral("/busy")));

    start();
    QVERIFY(waitForEnd());
    QCOMPARE(m_events,
             QStringList{QStringLiteral("failed File in use, will apply on next launch")});
    QCOMPARE(run(m_target), QStringLiteral("2025.09.26"));
    // The download has to survive this failure, unlike the others, because the next start uses it.
    QVERIFY(QFileInfo::exists(m_target + QStringLiteral(".new")));

    // Removes the obstacle, as if the program using the old tool had ended.
    QVERIFY(QDir(bak).removeRecursively());
    m_events.clear();
    start();
    QVERIFY(waitForEnd());
    QCOMPARE(m_events, QStringList{QStringLiteral("upToDate 2025.10.01")});
    QCOMPARE(run(m_target), QStringLiteral("2025.10.01"));
    QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".new")));
    QVERIFY(!QFileInfo::exists(bak));
    // The count covers both checks, so the second one used the kept file and did not download
    // again.
    QCOMPARE(m_server->requestCount(kPackagePath), 1);
}

// A leftover ".new" file is trusted only if the settings hold its checksum. A missing entry and
// one for other content both lead to its removal.
void YtDlpUpdaterTest::pendingUpdateAtStart_data()
{
    QTest::addColumn<QString>("mark"); // what the settings vouch for
    QTest::addColumn<bool>("applied");
    QTest::newRow("the file that passed") << "same" << true;
    QTest::newRow("unknown file") << "" << false;
    QTest::newRow("file changed since") << "other" << false;
}

void YtDlpUpdaterTest::pendingUpdateAtStart()
{
    QFETCH(QString, mark);
    QFETCH(bool, applied);

    const QByteArray pending = tool(QStringLiteral("2025.10.01"));
    writeTool(m_target, tool(QStringLiteral("2025.09.26")));
    writeTool(m_target + QStringLiteral(".new"), pending);
    if (!mark.isEmpty()) {
        // The block ends before start(), so the object is destroyed and its values are written by
        // the time the updater reads them.
        QSettings store(QStringLiteral("Quillon"), QStringLiteral("Sonorift"));
        store.setValue(QStringLiteral("YtDlpUpdater/PendingMd5"),
                       mark == QLatin1String("same") ? md5Of(pending) : md5Of("other"));
        store.setValue(QStringLiteral("YtDlpUpdater/PendingVersion"), QStringLiteral("2025.10.01"));
    }
    // Older than both tools, so no download can happen and the reported version shows which of
    // them is installed.
    m_server->setRoute(kCheckPath, Response::json(R"({"version":"2025.09.01"})"));

    start();
    QVERIFY(waitForEnd());
    // The file is gone in every row, either moved into place or discarded.
    QVERIFY(!QFileInfo::exists(m_target + QStringLiteral(".new")));
    const QString version = applied ? QStringLiteral("2025.10.01") : QStringLiteral("2025.09.26");
    QCOMPARE(m_events, QStringList{QStringLiteral("upToDate ") + version});
    QCOMPARE(run(m_target), version);
    // An unverified leftover is never executed, not even to ask its version.
    QCOMPARE(QFileInfo::exists(m_target + QStringLiteral(".new.ran")), applied);
}

SONORIFT_TEST_GUILESS_MAIN(YtDlpUpdaterTest)
#include "tst_ytdlpupdater.moc"
