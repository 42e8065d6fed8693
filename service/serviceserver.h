#pragma once

#include "service/ratelimiter.h"
#include "service/requestverifier.h"
#include "service/serviceconfig.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class DeveloperTokenMinter;
class PackageCatalog;
struct MHD_Daemon;
struct MHD_Connection;

// The HTTP side of the service (libmicrohttpd, its own threads):
//   GET /api/apple_token.php   signed  {"token": ...}
//   GET /api/ytdlp_check.php   signed  {"version", "download_url", "md5"}
//   GET /packages/<file>               the package the update answer names
//   GET /healthz                       for load balancers
// Errors are {"error": ...} with an HTTP error status. Every request leaves one access
// log line (JSON); no line holds the key, a signature or a token.
class ServiceServer
{
public:
    using Clock = std::function<qint64()>; // Unix milliseconds
    using LogSink = std::function<void(const QByteArray &line)>;

    // The minter may be null (no MusicKit key configured): the token endpoint then
    // answers 503. Both pointers must outlive the server.
    ServiceServer(const ServiceConfig &config, DeveloperTokenMinter *minter,
                  PackageCatalog *packages);
    ~ServiceServer();

    void setLogSink(LogSink sink) { log = std::move(sink); }
    void setClockForTesting(Clock clock) { now = std::move(clock); }

    bool start(QString *error);
    void stop();
    int port() const { return boundPort; }
    QString baseUrl() const; // what update answers put before "/packages/<file>"

    // Writes one JSON log line through the sink (stdout by default).
    void logEvent(const QJsonObject &fields) const;

private:
    struct Reply;
    Reply handle(MHD_Connection *connection, const QString &client, const QByteArray &method,
                 const QByteArray &path);
    Reply tokenReply();
    Reply updateReply();
    QString clientAddress(MHD_Connection *connection) const;

    friend struct ServiceServerCallbacks;

    ServiceConfig config;
    DeveloperTokenMinter *minter;
    PackageCatalog *packages;
    RequestVerifier verifier;
    RateLimiter limiter;
    Clock now;
    LogSink log;
    QByteArray tlsCert;
    QByteArray tlsKey;
    MHD_Daemon *daemon = nullptr;
    int boundPort = 0;
};
