#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// What the service runs with. Read from a file of "name = value" lines ('#' starts a
// comment), then from the environment: each name also comes from
// SONORIFT_SERVICE_<NAME IN UPPER CASE>, which wins over the file. The signing key itself
// is never in the file: it comes from `signing_key_file` or from the environment variable
// SONORIFT_REQUEST_SIGNING_KEY (the name the application's build uses).
struct ServiceConfig
{
    QString listenAddress = QStringLiteral("127.0.0.1");
    int port = 8787; // 0: any free port
    // Where clients reach the service, for the package address in update answers; empty:
    // the listening address and port. Never taken from a request's Host header, which the
    // client controls.
    QString publicUrl;

    QByteArray signingKey;
    qint64 signatureWindowSeconds = 300;

    QString musicKitKeyFile;
    QString musicKitKeyId;
    QString musicKitTeamId;
    qint64 tokenLifetimeSeconds = 604800; // a week; clients keep their token for a run

    QString packageDir;
    int rescanIntervalSeconds = 10;
    int probeTimeoutSeconds = 10;

    int rateLimitPerMinute = 60;
    int rateLimitBurst = 20;
    // Behind a load balancer: take the client from the last X-Forwarded-For entry.
    bool trustForwardedFor = false;

    int threads = 4;
    int connectionTimeoutSeconds = 10;
    int maxConnections = 512;
    int maxConnectionsPerAddress = 32;
    int maxRequestBytes = 16384; // request line and headers; bodies are refused

    QString tlsCertFile;
    QString tlsKeyFile;

    // False with `error` naming the offending setting (never the key's value).
    static bool load(const QString &file, const QProcessEnvironment &environment,
                     ServiceConfig *config, QString *error);
};
