#include "pipeline/toolpaths.h"
#include "tests/support/standintools.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"
#include "updater/ytdlpupdater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Response = TestHttpServer::Response;

namespace {

const QByteArray kKey = "updater-test-signing-key-7f3a";
const QString kCheckPath = QStringLiteral("/api/ytdlp_check.php");
const QString kPackagePath = QStringLiteral("/pkg/yt-dlp");

QStringList g_log;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log << message;
}

// A tool answering "--version"; running it as <path> leaves <path>.ran, so a test can tell
// whether a file was ever executed under that name.
QByteArray tool(const QString &version)
{
    return StandInTools::package("version " + version.toUtf8());
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString md5Of(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

void writeTool(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner));
}

Response dripping(int bytes, int intervalMs)
{
    Response response = Response::bytes(QByteArray(bytes, 'x'), "application/octet-stream");
    response.dripChunkBytes = 1024;
    response.dripIntervalMs = intervalMs;
    return response;
}

} // namespace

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

    void checkDecisions_data();
    void checkDecisions();
    void installedChecksumRememberedThenSkipped();
    void unansweredCheckTriesThreeTimes();
    void requestIsSignedAndKeyNeverLogged();

    void downloadOutcomes_data();
    void downloadOutcomes();
    void transferEnds_data();
    void transferEnds();
    void lockedTargetAppliedAtNextStart();
    void pendingUpdateAtStart_data();
    void pendingUpdateAtStart();

private:
    void serveCheck(const QString &version, const QString &md5, bool withMd5 = true);
    void start();
    bool waitForEnd(int timeoutMs = 60000);
    QString run(const QString &path) const { return YtDlpUpdater::readToolVersion(path, 30000); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<YtDlpUpdater> updater;
    QString target;
    QString hint;
    QStringList events; // "<signal> <argument>", terminal ones only
};

void YtDlpUpdaterTest::initTestCase()
{
    qputenv("SONORIFT_REQUEST_SIGNING_KEY", kKey);
}

void YtDlpUpdaterTest::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    server = std::make_unique<TestHttpServer>();
    QVERIFY(server->listen());
    qputenv("SONORIFT_UPDATE_CHECK_URL", server->url(kCheckPath).toString().toUtf8());
    target = dir->filePath(QStringLiteral("user/bin/") + ToolPaths::ytDlpFileName());
    hint = dir->filePath(QStringLiteral("app/bin/") + ToolPaths::ytDlpFileName());
    QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift")).clear();
    // Only the pause is short by default: every time-out that a test expects to be met
    // keeps the program's long default, a test that wants one to fire shortens just that.
    YtDlpUpdater::Timing timing;
    timing.retryPauseMs = 100;
    YtDlpUpdater::setTimingForTesting(timing);
    events.clear();
    updater = std::make_unique<YtDlpUpdater>();
    connect(updater.get(), &YtDlpUpdater::upToDate, this,
            [this](const QString &v) { events << QStringLiteral("upToDate ") + v; });
    connect(updater.get(), &YtDlpUpdater::updateFinished, this,
            [this](const QString &v) { events << QStringLiteral("finished ") + v; });
    connect(updater.get(), &YtDlpUpdater::updateFailed, this,
            [this](const QString &e) { events << QStringLiteral("failed ") + e; });
}

void YtDlpUpdaterTest::cleanup()
{
    qInstallMessageHandler(nullptr);
    updater.reset();
    server.reset();
    dir.reset();
    YtDlpUpdater::setTimingForTesting({});
}

void YtDlpUpdaterTest::serveCheck(const QString &version, const QString &md5, bool withMd5)
{
    QJsonObject reply{{QStringLiteral("version"), version},
                      {QStringLiteral("download_url"), server->url(kPackagePath).toString()}};
    if (withMd5)
        reply.insert(QStringLiteral("md5"), md5);
    server->setRoute(kCheckPath, Response::json(QJsonDocument(reply).toJson()));
}

void YtDlpUpdaterTest::start()
{
    updater->checkForUpdates(target, hint);
}

bool YtDlpUpdaterTest::waitForEnd(int timeoutMs)
{
    return QTest::qWaitFor([this] { return !events.isEmpty(); }, timeoutMs);
}

void YtDlpUpdaterTest::timingDefaults()
{
    const YtDlpUpdater::Timing timing;
    QCOMPARE(timing.retryPauseMs, 3000);
    QCOMPARE(timing.attemptTimeoutMs, 20000);
    QCOMPARE(timing.fallbackStallMs, 20000);
    QCOMPARE(timing.fallbackTotalMs, 120000);
    QCOMPARE(timing.probeKillMs, 8000);
}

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
    QTest::newRow("empty older") << ""
                                 << "0000.00.00" << -1;
    QTest::newRow("case-sensitive code units") << "a"
                                               << "B" << 1;
}

void YtDlpUpdaterTest::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(YtDlpUpdater::compareVersions(a, b), expected);
    QCOMPARE(YtDlpUpdater::compareVersions(b, a), -expected);
}

void YtDlpUpdaterTest::invalidPackageMemory()
{
    const QString v = QStringLiteral("2025.10.01");
    YtDlpUpdater::rememberInvalidPackage(v, QString());
    QVERIFY(!QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift"))
                 .contains(QStringLiteral("YtDlpUpdater/InvalidVersion")));
    YtDlpUpdater::rememberInvalidPackage(v, QStringLiteral("abcdef"));
    QVERIFY(YtDlpUpdater::isKnownInvalidPackage(v, QStringLiteral("ABCDEF")));
    QVERIFY(!YtDlpUpdater::isKnownInvalidPackage(QStringLiteral("2025.10.02"),
                                                 QStringLiteral("abcdef")));
    QVERIFY(!YtDlpUpdater::isKnownInvalidPackage(v, QString()));
    YtDlpUpdater::forgetInvalidPackage(v, QStringLiteral("123456"));
    QVERIFY(YtDlpUpdater::isKnownInvalidPackage(v, QStringLiteral("abcdef")));
    YtDlpUpdater::forgetInvalidPackage(v, QStringLiteral("AbCdEf"));
    QVERIFY(!YtDlpUpdater::isKnownInvalidPackage(v, QStringLiteral("abcdef")));
}

void YtDlpUpdaterTest::checkDecisions_data()
{
    QTest::addColumn<QString>("local");       // "" = none, "hang" = never answers
    QTest::addColumn<QString>("hintVersion"); // "" = no tool at the hint
    QTest::addColumn<QByteArray>("reply");    // "" = a normal reply for 2025.10.01
    QTest::addColumn<bool>("storedInvalid");  // the offered pair, checksum upper-case
    QTest::addColumn<QString>("expected");

    const QByteArray normal;
    QTest::newRow("newer server") << "2025.09.26"
                                  << "" << normal << false << "finished 2025.10.01";
    QTest::newRow("same version") << "2025.09.26"
                                  << "" << QByteArray(R"({"version":" 2025.09.26 ","md5":"00"})")
                                  << false << "upToDate 2025.09.26";
    QTest::newRow("older server") << "2025.09.26"
                                  << "" << QByteArray(R"({"version":"2025.09.25","md5":"00"})")
                                  << false << "upToDate 2025.09.26";
    QTest::newRow("not JSON") << "2025.09.26"
                              << "" << QByteArray("<html>oops</html>") << false
                              << "upToDate 2025.09.26";
    QTest::newRow("error with version")
        << "2025.09.26"
        << "" << QByteArray(R"({"error":"Bad signature","version":"2099.01.01"})") << false
        << "failed Bad signature";
    QTest::newRow("known invalid package") << "2025.09.26"
                                           << "" << normal << true << "upToDate 2025.09.26";
    QTest::newRow("no local tool") << ""
                                   << "" << normal << false << "finished 2025.10.01";
    QTest::newRow("hint probed when target missing")
        << ""
        << "2025.10.01" << normal << false << "upToDate 2025.10.01";
    QTest::newRow("hanging probe killed") << "hang"
                                          << "" << normal << false << "finished 2025.10.01";
}

void YtDlpUpdaterTest::checkDecisions()
{
    QFETCH(QString, local);
    QFETCH(QString, hintVersion);
    QFETCH(QByteArray, reply);
    QFETCH(bool, storedInvalid);
    QFETCH(QString, expected);

    const QByteArray package = tool(QStringLiteral("2025.10.01"));
    server->setRoute(kPackagePath, Response::bytes(package, "application/octet-stream"));
    if (reply.isEmpty())
        serveCheck(QStringLiteral("2025.10.01"), md5Of(package));
    else
        server->setRoute(kCheckPath, Response::json(reply));
    if (storedInvalid)
        YtDlpUpdater::rememberInvalidPackage(QStringLiteral("2025.10.01"),
                                             md5Of(package).toUpper());
    if (local == QLatin1String("hang")) {
        // Only the hanging probe gets the short kill time: the check request comes after
        // it ended, and from then on the downloaded package's probe must be able to answer.
        const YtDlpUpdater::Timing normal = YtDlpUpdater::timing();
        YtDlpUpdater::Timing timing = normal;
        timing.probeKillMs = 300;
        YtDlpUpdater::setTimingForTesting(timing);
        connect(server.get(), &TestHttpServer::requestReceived, this,
                [normal] { YtDlpUpdater::setTimingForTesting(normal); });
        writeTool(target, StandInTools::package("hang"));
    } else if (!local.isEmpty()) {
        writeTool(target, tool(local));
    }
    if (!hintVersion.isEmpty())
        writeTool(hint, tool(hintVersion));

    start();
    QVERIFY(waitForEnd());
    QCOMPARE(events, QStringList{expected});
    if (expected.startsWith(QLatin1String("finished"))) {
        QCOMPARE(contentOf(target), package);
        QCOMPARE(run(target), QStringLiteral("2025.10.01"));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".new")));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".bak")));
    } else {
        QCOMPARE(server->requestCount(kPackagePath), 0);
    }
}

void YtDlpUpdaterTest::installedChecksumRememberedThenSkipped()
{
    const QByteArray installed = tool(QStringLiteral("2025.09.26"));
    writeTool(target, installed);
    serveCheck(QStringLiteral("2025.10.01"), md5Of(installed).toUpper());
    start();
    QVERIFY(waitForEnd());
    QCOMPARE(events, QStringList{QStringLiteral("upToDate 2025.09.26")});
    QVERIFY(YtDlpUpdater::isKnownInvalidPackage(QStringLiteral("2025.10.01"), md5Of(installed)));

    // Another local file: only the remembered pair can stop the download now.
    writeTool(target, tool(QStringLiteral("2025.09.27")));
    events.clear();
    start();
    QVERIFY(waitForEnd());
    QCOMPARE(events, QStringList{QStringLiteral("upToDate 2025.09.27")});
    QCOMPARE(server->requestCount(kPackagePath), 0);
}

void YtDlpUpdaterTest::unansweredCheckTriesThreeTimes()
{
    // The server never answers, so every attempt ends by its time-out; that is long enough
    // for each request to reach the server even on a slow machine.
    YtDlpUpdater::Timing timing = YtDlpUpdater::timing();
    timing.retryPauseMs = 400;
    timing.attemptTimeoutMs = 1000;
    YtDlpUpdater::setTimingForTesting(timing);
    writeTool(target, tool(QStringLiteral("2025.09.26")));
    server->setRoute(kCheckPath, Response::withMode(Response::Mode::Hang));
    QElapsedTimer clock;
    clock.start();
    start();
    QVERIFY(waitForEnd());
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(events.size(), 1);
    QVERIFY2(events.first().startsWith(QLatin1String("failed Network error: ")),
             qPrintable(events.first()));
    const QList<TestHttpServer::Request> requests = server->requests();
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
    server->setRoute(kPackagePath, Response::withStatus(404));
    serveCheck(QStringLiteral("2025.10.01"), md5Of(package));
    g_log.clear();
    qInstallMessageHandler(captureMessage);
    start();
    QVERIFY(waitForEnd());
    qInstallMessageHandler(nullptr);

    const TestHttpServer::Request check = server->requests().first();
    QCOMPARE(check.path, kCheckPath);
    QCOMPARE(check.header("User-Agent"), QByteArray("Sonorift/1.0"));
    const QByteArray ts = check.query.queryItemValue(QStringLiteral("ts")).toLatin1();
    QVERIFY(qAbs(ts.toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);
    QCOMPARE(check.query.queryItemValue(QStringLiteral("sig")).toLatin1(),
             QMessageAuthenticationCode::hash(ts, kKey, QCryptographicHash::Sha256).toHex());
    QVERIFY(!g_log.isEmpty());
    for (const QString &line : std::as_const(g_log))
        QVERIFY2(!line.contains(QString::fromLatin1(kKey)), qPrintable(line));
}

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
    QTest::newRow("newer than promised accepted")
        << tool(QStringLiteral("2025.10.02")) << 200 << "good"
        << "finished 2025.10.01" << 1 << false << "2025.10.02";
    QTest::newRow("md5 mismatch") << good << 200 << md5Of("other") << "failed MD5 checksum mismatch"
                                  << 2 << false << old;
    QTest::newRow("no md5 in reply") << good << 200 << "none"
                                     << "failed MD5 checksum mismatch" << 2 << false << old;
    QTest::newRow("older package")
        << tool(QStringLiteral("2025.09.30")) << 200 << "good"
        << "failed Downloaded update package does not match server version" << 1 << true << old;
    QTest::newRow("package that does not run")
        << StandInTools::package("exit 3") << 200 << "good"
        << "failed Downloaded update package does not match server version" << 1 << true << old;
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
    writeTool(target, old);
    server->setRoute(kPackagePath, Response::bytes(package, "application/octet-stream", status));
    const QString offered = md5 == QLatin1String("good") ? md5Of(package) : md5;
    serveCheck(QStringLiteral("2025.10.01"), offered, md5 != QLatin1String("none"));

    g_log.clear();
    qInstallMessageHandler(captureMessage);
    start();
    const bool ended = waitForEnd();
    qInstallMessageHandler(nullptr);
    QVERIFY(ended);

    QCOMPARE(events.size(), 1);
    QVERIFY2(events.first().startsWith(expected), qPrintable(events.first()));
    QCOMPARE(server->requestCount(kPackagePath), packageRequests);
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".new")));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".bak")));
    QCOMPARE(YtDlpUpdater::isKnownInvalidPackage(QStringLiteral("2025.10.01"), offered),
             remembered);
    // Exactly the served package is in place after a success, the old tool otherwise.
    QCOMPARE(contentOf(target), expected.startsWith(QLatin1String("finished")) ? package : old);
    QVERIFY(QFile(target).permissions().testFlag(QFileDevice::ExeOwner));
    QCOMPARE(run(target), runs);
    // A package failing its checksum is never written, so never run.
    if (expected.contains(QLatin1String("MD5")))
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".new.ran")));
    if (status == 404) {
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
    QTest::newRow("cancel during worker")
        << dripping(400 * 1024, 20) << Response() << 1 << "failed Update canceled" << 1 << 0 << 0;
    QTest::newRow("cancel during fallback")
        << failing << dripping(400 * 1024, 20) << 2 << "failed Update canceled" << 2 << 0 << 0;
    QTest::newRow("fallback stalls")
        << failing << Response::withMode(Response::Mode::HeadersThenHang) << 0
        << "failed Download stalled" << 2 << 400 << 0;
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

    YtDlpUpdater::Timing timing = YtDlpUpdater::timing();
    if (stallMs > 0)
        timing.fallbackStallMs = stallMs;
    if (totalMs > 0)
        timing.fallbackTotalMs = totalMs;
    YtDlpUpdater::setTimingForTesting(timing);
    writeTool(target, tool(QStringLiteral("2025.09.26")));
    serveCheck(QStringLiteral("2025.10.01"), md5Of("whatever"));
    auto served = std::make_shared<int>(0);
    server->setHandler(kPackagePath, [served, first, second](const TestHttpServer::Request &) {
        return ++*served == 1 ? first : second;
    });
    connect(server.get(), &TestHttpServer::requestReceived, this,
            [this, cancelOnRequest](const TestHttpServer::Request &request) {
                if (request.path == kPackagePath &&
                    server->requestCount(kPackagePath) == cancelOnRequest)
                    updater->cancelUpdate();
            });
    start();
    QVERIFY(waitForEnd());
    QCOMPARE(events, QStringList{expected});
    QCOMPARE(server->requestCount(kPackagePath), packageRequests);
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".new")));
    QCOMPARE(run(target), QStringLiteral("2025.09.26"));
}

void YtDlpUpdaterTest::lockedTargetAppliedAtNextStart()
{
    const QByteArray package = tool(QStringLiteral("2025.10.01"));
    writeTool(target, tool(QStringLiteral("2025.09.26")));
    server->setRoute(kPackagePath, Response::bytes(package, "application/octet-stream"));
    serveCheck(QStringLiteral("2025.10.01"), md5Of(package));
    // A non-empty folder at the ".bak" name can be neither removed nor replaced, so the
    // old executable cannot be moved aside - as with a running program on Windows.
    const QString bak = target + QStringLiteral(".bak");
    QVERIFY(QDir().mkpath(bak + QStringLiteral("/busy")));

    start();
    QVERIFY(waitForEnd());
    QCOMPARE(events, QStringList{QStringLiteral("failed File in use, will apply on next launch")});
    QCOMPARE(run(target), QStringLiteral("2025.09.26"));
    QVERIFY(QFileInfo::exists(target + QStringLiteral(".new")));

    QVERIFY(QDir(bak).removeRecursively());
    events.clear();
    start();
    QVERIFY(waitForEnd());
    QCOMPARE(events, QStringList{QStringLiteral("upToDate 2025.10.01")});
    QCOMPARE(run(target), QStringLiteral("2025.10.01"));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".new")));
    QVERIFY(!QFileInfo::exists(bak));
    QCOMPARE(server->requestCount(kPackagePath), 1);
}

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
    writeTool(target, tool(QStringLiteral("2025.09.26")));
    writeTool(target + QStringLiteral(".new"), pending);
    if (!mark.isEmpty()) {
        QSettings store(QStringLiteral("Quillon"), QStringLiteral("Sonorift"));
        store.setValue(QStringLiteral("YtDlpUpdater/PendingMd5"),
                       mark == QLatin1String("same") ? md5Of(pending) : md5Of("other"));
        store.setValue(QStringLiteral("YtDlpUpdater/PendingVersion"), QStringLiteral("2025.10.01"));
    }
    server->setRoute(kCheckPath, Response::json(R"({"version":"2025.09.01"})"));

    start();
    QVERIFY(waitForEnd());
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".new")));
    const QString version = applied ? QStringLiteral("2025.10.01") : QStringLiteral("2025.09.26");
    QCOMPARE(events, QStringList{QStringLiteral("upToDate ") + version});
    QCOMPARE(run(target), version);
    // An unverified leftover is never executed, not even to ask its version.
    QCOMPARE(QFileInfo::exists(target + QStringLiteral(".new.ran")), applied);
}

SONORIFT_TEST_GUILESS_MAIN(YtDlpUpdaterTest)
#include "tst_ytdlpupdater.moc"
