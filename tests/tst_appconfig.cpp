#include "config/appconfig.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

class AppConfigTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void environmentOverridesBuildSetting_data();
    void environmentOverridesBuildSetting();
    void builtInDefaults();
};

namespace {

QString read(const QByteArray &name)
{
    if (name == "SONORIFT_API_ORIGIN")
        return AppConfig::apiOrigin();
    if (name == "SONORIFT_TOKEN_ENDPOINT_URL")
        return AppConfig::tokenEndpointUrl();
    if (name == "SONORIFT_UPDATE_CHECK_URL")
        return AppConfig::updateCheckUrl();
    if (name == "SONORIFT_UPDATE_PUBLIC_KEY")
        return AppConfig::updatePublicKey();
    return QString::fromUtf8(AppConfig::requestSigningKey());
}

} // namespace

void AppConfigTest::environmentOverridesBuildSetting_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("api origin") << QByteArray("SONORIFT_API_ORIGIN");
    QTest::newRow("token endpoint") << QByteArray("SONORIFT_TOKEN_ENDPOINT_URL");
    QTest::newRow("update check") << QByteArray("SONORIFT_UPDATE_CHECK_URL");
    QTest::newRow("signing key") << QByteArray("SONORIFT_REQUEST_SIGNING_KEY");
    QTest::newRow("update public key") << QByteArray("SONORIFT_UPDATE_PUBLIC_KEY");
}

void AppConfigTest::environmentOverridesBuildSetting()
{
    QFETCH(QByteArray, name);
    const QString builtIn = read(name);
    qputenv(name.constData(), "http://127.0.0.1:9/override");
    QCOMPARE(read(name), QStringLiteral("http://127.0.0.1:9/override"));
    // An empty variable does not blank the setting.
    qputenv(name.constData(), "");
    QCOMPARE(read(name), builtIn);
    qunsetenv(name.constData());
    QCOMPARE(read(name), builtIn);
}

void AppConfigTest::builtInDefaults()
{
    // The program carries what the build was configured with, so a maker's build with
    // another origin passes too ...
    QCOMPARE(AppConfig::apiOrigin(), QStringLiteral(SONORIFT_CONFIGURED_API_ORIGIN));
    // ... while the default of that setting stays the catalogue's own origin.
    QFile cmake(QStringLiteral(SONORIFT_SOURCE_DIR "/CMakeLists.txt"));
    QVERIFY(cmake.open(QIODevice::ReadOnly));
    const QByteArray settings = cmake.readAll();
    QVERIFY(
        settings.contains("set(SONORIFT_API_ORIGIN \"https://api.music.apple.com\" CACHE STRING"));
    // A build checks update replies only when its maker gives the key.
    QVERIFY(settings.contains("set(SONORIFT_UPDATE_PUBLIC_KEY \"\" CACHE STRING"));
}

SONORIFT_TEST_GUILESS_MAIN(AppConfigTest)
#include "tst_appconfig.moc"
