// The service's settings file (ServiceConfig::load), written to a file once per run and
// read with three environments: the key from the environment, the key file and the port
// from the environment, nothing from the environment.
#include "fuzzcommon.h"

#include "service/serviceconfig.h"

#include <QFile>
#include <QTemporaryDir>

#include <tuple>

// Fixed text, so that the checks can look for it in the input and in the error messages.
static const QString kEnvironmentKey = QStringLiteral("fuzz-environment-key");
static QString configPath;
static QString keyFilePath;

// Runs once before the first input. The directory is static because both paths point into it for
// the whole run; a local one would delete itself on return.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QTemporaryDir dir(QStringLiteral("/tmp/sonorift-fuzz-service-XXXXXX"));
    if (!dir.isValid())
        return 1;
    configPath = dir.filePath(QStringLiteral("service.conf"));
    keyFilePath = dir.filePath(QStringLiteral("signing.key"));
    QFile key(keyFilePath);
    // The CRLF is there to be stripped: a load that reads this file must yield exactly
    // "fuzz-file-key". The QFile closes on return, which flushes the bytes before an input is run.
    if (!key.open(QIODevice::WriteOnly) || key.write("fuzz-file-key\r\n") < 0)
        return 1;
    fuzz::initApp(argc, argv);
    return 0;
}

// Port 1 and the key id "sentinel" mark settings that load has not written to. A refused load must
// leave both in place.
static ServiceConfig sentinel()
{
    ServiceConfig config;
    config.port = 1;
    config.musicKitKeyId = QStringLiteral("sentinel");
    return config;
}

// Holds for settings from a successful load, whatever the input said: numbers stay in their
// ranges, the key keeps no line end, and the TLS certificate and key are set together or not at
// all.
static void checkLoaded(const ServiceConfig &c)
{
    FUZZ_CHECK(c.port >= 0 && c.port <= 65535);
    FUZZ_CHECK(c.signatureWindowSeconds >= 1 && c.signatureWindowSeconds <= 86400);
    FUZZ_CHECK(c.tokenLifetimeSeconds >= 1 && c.tokenLifetimeSeconds <= 15777000);
    FUZZ_CHECK(c.rescanIntervalSeconds >= 1 && c.probeTimeoutSeconds >= 1);
    FUZZ_CHECK(c.rateLimitPerMinute >= 1 && c.rateLimitBurst >= 1);
    FUZZ_CHECK(c.threads >= 1 && c.threads <= 256);
    FUZZ_CHECK(c.connectionTimeoutSeconds >= 1 && c.maxConnections >= 1);
    FUZZ_CHECK(c.maxConnectionsPerAddress >= 1);
    FUZZ_CHECK(c.maxRequestBytes >= 1024 && c.maxRequestBytes <= 1048576);
    FUZZ_CHECK(!c.signingKey.isEmpty());
    FUZZ_CHECK(!c.signingKey.endsWith('\n') && !c.signingKey.endsWith('\r'));
    FUZZ_CHECK(c.tlsCertFile.isEmpty() == c.tlsKeyFile.isEmpty());
    FUZZ_CHECK(!c.publicUrl.endsWith(QLatin1Char('/')));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
        fuzz::fail("cannot write the settings file");
    // load opens the file by its path, so the buffered bytes have to be flushed by this close
    // first.
    file.close();

    QProcessEnvironment keyInEnvironment;
    keyInEnvironment.insert(QStringLiteral("SONORIFT_REQUEST_SIGNING_KEY"), kEnvironmentKey);
    QProcessEnvironment keyFileInEnvironment;
    keyFileInEnvironment.insert(QStringLiteral("SONORIFT_SERVICE_SIGNING_KEY_FILE"), keyFilePath);
    // The blanks around the number must be dropped: the check below expects port 4242.
    keyFileInEnvironment.insert(QStringLiteral("SONORIFT_SERVICE_PORT"), QStringLiteral(" 4242 "));

    ServiceConfig a = sentinel();
    ServiceConfig b = sentinel();
    ServiceConfig c = sentinel();
    QString errorA;
    QString errorB;
    QString errorC;
    const bool okA = ServiceConfig::load(configPath, keyInEnvironment, &a, &errorA);
    const bool okB = ServiceConfig::load(configPath, keyFileInEnvironment, &b, &errorB);
    const bool okC = ServiceConfig::load(configPath, QProcessEnvironment(), &c, &errorC);

    const bool keyInInput = input.contains(kEnvironmentKey.toUtf8());
    // std::tie holds references, so the three results are checked in place without copying the
    // settings.
    for (const auto &[ok, config, error] :
         {std::tie(okA, a, errorA), std::tie(okB, b, errorB), std::tie(okC, c, errorC)}) {
        if (ok) {
            FUZZ_CHECK(error.isEmpty());
            checkLoaded(config);
        } else {
            // A refused file leaves the caller's settings as they were.
            FUZZ_CHECK(!error.isEmpty());
            FUZZ_CHECK(config.port == 1 && config.musicKitKeyId == QLatin1String("sentinel"));
        }
        // The environment's key may stand in an error only when the input holds the same text, as
        // an error quoting the file would then show it.
        FUZZ_CHECK(keyInInput || !error.contains(kEnvironmentKey));
    }

    // Both keyed environments read the file alike; what the environment sets wins.
    FUZZ_CHECK(okA == okB);
    if (okA) {
        FUZZ_CHECK(a.signingKey == kEnvironmentKey.toUtf8());
        FUZZ_CHECK(b.signingKey == "fuzz-file-key" && b.port == 4242);
        // The port is not compared: b takes it from the environment, a from the file or the
        // default.
        FUZZ_CHECK(a.listenAddress == b.listenAddress && a.publicUrl == b.publicUrl);
        FUZZ_CHECK(a.packageDir == b.packageDir && a.threads == b.threads);
        FUZZ_CHECK(a.trustForwardedFor == b.trustForwardedFor);
    } else {
        // Both loads had a key, so the refusal comes from the file and its text must be the same.
        FUZZ_CHECK(errorA == errorB);
    }
    // Without a key from anywhere but the file, nothing loads that the keyed ones refuse.
    if (okC)
        FUZZ_CHECK(okA);
    return 0;
}
