/*
 * Serves the HTTP interface on libmicrohttpd: health, signed token and update queries, and package
 * downloads. A request passes `onUri`, which may refuse it early, then `onRequest`, which is
 * called at least twice; `handle` picks a `Reply`, and `respond` turns that into a library
 * response and a log line. The connection guard is told when connections open and close and when
 * requests arrive and are answered. The callbacks run on the library's threads and use the guard
 * unchecked, so it is created before the daemon and destroyed after it.
 */
#include "service/serviceserver.h"

#include "service/developertokenminter.h"
#include "service/packagecatalog.h"
#include "service/replysigner.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

const QByteArray kJson = QByteArrayLiteral("application/json");

QByteArray jsonBody(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray errorBody(const QString &message)
{
    return jsonBody({{QStringLiteral("error"), message}});
}

// TLS 1.0 and 1.1 are refused.
const char kTlsPriorities[] = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";

// The request state of a request refused before it was parsed: it gets no other answer.
char g_refusedRequest;

// libmicrohttpd keeps every query argument in the connection's memory, and when they do not
// fit it fails without sending the 431 it logs, leaving the connection open. Requests that
// could come near that are refused before it tries: no client of ours sends more than two.
bool tooManyArguments(const QByteArray &uri, int maxRequestBytes)
{
    const int query = uri.indexOf('?');
    if (query < 0)
        return false;
    // Each argument is charged 64 bytes on top of the text, and the sum may fill half the
    // connection's memory. With 16384 bytes the limit is 8192: a target of 200 bytes with 124
    // arguments counts 200 + 7936 = 8136 and passes, while 125 arguments give 8200 and are
    // refused. An '&' in the path is counted as well, which can only make the estimate larger.
    const qsizetype arguments = uri.count('&') + 1;
    return uri.size() + 64 * arguments > maxRequestBytes / 2;
}

} // namespace

// An answer in one of two forms: `body` held in memory, or an open file when `fileDescriptor` is
// not negative. The struct does not close the descriptor itself and copies share it, so a reply
// with a file has to reach `respond`, which takes it over.
struct ServiceServer::Reply
{
    Reply() = default;
    Reply(int status, QByteArray body) : status(status), body(std::move(body)) {}

    int status = 200;
    QByteArray body;
    QByteArray contentType = kJson;
    // In seconds; 0 leaves the Retry-After header out.
    int retryAfter = 0;
    int fileDescriptor = -1; // a package: sent from the file
    qint64 fileSize = 0;
    QString fileName;
    QString note; // why it failed, for the log
};

// Bridges libmicrohttpd's C callbacks to the server.
struct ServiceServerCallbacks
{
    // The library calls this several times for one request and keeps `requestState` between the
    // calls. It starts as whatever `onUri` returned: null marks the first call, and the server's
    // address is then stored merely as a mark that is not null. Returning MHD_YES without queueing
    // an answer asks for another call, and the one without upload data produces the answer.
    static MHD_Result onRequest(void *self, MHD_Connection *connection, const char *url,
                                const char *method, const char * /*version*/,
                                const char * /*uploadData*/, size_t *uploadDataSize,
                                void **requestState)
    {
        auto *server = static_cast<ServiceServer *>(self);
        // MHD_NO makes the library drop the connection, which `onUri` has already answered or shut
        // down.
        if (*requestState == &g_refusedRequest)
            return MHD_NO;
        // Started afresh in each call, so the logged time covers working out and queueing the
        // answer, not sending it.
        QElapsedTimer clock;
        clock.start();
        const QByteArray methodText(method);
        const QByteArray path(url);
        const QString client = server->clientAddress(connection);
        // The first call only announces the request. Bodies are refused unread, at once.
        if (*requestState == nullptr) {
            *requestState = server;
            // Told once per request, in the first call, when the headers have been read in full.
            server->guard->requestReceived(connection);
            if (!hasBody(connection))
                return MHD_YES;
            // The body is the reason for refusal with GET and HEAD; for other methods the method
            // is. A POST without a body goes on to the next call, where `handle` gives it the same
            // 405.
            const bool allowed = methodText == "GET" || methodText == "HEAD";
            ServiceServer::Reply reply{
                allowed ? 413 : 405,
                errorBody(allowed ? QStringLiteral("request body not allowed")
                                  : QStringLiteral("method not allowed"))};
            reply.note = allowed ? QStringLiteral("body") : QStringLiteral("method");
            return respond(server, connection, client, methodText, path, reply, clock);
        }
        // Setting the size to 0 tells the library that the data was consumed; left as it was, the
        // same bytes would count as unprocessed.
        if (*uploadDataSize != 0) {
            *uploadDataSize = 0;
            return MHD_YES;
        }
        return respond(server, connection, client, methodText, path,
                       server->handle(connection, client, methodText, path), clock);
    }

    static bool hasBody(MHD_Connection *connection)
    {
        const char *length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
        // "Content-Length: 0" announces no body and passes. A Transfer-Encoding header counts as a
        // body whatever its value, since the length is then not known beforehand.
        return (length && QByteArray(length).trimmed() != "0") ||
               MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Transfer-Encoding");
    }

    // Takes over the reply's descriptor on every path: the response closes it, or this method does
    // when no response could be made. The result goes back to the library, for which MHD_NO means
    // closing the connection.
    static MHD_Result respond(ServiceServer *server, MHD_Connection *connection,
                              const QString &client, const QByteArray &method, const QByteArray &path,
                              const ServiceServer::Reply &reply, const QElapsedTimer &clock)
    {
        MHD_Response *response = nullptr;
        qint64 bytes = 0;
        if (reply.fileDescriptor >= 0) {
            // The response closes the descriptor when it is destroyed.
            response = MHD_create_response_from_fd64(uint64_t(reply.fileSize),
                                                     reply.fileDescriptor);
            // The size of the content, not a count of bytes sent: a HEAD request or a download
            // that breaks off logs the same number.
            bytes = reply.fileSize;
        } else {
            // The library sends after this method has returned, when the reply and its body may be
            // gone, hence the copy.
            response = MHD_create_response_from_buffer(
                size_t(reply.body.size()), const_cast<char *>(reply.body.constData()),
                MHD_RESPMEM_MUST_COPY);
            bytes = reply.body.size();
        }
        if (!response) {
            if (reply.fileDescriptor >= 0)
                ::close(reply.fileDescriptor);
            return MHD_NO;
        }
        // A package may be cached for five minutes, while JSON answers, which carry tokens,
        // current versions or errors, must not be stored.
        MHD_add_response_header(response, "Content-Type", reply.contentType.constData());
        MHD_add_response_header(response, "Cache-Control",
                                reply.fileDescriptor >= 0 ? "public, max-age=300" : "no-store");
        MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        if (reply.retryAfter > 0)
            MHD_add_response_header(response, "Retry-After",
                                    QByteArray::number(reply.retryAfter).constData());
        if (reply.fileDescriptor >= 0) {
            // Only plain names go into the header; anything else could break it open.
            static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
            const QByteArray disposition =
                plain.match(reply.fileName).hasMatch()
                    ? "attachment; filename=\"" + reply.fileName.toLatin1() + '"'
                    : QByteArrayLiteral("attachment");
            MHD_add_response_header(response, "Content-Disposition", disposition.constData());
        }
        const MHD_Result queued =
            MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        // Gives up this method's own reference. A queued response is kept by the connection until
        // it has been sent, and the file stays open that long; if queueing failed, this is the
        // last reference and closes the file.
        MHD_destroy_response(response);

        // Method and path are the client's text, so both are cut to bound the length of a log
        // line. The path comes without its query, so timestamps and signatures stay out of the
        // log.
        QJsonObject entry{{QStringLiteral("event"), QStringLiteral("request")},
                          {QStringLiteral("client"), client},
                          {QStringLiteral("method"), QString::fromLatin1(method.left(16))},
                          {QStringLiteral("path"), QString::fromUtf8(path.left(200))},
                          {QStringLiteral("status"), reply.status},
                          {QStringLiteral("bytes"), bytes},
                          {QStringLiteral("ms"), clock.elapsed()}};
        if (!reply.note.isEmpty())
            entry.insert(QStringLiteral("note"), reply.note);
        server->logEvent(entry);
        return queued;
    }

    // Sees the request line before libmicrohttpd parses its arguments.
    static void *onUri(void *self, const char *uri, MHD_Connection *connection)
    {
        // The return value becomes the request's first state: null lets `onRequest` treat it as
        // new, and the address of `g_refusedRequest` makes it give up at once.
        auto *server = static_cast<ServiceServer *>(self);
        const QByteArray target(uri);
        if (!tooManyArguments(target, server->config.maxRequestBytes))
            return nullptr;
        QElapsedTimer clock;
        clock.start();
        // `onRequest` returns for this request before it reaches its own call to the guard, so the
        // guard is told here.
        server->guard->requestReceived(connection);
        const MHD_ConnectionInfo *info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        const int fd = info ? info->connect_fd : -1;
        // Over TLS only the server may write on the socket: closing is all there is.
        const bool tls = !server->config.tlsCertFile.isEmpty();
        const QByteArray body = errorBody(QStringLiteral("too many query arguments"));
        bool sent = false;
        if (fd >= 0 && !tls) {
            // Nothing else is being sent on the connection while its request line is read,
            // and a short answer fits in the empty socket buffer at once.
            const QByteArray answer =
                "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\n"
                "Content-Type: application/json\r\nCache-Control: no-store\r\n"
                "X-Content-Type-Options: nosniff\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body;
            // The flags keep a full buffer from blocking the polling thread, and a closed peer
            // from raising SIGPIPE. A partial send counts as not sent and is logged with status 0.
            sent = ::send(fd, answer.constData(), size_t(answer.size()),
                          MSG_DONTWAIT | MSG_NOSIGNAL) == answer.size();
        }
        // Shut down rather than closed: the descriptor belongs to the library, and closing it here
        // would free its number for reuse while the library still holds it.
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        // `tooManyArguments` refuses only targets with a '?', so the position is valid here.
        // Cutting there keeps the query out of the log.
        const int split = target.indexOf('?');
        QJsonObject entry{{QStringLiteral("event"), QStringLiteral("request")},
                          {QStringLiteral("client"), server->clientAddress(connection)},
                          {QStringLiteral("method"), QString()},
                          {QStringLiteral("path"), QString::fromUtf8(target.left(std::min(split, 200)))},
                          {QStringLiteral("status"), sent ? 431 : 0},
                          {QStringLiteral("bytes"), sent ? body.size() : 0},
                          {QStringLiteral("ms"), clock.elapsed()},
                          {QStringLiteral("note"), sent ? QStringLiteral("too many query arguments")
                                                        : QStringLiteral("too many query arguments, closed")}};
        server->logEvent(entry);
        return &g_refusedRequest;
    }

    static void onConnection(void *self, MHD_Connection *connection, void ** /*socketState*/,
                             MHD_ConnectionNotificationCode code)
    {
        auto *server = static_cast<ServiceServer *>(self);
        // Handled before the socket is looked up, as the guard needs nothing but the connection
        // pointer to forget it.
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            server->guard->closed(connection);
            return;
        }
        const MHD_ConnectionInfo *info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        // The guard gets the address of the direct peer: no header has been read yet, so a
        // forwarded address cannot be known at this point.
        if (info)
            server->guard->opened(connection, info->connect_fd, server->peerAddress(connection));
    }

    static void onCompleted(void *self, MHD_Connection *connection, void ** /*requestState*/,
                            MHD_RequestTerminationCode /*code*/)
    {
        // A kept-alive connection may bring another request, and the time allowed for that one
        // counts from this answer.
        static_cast<ServiceServer *>(self)->guard->answered(connection);
    }

    static void onLog(void *self, const char *format, va_list arguments)
    {
        char text[512];
        // Longer messages are cut to 511 bytes plus the terminating zero.
        std::vsnprintf(text, sizeof text, format, arguments);
        static_cast<ServiceServer *>(self)->logEvent(
            {{QStringLiteral("event"), QStringLiteral("http")},
             {QStringLiteral("message"), QString::fromUtf8(text).trimmed()}});
    }
};

// `minter` and `packages` are borrowed and may be null: token and update queries then answer 503,
// and the health check reports 0 packages. The callback for dropped lines returns a finished line
// instead of calling `logEvent`, which would post to the very queue that is reporting its losses.
ServiceServer::ServiceServer(const ServiceConfig &config, DeveloperTokenMinter *minter,
                             PackageCatalog *packages)
    : config(config),
      minter(minter),
      packages(packages),
      verifier(config.signingKey, config.signatureWindowSeconds),
      limiter(config.rateLimitPerMinute, config.rateLimitBurst, config.rateLimitMaxClients),
      now([] { return QDateTime::currentMSecsSinceEpoch(); }),
      standardOutput(std::make_unique<LogQueue>(STDOUT_FILENO, config.logQueueBytes,
                                                [this](quint64 dropped) {
                                                    return logLine({{QStringLiteral("event"),
                                                                     QStringLiteral("log_dropped")},
                                                                    {QStringLiteral("lines"),
                                                                     qint64(dropped)}});
                                                }))
{
}

ServiceServer::~ServiceServer()
{
    // The library's threads hold a bare pointer to this object, so they have to end before its
    // members go.
    stop();
}

bool ServiceServer::start(QString *error)
{
    // A second call while the server runs changes nothing and reports success.
    if (daemon)
        return true;
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    const QHostAddress host(config.listenAddress);
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(quint16(config.port));
        // `toIPv4Address` returns the number in host byte order, so it is swapped like the port.
        // The IPv6 bytes below are in network order already and are copied as they are.
        v4->sin_addr.s_addr = htonl(host.toIPv4Address());
        addressLength = sizeof(sockaddr_in);
    } else if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(quint16(config.port));
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        memcpy(&v6->sin6_addr, bytes.c, 16);
        addressLength = sizeof(sockaddr_in6);
    } else {
        *error = QStringLiteral("listen_address is not an IP address: %1").arg(config.listenAddress);
        return false;
    }
    Q_UNUSED(addressLength)

    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ERROR_LOG;
#ifdef Q_OS_LINUX
    flags |= MHD_USE_EPOLL;
#endif
    if (host.protocol() == QAbstractSocket::IPv6Protocol)
        flags |= MHD_USE_IPv6;
    const bool tls = !config.tlsCertFile.isEmpty();
    if (tls) {
        QFile cert(config.tlsCertFile);
        QFile key(config.tlsKeyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the TLS certificate or key");
            return false;
        }
        // The library takes both as zero-terminated text by pointer, so the zero is added and the
        // text is kept in members rather than in locals.
        tlsCert = cert.readAll() + '\0';
        tlsKey = key.readAll() + '\0';
        flags |= MHD_USE_TLS;
    }

    // Must exist before the daemon starts: a connection can arrive on another thread before
    // MHD_start_daemon has returned. The timeout is configured in seconds and passed in
    // milliseconds, so 10 becomes 10000.
    guard = std::make_unique<ConnectionGuard>(
        ConnectionGuard::Limits{config.requestTimeoutSeconds * 1000, config.maxConnections,
                                config.reservedConnections},
        [this](const QString &client, const QString &reason) {
            logEvent({{QStringLiteral("event"), QStringLiteral("closed")},
                      {QStringLiteral("client"), client},
                      {QStringLiteral("reason"), reason}});
        });
    // The list is read up to its first MHD_OPTION_END. Without TLS the first of the three TLS
    // entries turns into that end, so they have to stay last, after the options that are needed
    // either way.
    MHD_OptionItem options[] = {
        {MHD_OPTION_EXTERNAL_LOGGER, intptr_t(&ServiceServerCallbacks::onLog), this},
        {MHD_OPTION_URI_LOG_CALLBACK, intptr_t(&ServiceServerCallbacks::onUri), this},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&ServiceServerCallbacks::onConnection), this},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&ServiceServerCallbacks::onCompleted), this},
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_THREAD_POOL_SIZE, config.threads, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, config.connectionTimeoutSeconds, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, config.maxConnections, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, config.maxConnectionsPerAddress, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, config.maxRequestBytes, nullptr},
        {tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, tlsCert.data()},
        {tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, tlsKey.data()},
        {tls ? MHD_OPTION_HTTPS_PRIORITIES : MHD_OPTION_END, 0, const_cast<char *>(kTlsPriorities)},
        {MHD_OPTION_END, 0, nullptr},
    };
    // The two null pointers stand for an accept policy and its argument: no address is turned away
    // by a callback, and the limits in the options do that work.
    daemon = MHD_start_daemon(flags, quint16(config.port), nullptr, nullptr,
                              &ServiceServerCallbacks::onRequest, this, MHD_OPTION_ARRAY,
                              options, MHD_OPTION_END);
    if (!daemon) {
        // Back to the state before the call, so that `start` can be tried again.
        guard.reset();
        *error = QStringLiteral("cannot listen on %1 port %2").arg(config.listenAddress).arg(config.port);
        return false;
    }
    const MHD_DaemonInfo *info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    // With port 0 the system picks a free one, and this is where the real number becomes known.
    // `baseUrl` needs it for download addresses.
    boundPort = info ? info->port : config.port;
    return true;
}

void ServiceServer::stop()
{
    if (daemon) {
        // Returns once the library's threads have ended, so no callback can still be using the
        // guard when it is destroyed below. A repeated `stop` finds no daemon and does nothing.
        MHD_stop_daemon(daemon);
        daemon = nullptr;
    }
    guard.reset();
}

QString ServiceServer::baseUrl() const
{
    if (!config.publicUrl.isEmpty())
        return config.publicUrl;
    const QString scheme = config.tlsCertFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    // An IPv6 address contains colons itself; the brackets keep it apart from the port that
    // follows.
    const QString host = config.listenAddress.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + config.listenAddress + QLatin1Char(']')
                             : config.listenAddress;
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(boundPort);
}

QByteArray ServiceServer::logLine(const QJsonObject &fields) const
{
    QJsonObject entry = fields;
    // Replaces a "time" already among the fields. The clock is `now`, the same one that rate
    // limiting and signature checks use.
    entry.insert(QStringLiteral("time"),
                 QDateTime::fromMSecsSinceEpoch(now(), QTimeZone::utc()).toString(Qt::ISODateWithMs));
    return QJsonDocument(entry).toJson(QJsonDocument::Compact);
}

void ServiceServer::logEvent(const QJsonObject &fields) const
{
    const QByteArray line = logLine(fields);
    // A `log` function, when set, receives the line instead of the queue to standard output.
    // Requests are served on several threads, so it has to bear concurrent calls.
    if (log)
        log(line);
    else
        standardOutput->post(line);
}

quint64 ServiceServer::droppedLogLines() const
{
    return standardOutput->dropped();
}

bool ServiceServer::finishLogging(int waitMs)
{
    return standardOutput->stop(waitMs);
}

QString ServiceServer::clientAddress(MHD_Connection *connection) const
{
    if (config.trustForwardedFor) {
        // The balancer appends the address it saw, to the last X-Forwarded-For line or as
        // a line of its own; everything before that is the client's word.
        QByteArray last;
        // Every matching line overwrites the one before, so the last remains; returning MHD_YES
        // goes on to the next header.
        MHD_get_connection_values(
            connection, MHD_HEADER_KIND,
            [](void *found, MHD_ValueKind, const char *key, const char *value) {
                if (value && qstricmp(key, "X-Forwarded-For") == 0)
                    *static_cast<QByteArray *>(found) = value;
                return MHD_YES;
            },
            &last);
        if (!last.isNull()) {
            // The last entry counts: "a, b" gives "b". Text that is no IP address falls through to
            // the socket's own address, so a client cannot name itself freely in the log or the
            // limiter.
            const QHostAddress address(QString::fromLatin1(last.split(',').last().trimmed()));
            if (!address.isNull())
                return address.toString();
        }
    }
    return peerAddress(connection);
}

QString ServiceServer::peerAddress(MHD_Connection *connection) const
{
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    // Connections without a known address share this one name, and so one rate-limit bucket.
    if (!info || !info->client_addr)
        return QStringLiteral("unknown");
    QHostAddress address(info->client_addr);
    return address.toString();
}

// The order of the checks sets what a request costs. Health checks come before the limiter, so
// monitoring is not throttled and uses up nobody's tokens. Everything after that spends a token,
// including requests with a wrong signature and unknown paths. Package downloads need no
// signature.
ServiceServer::Reply ServiceServer::handle(MHD_Connection *connection, const QString &client,
                                           const QByteArray &method,
                                           const QByteArray &path)
{
    if (method != "GET" && method != "HEAD") {
        Reply reply{405, errorBody(QStringLiteral("method not allowed"))};
        reply.note = QStringLiteral("method");
        return reply;
    }
    if (path == "/healthz") {
        // Holding the shared pointer keeps this snapshot alive while its packages are counted,
        // even if a scan publishes another.
        const auto snapshot = packages ? packages->snapshot() : nullptr;
        return {200, jsonBody({{QStringLiteral("status"), QStringLiteral("ok")},
                               {QStringLiteral("packages"),
                                snapshot ? int(snapshot->packages.size()) : 0}})};
    }

    int retryAfter = 0;
    // The limiter counts in milliseconds, while the verifier and the minter below get seconds.
    if (!limiter.allow(client, now(), &retryAfter)) {
        Reply reply{429, errorBody(QStringLiteral("too many requests"))};
        reply.retryAfter = retryAfter;
        reply.note = QStringLiteral("rate limited");
        return reply;
    }

    const bool token = path == "/api/apple_token.php";
    const bool update = path == "/api/ytdlp_check.php";
    if (token || update) {
        const char *ts = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "ts");
        const char *sig = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "sig");
        // An absent parameter is passed as a null array and an empty one as an empty array, which
        // `verify` tells apart: no "ts" gives 401, "ts=" gives 400.
        const RequestVerifier::Result check =
            verifier.verify(ts ? QByteArray(ts) : QByteArray(), sig ? QByteArray(sig) : QByteArray(),
                            now() / 1000);
        if (!check.accepted) {
            Reply reply{check.httpStatus, errorBody(check.error)};
            reply.note = check.error;
            return reply;
        }
        return token ? tokenReply() : updateReply();
    }

    if (path.startsWith("/packages/") && packages) {
        // The library has already decoded the percent escapes in the path, so this is the plain
        // file name that `updateReply` encoded.
        const QString name = QString::fromUtf8(path.mid(int(qstrlen("/packages/"))));
        qint64 size = 0;
        const int fd = packages->openPackage(name, &size);
        // A negative result falls through to the 404 below, so an unknown name and a package that
        // has changed since its scan look alike to the client.
        if (fd >= 0) {
            Reply reply;
            reply.fileDescriptor = fd;
            reply.fileSize = size;
            reply.fileName = name;
            reply.contentType = QByteArrayLiteral("application/octet-stream");
            return reply;
        }
    }
    Reply reply{404, errorBody(QStringLiteral("not found"))};
    reply.note = QStringLiteral("not found");
    return reply;
}

// 503 means that no minter is set up, 500 that minting failed. The minter's reason goes to the
// log, and the client gets a general text.
ServiceServer::Reply ServiceServer::tokenReply()
{
    if (!minter) {
        Reply reply{503, errorBody(QStringLiteral("token service not configured"))};
        reply.note = QStringLiteral("no MusicKit key");
        return reply;
    }
    QString problem;
    const QByteArray token = minter->token(now() / 1000, &problem);
    if (token.isEmpty()) {
        Reply reply{500, errorBody(QStringLiteral("token unavailable"))};
        reply.note = problem;
        return reply;
    }
    return {200, jsonBody({{QStringLiteral("token"), QString::fromLatin1(token)}})};
}

ServiceServer::Reply ServiceServer::updateReply()
{
    // Only a package whose file is still the one hashed: never a checksum of other bytes.
    const std::optional<PackageCatalog::Package> newest =
        packages ? packages->newestReady() : std::nullopt;
    if (!newest) {
        Reply reply{503, errorBody(QStringLiteral("no package available"))};
        reply.note = QStringLiteral("no package");
        return reply;
    }
    // Encoding keeps a name with special characters in one path segment: "a b" becomes "a%20b".
    const QString address = baseUrl() + QStringLiteral("/packages/") +
                            QString::fromUtf8(QUrl::toPercentEncoding(newest->fileName));
    QJsonObject body{{QStringLiteral("version"), newest->version},
                     {QStringLiteral("download_url"), address},
                     {QStringLiteral("md5"), newest->md5},
                     {QStringLiteral("sha256"), newest->sha256}};
    if (replySigner && replySigner->isConfigured()) {
        // The signature covers the same strings that went into the body, address included.
        // Changing a field in one place but not in the other would make the signature fail to
        // match the reply.
        const QByteArray signature = replySigner->sign(
            ReplySigner::updateMessage(newest->version, address, newest->md5, newest->sha256));
        // With a key configured, a failure to sign gives an error and not an unsigned answer.
        // Without a key the reply simply has no "signature" field.
        if (signature.isEmpty()) {
            Reply reply{500, errorBody(QStringLiteral("update answer unavailable"))};
            reply.note = QStringLiteral("signing failed");
            return reply;
        }
        // The 64 raw bytes become 88 characters of base64, as JSON cannot carry binary data.
        body.insert(QStringLiteral("signature"), QString::fromLatin1(signature.toBase64()));
    }
    return {200, jsonBody(body)};
}
