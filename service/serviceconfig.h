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

    // PEM Ed25519 private key that signs update-check replies; empty: they go unsigned.
    QString updateSigningKeyFile;

    QString musicKitKeyFile;
    QString musicKitKeyId;
    QString musicKitTeamId;
    qint64 tokenLifetimeSeconds = 604800; // a week; clients keep their token for a run

    QString packageDir;
    int rescanIntervalSeconds = 10;
    int probeTimeoutSeconds = 10;

    int rateLimitPerMinute = 60;
    int rateLimitBurst = 20;
    int rateLimitMaxClients = 50000; // addresses tracked at once; the longest unseen go first
    // Behind a load balancer: take the client from the right-most entry of the last
    // X-Forwarded-For line, the one the balancer appended.
    bool trustForwardedFor = false;

    int threads = 4;
    int connectionTimeoutSeconds = 10;
    int maxConnections = 512;
    int maxConnectionsPerAddress = 32;
    int maxRequestBytes = 16384; // request line and headers; bodies are refused
    // Seconds from a connection's start, or its previous answer, to a complete request.
    int requestTimeoutSeconds = 10;
    // Places kept free for new clients: above max_connections minus these, the connection
    // waiting longest for its request is closed.
    int reservedConnections = 128;
    // Log lines waiting for standard output; beyond that they are dropped and counted.
    int logQueueBytes = 4194304;

    QString tlsCertFile;
    QString tlsKeyFile;

    // False with `error` naming the offending setting (never the key's value).
    static bool load(const QString &file, const QProcessEnvironment &environment,
                     ServiceConfig *config, QString *error);
};
