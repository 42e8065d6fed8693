// sonorift-service: the token and update-check endpoints Sonorift calls at every start.
//   sonorift-service [--config FILE] [--check-config]
#include "service/developertokenminter.h"
#include "service/packagecatalog.h"
#include "service/serviceconfig.h"
#include "service/serviceserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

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
        if (!minter->configure(config.musicKitKeyFile, config.musicKitKeyId,
                               config.musicKitTeamId, config.tokenLifetimeSeconds, &error)) {
            fail(error);
            return 2;
        }
    }
    PackageCatalog packages(config.packageDir, config.probeTimeoutSeconds * 1000);
    if (!config.packageDir.isEmpty())
        packages.rescan();
    if (parser.isSet(checkOption)) {
        std::printf("settings are valid; %d package(s)\n",
                    int(packages.snapshot() ? packages.snapshot()->packages.size() : 0));
        return 0;
    }

    ServiceServer server(config, minter.get(), &packages);
    if (!server.start(&error)) {
        fail(error);
        return 1;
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

    // New builds dropped into the folder are picked up without a restart.
    QTimer rescan;
    if (!config.packageDir.isEmpty()) {
        QObject::connect(&rescan, &QTimer::timeout, &app, [&packages] { packages.rescan(); });
        rescan.start(config.rescanIntervalSeconds * 1000);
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
    server.logEvent({{QStringLiteral("event"), QStringLiteral("stopped")}});
    return code;
}
