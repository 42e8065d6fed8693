// sonorift-service: the token and update-check endpoints Sonorift calls at every start.
//   sonorift-service [--config FILE] [--check-config]
#include "service/developertokenminter.h"
#include "service/packagecatalog.h"
#include "service/replysigner.h"
#include "service/serviceconfig.h"
#include "service/serviceserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

// How long the log lines still queued at stop may take to be written.
constexpr int kLogFlushMs = 2000;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void fail(const QString &message)
{
    std::fprintf(stderr, "sonorift-service: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonorift-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Token and update-check endpoints for Sonorift."));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("Settings file (name = value lines)."),
                                          QStringLiteral("file"));
    const QCommandLineOption checkOption(QStringLiteral("check-config"),
                                         QStringLiteral("Check the settings and exit."));
    parser.addOption(configOption);
    parser.addOption(checkOption);
    parser.process(app);

    ServiceConfig config;
    QString error;
    if (!ServiceConfig::load(parser.value(configOption), QProcessEnvironment::systemEnvironment(),
                             &config, &error)) {
        fail(error);
        return 2;
    }

    std::unique_ptr<DeveloperTokenMinter> minter;
    if (!config.musicKitKeyFile.isEmpty()) {
        minter = std::make_unique<DeveloperTokenMinter>();
        if (!minter->configure(config.musicKitKeyFile, config.musicKitKeyId, config.musicKitTeamId,
                               config.tokenLifetimeSeconds, &error)) {
            fail(error);
            return 2;
        }
    }
    ReplySigner replySigner;
    if (!config.updateSigningKeyFile.isEmpty() &&
        !replySigner.load(config.updateSigningKeyFile, &error)) {
        fail(error);
        return 2;
    }
    PackageCatalog packages(config.packageDir, config.probeTimeoutSeconds * 1000);
    if (parser.isSet(checkOption)) {
        if (!config.packageDir.isEmpty())
            packages.rescan();
        std::printf("settings are valid; %d package(s)\n",
                    int(packages.snapshot() ? packages.snapshot()->packages.size() : 0));
        return 0;
    }

    ServiceServer server(config, minter.get(), &packages);
    // The scanning thread logs through the server: it ends first, however main ends.
    const auto stopScanning = qScopeGuard([&packages] { packages.stop(); });
    server.setReplySigner(&replySigner);
    if (!server.start(&error)) {
        fail(error);
        return 1;
    }
    // In the background, also the first time: a build that hangs on "--version" delays
    // neither the start nor the stop; each package is offered once its probe is done. New
    // builds dropped into the folder are picked up without a restart.
    if (!config.packageDir.isEmpty()) {
        packages.startScanning(
            config.rescanIntervalSeconds * 1000,
            [&server](const PackageCatalog::Snapshot &offered) {
                const PackageCatalog::Package *newest = offered.newest();
                server.logEvent({{QStringLiteral("event"), QStringLiteral("packages")},
                                 {QStringLiteral("packages"), int(offered.packages.size())},
                                 {QStringLiteral("newest"), newest ? newest->version : QString()}});
            });
    }
    const auto snapshot = packages.snapshot();
    const PackageCatalog::Package *newest = snapshot ? snapshot->newest() : nullptr;
    server.logEvent({{QStringLiteral("event"), QStringLiteral("started")},
                     {QStringLiteral("listen"), config.listenAddress},
                     {QStringLiteral("port"), server.port()},
                     {QStringLiteral("public_url"), server.baseUrl()},
                     {QStringLiteral("token_endpoint"), minter != nullptr},
                     {QStringLiteral("packages"), snapshot ? int(snapshot->packages.size()) : 0},
                     {QStringLiteral("newest"), newest ? newest->version : QString()}});
    if (replySigner.isConfigured()) {
        server.logEvent({{QStringLiteral("event"), QStringLiteral("update_signing")},
                         {QStringLiteral("public_key"),
                          QString::fromLatin1(replySigner.publicKey().toBase64())}});
    } else {
        server.logEvent(
            {{QStringLiteral("event"), QStringLiteral("warning")},
             {QStringLiteral("message"),
              QStringLiteral("update replies are unsigned: no update_signing_key_file")}});
    }

    // SIGINT/SIGTERM end the event loop through a pipe, the one safe thing in a handler.
    if (::pipe(g_signalPipe) != 0) {
        fail(QStringLiteral("cannot create the signal pipe"));
        return 1;
    }
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    const int code = QCoreApplication::exec();
    server.stop();
    packages.stop(); // kills a probe still running
    server.logEvent({{QStringLiteral("event"), QStringLiteral("stopped")},
                     {QStringLiteral("log_lines_dropped"), qint64(server.droppedLogLines())}});
    // A reader that stopped reading must not keep the service from ending: what it does not
    // take in time is lost, and a writer stuck in the system is left to the exit.
    if (!server.finishLogging(kLogFlushMs))
        ::_exit(code);
    return code;
}
