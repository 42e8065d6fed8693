#pragma once

#include "service/connectionguard.h"
#include "service/logqueue.h"
#include "service/ratelimiter.h"
#include "service/requestverifier.h"
#include "service/serviceconfig.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

class DeveloperTokenMinter;
class PackageCatalog;
class ReplySigner;
struct MHD_Daemon;
struct MHD_Connection;

// The HTTP side of the service (libmicrohttpd, its own threads):
//   GET /api/apple_token.php   signed  {"token": ...}
//   GET /api/ytdlp_check.php   signed  {"version", "download_url", "md5", "sha256",
//                                        "signature" (see ReplySigner)}
//   GET /packages/<file>               the package the update answer names
//   GET /healthz                       for load balancers
// Errors are {"error": ...} with an HTTP error status. Every request leaves one access
// log line (JSON); no line holds the key, a signature or a token. Lines go to standard
// output through a LogQueue, so a stalled reader costs lines, never requests.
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

    void setLogSink(LogSink sink) { m_log = std::move(sink); }
    void setClockForTesting(Clock clock) { m_now = std::move(clock); }
    // Signs update-check replies; null or without a key: they go unsigned. Must outlive
    // the server.
    void setReplySigner(const ReplySigner *signer) { m_replySigner = signer; }

    bool start(QString *error);
    void stop();
    int port() const { return m_boundPort; }
    QString baseUrl() const; // what update answers put before "/packages/<file>"

    // Writes one JSON log line through the sink (stdout by default).
    void logEvent(const QJsonObject &fields) const;
    // Lines standard output could not take so far.
    quint64 droppedLogLines() const;
    // Writes out what is queued for at most `waitMs`; false when the writer is stuck.
    bool finishLogging(int waitMs);

private:
    struct Reply;
    Reply handle(MHD_Connection *connection, const QString &client, const QByteArray &method,
                 const QByteArray &path);
    Reply tokenReply();
    Reply updateReply();
    QString clientAddress(MHD_Connection *connection) const;
    QString peerAddress(MHD_Connection *connection) const; // the socket's, never a header's
    QByteArray logLine(const QJsonObject &fields) const;

    friend struct ServiceServerCallbacks;

    ServiceConfig m_config;
    DeveloperTokenMinter *m_minter;
    PackageCatalog *m_packages;
    const ReplySigner *m_replySigner = nullptr;
    RequestVerifier m_verifier;
    RateLimiter m_limiter;
    Clock m_now;
    LogSink m_log;
    QByteArray m_tlsCert;
    QByteArray m_tlsKey;
    MHD_Daemon *m_daemon = nullptr;
    int m_boundPort = 0;
    std::unique_ptr<ConnectionGuard> m_guard;   // while the daemon runs
    std::unique_ptr<LogQueue> m_standardOutput; // goes first: its report lines use the clock
};
