/*
 * Answers the service's HTTP requests through libmicrohttpd: health, developer tokens, update
 * checks and package downloads. start() opens the socket and registers the static callbacks, which
 * run on libmicrohttpd's threads and come back into the server object. A request passes onUri(),
 * then onRequest(), which has handle() build a Reply and respond() send and log it. handle()
 * checks the method, then the rate limit, then the signature where the path asks for one.
 * Connection events go to m_guard, which must exist from before the daemon starts until after it
 * has stopped.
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
    const qsizetype arguments = uri.count('&') + 1;
    // Each argument is charged 64 bytes on top of the text, against half the connection's memory.
    // With 16384 the limit is 8192: a 200-byte address with 3 arguments counts 392 and passes,
    // while 130 arguments already cost 8320 and are refused.
    return uri.size() + 64 * arguments > maxRequestBytes / 2;
}

} // namespace

// What handle() decided, before anything is sent. A descriptor of 0 or more makes it a file answer
// and body is then ignored; otherwise body is sent. The struct has no destructor to close the
// descriptor, so a Reply that holds one has to reach respond().
struct ServiceServer::Reply
{
    Reply() = default;
    Reply(int replyStatus, QByteArray replyBody)
        : status(replyStatus)
        , body(std::move(replyBody))
    {
    }

    int status = 200;
    QByteArray body;
    QByteArray contentType = kJson;
    int retryAfter = 0;
    int fileDescriptor = -1; // a package: sent from the file
    qint64 fileSize = 0;
    QString fileName;
    QString note; // why it failed, for the log
};

// Bridges libmicrohttpd's C callbacks to the server.
struct ServiceServerCallbacks
{
    static MHD_Result onRequest(void *self, MHD_Connection *connection, const char *url,
                                const char *method, const char * /*version*/,
                                const char * /*uploadData*/, size_t *uploadDataSize,
                                void **requestState)
    {
        // libmicrohttpd calls this several times for one request, and *requestState tells the
        // calls apart: null on the first, the server pointer on later ones, the address of
        // g_refusedRequest when onUri() has already dealt with the request. MHD_NO then ends the
        // connection without a second answer.
        auto *server = static_cast<ServiceServer *>(self);
        if (*requestState == &g_refusedRequest)
            return MHD_NO;
        QElapsedTimer clock;
        clock.start();
        const QByteArray methodText(method);
        const QByteArray path(url);
        const QString client = server->clientAddress(connection);
        // The first call only announces the request. Bodies are refused unread, at once.
        if (*requestState == nullptr) {
            *requestState = server;
            // The guard hears of a connection in a fixed order: opened, then requestReceived and
            // answered for each request, then closed. This is the point where the headers are
            // complete.
            server->m_guard->requestReceived(connection);
            // Returning without a queued response makes libmicrohttpd call again, and that later
            // call produces the answer. With a body announced, the answer is queued right now
            // instead, before the upload is read.
            if (!hasBody(connection))
                return MHD_YES;
            // A GET with a body gets 413 and a POST with one gets 405; a POST without a body gets
            // its 405 from handle().
            const bool allowed = methodText == "GET" || methodText == "HEAD";
            ServiceServer::Reply reply{
                allowed ? 413 : 405, errorBody(allowed ? QStringLiteral("request body not allowed")
                                                       : QStringLiteral("method not allowed"))};
            reply.note = allowed ? QStringLiteral("body") : QStringLiteral("method");
            return respond(server, connection, client, methodText, path, reply, clock);
        }
        // Setting the size to zero tells libmicrohttpd the data was consumed; the answer waits for
        // the call that brings none.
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
        // A length of "0" is no body. A Transfer-Encoding header counts as one whatever its value,
        // since a chunked upload states no length.
        return (length && QByteArray(length).trimmed() != "0") ||
               MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Transfer-Encoding");
    }

    static MHD_Result respond(ServiceServer *server, MHD_Connection *connection,
                              const QString &client, const QByteArray &method,
                              const QByteArray &path, const ServiceServer::Reply &reply,
                              const QElapsedTimer &clock)
    {
        // From here on this function owns the reply's descriptor and has to pass it on or close it
        // on each way out.
        MHD_Response *response = nullptr;
        qint64 bytes = 0;
        if (reply.fileDescriptor >= 0) {
            // The response closes the descriptor when it is destroyed.
            response =
                MHD_create_response_from_fd64(uint64_t(reply.fileSize), reply.fileDescriptor);
            bytes = reply.fileSize;
        } else {
            // The bytes are copied because the Reply is gone once the callback returns, while
            // libmicrohttpd may still be sending.
            response = MHD_create_response_from_buffer(size_t(reply.body.size()),
                                                       const_cast<char *>(reply.body.constData()),
                                                       MHD_RESPMEM_MUST_COPY);
            bytes = reply.body.size();
        }
        if (!response) {
            // Without a response object nobody else will close the descriptor, and each failure
            // would leak one.
            if (reply.fileDescriptor >= 0)
                ::close(reply.fileDescriptor);
            return MHD_NO;
        }
        MHD_add_response_header(response, "Content-Type", reply.contentType.constData());
        MHD_add_response_header(response, "Cache-Control",
                                reply.fileDescriptor >= 0 ? "public, max-age=300" : "no-store");
        MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        // libmicrohttpd copies header values, so the temporary text of the number may end with the
        // statement.
        if (reply.retryAfter > 0)
            MHD_add_response_header(response, "Retry-After",
                                    QByteArray::number(reply.retryAfter).constData());
        if (reply.fileDescriptor >= 0) {
            // Only plain names go into the header; anything else could break it open.
            static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
            // A matching name is plain ASCII, so toLatin1() loses nothing. A name such as "a
            // b.zip" does not match and is sent as a bare attachment.
            const QByteArray disposition =
                plain.match(reply.fileName).hasMatch()
                    ? "attachment; filename=\"" + reply.fileName.toLatin1() + '"'
                    : QByteArrayLiteral("attachment");
            MHD_add_response_header(response, "Content-Disposition", disposition.constData());
        }
        const MHD_Result queued =
            MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        // This gives up only our own reference. The connection holds another until the transfer
        // ends, so the file stays open that long.
        MHD_destroy_response(response);

        // The entry is written when the answer is queued, not when it has been delivered: bytes is
        // the size of the full answer, for HEAD as well, and ms leaves out the transfer. Method
        // and path are cut so that a client cannot make log lines arbitrarily long.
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
        // What this returns becomes the first *requestState seen by onRequest(): null lets the
        // request go on, and the address of g_refusedRequest makes it stop there.
        auto *server = static_cast<ServiceServer *>(self);
        const QByteArray target(uri);
        if (!tooManyArguments(target, server->m_config.maxRequestBytes))
            return nullptr;
        QElapsedTimer clock;
        clock.start();
        // onRequest() returns before its own call to the guard for a refused request, so the guard
        // is told here.
        server->m_guard->requestReceived(connection);
        const MHD_ConnectionInfo *info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        const int fd = info ? info->connect_fd : -1;
        // Over TLS only the server may write on the socket: closing is all there is.
        const bool tls = !server->m_config.tlsCertFile.isEmpty();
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
            // Counts as sent only when the socket took the whole answer. MSG_DONTWAIT keeps a slow
            // client from blocking the thread that serves other connections, and MSG_NOSIGNAL
            // turns a closed peer into an error instead of SIGPIPE.
            sent = ::send(fd, answer.constData(), size_t(answer.size()),
                          MSG_DONTWAIT | MSG_NOSIGNAL) == answer.size();
        }
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        // Cannot be negative: tooManyArguments() returns true only for a target with a '?'.
        const int split = target.indexOf('?');
        // This callback is not given the method, so it is logged empty. Status 0 stands for a
        // connection closed without the 431, and the arguments stay out of the logged path.
        QJsonObject entry{
            {QStringLiteral("event"), QStringLiteral("request")},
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
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            // The guard must forget the connection now, because its descriptor number may be
            // reused by the next one.
            server->m_guard->closed(connection);
            return;
        }
        const MHD_ConnectionInfo *info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        // The peer address is used even behind a balancer, since no header has been read when a
        // connection opens.
        if (info)
            server->m_guard->opened(connection, info->connect_fd, server->peerAddress(connection));
    }

    // Called however the request ended, so the guard also learns of requests that broke off and
    // can time the next one on a kept connection.
    static void onCompleted(void *self, MHD_Connection *connection, void ** /*requestState*/,
                            MHD_RequestTerminationCode /*code*/)
    {
        static_cast<ServiceServer *>(self)->m_guard->answered(connection);
    }

    static void onLog(void *self, const char *format, va_list arguments)
    {
        char text[512];
        // Longer messages are cut at 511 characters, and the text is always terminated.
        std::vsnprintf(text, sizeof text, format, arguments);
        static_cast<ServiceServer *>(self)->logEvent(
            {{QStringLiteral("event"), QStringLiteral("http")},
             {QStringLiteral("message"), QString::fromUtf8(text).trimmed()}});
    }
};

// Both pointers may be null. Without a minter the token path answers 503; without packages update
// checks answer 503, downloads 404, and the health answer counts zero.
ServiceServer::ServiceServer(const ServiceConfig &config, DeveloperTokenMinter *minter,
                             PackageCatalog *packages)
    : m_config(config)
    , m_minter(minter)
    , m_packages(packages)
    , m_verifier(config.signingKey, config.signatureWindowSeconds)
    , m_limiter(config.rateLimitPerMinute, config.rateLimitBurst, config.rateLimitMaxClients)
    , m_now([] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_standardOutput(
          std::make_unique<LogQueue>(STDOUT_FILENO, config.logQueueBytes, [this](quint64 dropped) {
              // The line is returned to the queue rather than passed to logEvent(), which would
              // post it to the very queue that is reporting lost lines.
              return logLine({{QStringLiteral("event"), QStringLiteral("log_dropped")},
                              {QStringLiteral("lines"), qint64(dropped)}});
          }))
{
}

ServiceServer::~ServiceServer()
{
    // The daemon's threads use the members through this, so they must have ended before the
    // members are destroyed.
    stop();
}

bool ServiceServer::start(QString *error)
{
    // A second call while running changes nothing and reports success.
    if (m_daemon)
        return true;
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    const QHostAddress host(m_config.listenAddress);
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&address);
        v4->sin_family = AF_INET;
        // Port and IPv4 address go in network byte order, so both are swapped where the machine
        // needs it.
        v4->sin_port = htons(quint16(m_config.port));
        v4->sin_addr.s_addr = htonl(host.toIPv4Address());
        addressLength = sizeof(sockaddr_in);
    } else if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(quint16(m_config.port));
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        // Qt already gives the IPv6 bytes in network order, so they are copied as they are.
        memcpy(&v6->sin6_addr, bytes.c, 16);
        addressLength = sizeof(sockaddr_in6);
    } else {
        *error =
            QStringLiteral("listen_address is not an IP address: %1").arg(m_config.listenAddress);
        return false;
    }
    Q_UNUSED(addressLength)

    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ERROR_LOG;
#ifdef Q_OS_LINUX
    flags |= MHD_USE_EPOLL;
#endif
    // The flag has to match the family of the address passed below, or the daemon would open a
    // socket of the wrong kind.
    if (host.protocol() == QAbstractSocket::IPv6Protocol)
        flags |= MHD_USE_IPv6;
    const bool tls = !m_config.tlsCertFile.isEmpty();
    if (tls) {
        QFile cert(m_config.tlsCertFile);
        QFile key(m_config.tlsKeyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the TLS certificate or key");
            return false;
        }
        // The TLS options take zero-terminated PEM text, hence the added byte. The text sits in
        // members, not locals, so that it lasts as long as the daemon.
        m_tlsCert = cert.readAll() + '\0';
        m_tlsKey = key.readAll() + '\0';
        flags |= MHD_USE_TLS;
    }

    // Created before the daemon, because its threads may accept a connection and call
    // onConnection() before MHD_start_daemon() has returned. The timeout setting is in seconds and
    // is passed on in milliseconds.
    m_guard = std::make_unique<ConnectionGuard>(
        ConnectionGuard::Limits{m_config.requestTimeoutSeconds * 1000, m_config.maxConnections,
                                m_config.reservedConnections},
        [this](const QString &client, const QString &reason) {
            logEvent({{QStringLiteral("event"), QStringLiteral("closed")},
                      {QStringLiteral("client"), client},
                      {QStringLiteral("reason"), reason}});
        });
    // Each entry is an option, a number or callback, and a pointer, which for the callbacks is the
    // object they get back as self. Without TLS the first conditional entry becomes MHD_OPTION_END
    // and the list stops there, so the TLS entries must stay last: an option added after them
    // would be ignored on plain HTTP.
    MHD_OptionItem options[] = {
        {MHD_OPTION_EXTERNAL_LOGGER, intptr_t(&ServiceServerCallbacks::onLog), this},
        {MHD_OPTION_URI_LOG_CALLBACK, intptr_t(&ServiceServerCallbacks::onUri), this},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&ServiceServerCallbacks::onConnection), this},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&ServiceServerCallbacks::onCompleted), this},
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_THREAD_POOL_SIZE, m_config.threads, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, m_config.connectionTimeoutSeconds, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, m_config.maxConnections, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, m_config.maxConnectionsPerAddress, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, m_config.maxRequestBytes, nullptr},
        {tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, m_tlsCert.data()},
        {tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, m_tlsKey.data()},
        {tls ? MHD_OPTION_HTTPS_PRIORITIES : MHD_OPTION_END, 0, const_cast<char *>(kTlsPriorities)},
        {MHD_OPTION_END, 0, nullptr},
    };
    // The socket address in the options decides where the daemon listens, so the port given here
    // only repeats it.
    m_daemon = MHD_start_daemon(flags, quint16(m_config.port), nullptr, nullptr,
                                &ServiceServerCallbacks::onRequest, this, MHD_OPTION_ARRAY, options,
                                MHD_OPTION_END);
    if (!m_daemon) {
        // Leaves the object as it was before the call, so start() may be tried again.
        m_guard.reset();
        *error = QStringLiteral("cannot listen on %1 port %2")
                     .arg(m_config.listenAddress)
                     .arg(m_config.port);
        return false;
    }
    // With port 0 the system picks a free port, and baseUrl() needs the real one for package
    // addresses.
    const MHD_DaemonInfo *info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_boundPort = info ? info->port : m_config.port;
    return true;
}

void ServiceServer::stop()
{
    if (m_daemon) {
        // Waits for the daemon's threads and closes the remaining connections. Those closings
        // still call the guard through onConnection(), so the guard may be released only
        // afterwards. Calling stop() twice does no harm, as m_daemon is null the second time.
        MHD_stop_daemon(m_daemon);
        m_daemon = nullptr;
    }
    m_guard.reset();
}

QString ServiceServer::baseUrl() const
{
    if (!m_config.publicUrl.isEmpty())
        return m_config.publicUrl;
    const QString scheme =
        m_config.tlsCertFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    const QString host = m_config.listenAddress.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + m_config.listenAddress + QLatin1Char(']')
                             : m_config.listenAddress;
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(m_boundPort);
}

QByteArray ServiceServer::logLine(const QJsonObject &fields) const
{
    QJsonObject entry = fields;
    // Inserted last, so it replaces a "time" the caller may have put in. It comes from m_now, the
    // clock that also drives the rate limit and the signature window.
    entry.insert(
        QStringLiteral("time"),
        QDateTime::fromMSecsSinceEpoch(m_now(), QTimeZone::utc()).toString(Qt::ISODateWithMs));
    return QJsonDocument(entry).toJson(QJsonDocument::Compact);
}

void ServiceServer::logEvent(const QJsonObject &fields) const
{
    const QByteArray line = logLine(fields);
    // When m_log is set it takes the line in place of standard output, on the thread that logged
    // the event.
    if (m_log)
        m_log(line);
    else
        m_standardOutput->post(line);
}

quint64 ServiceServer::droppedLogLines() const
{
    return m_standardOutput->dropped();
}

bool ServiceServer::finishLogging(int waitMs)
{
    return m_standardOutput->stop(waitMs);
}

QString ServiceServer::clientAddress(MHD_Connection *connection) const
{
    if (m_config.trustForwardedFor) {
        // The balancer appends the address it saw, to the last X-Forwarded-For line or as
        // a line of its own; everything before that is the client's word.
        QByteArray last;
        // Walks through all headers and lets each match overwrite the one before, so the last line
        // remains. A plain lookup by name would return a single value without saying which of
        // several lines it came from.
        MHD_get_connection_values(
            connection, MHD_HEADER_KIND,
            [](void *found, MHD_ValueKind, const char *key, const char *value) {
                if (value && qstricmp(key, "X-Forwarded-For") == 0)
                    *static_cast<QByteArray *>(found) = value;
                return MHD_YES;
            },
            &last);
        if (!last.isNull()) {
            // From "a, b, c" this takes "c". Parsing it and printing it again gives an address one
            // spelling, so different ways of writing it share one rate limit bucket. Text that is
            // no address, the empty one included, falls back to the peer.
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
    // Clients without a known address all get this one name and so share one rate limit bucket.
    if (!info || !info->client_addr)
        return QStringLiteral("unknown");
    QHostAddress address(info->client_addr);
    return address.toString();
}

ServiceServer::Reply ServiceServer::handle(MHD_Connection *connection, const QString &client,
                                           const QByteArray &method, const QByteArray &path)
{
    // HEAD takes the same path as GET, and libmicrohttpd leaves out the body when it sends the
    // answer.
    if (method != "GET" && method != "HEAD") {
        Reply reply{405, errorBody(QStringLiteral("method not allowed"))};
        reply.note = QStringLiteral("method");
        return reply;
    }
    // Answered before the rate limit, so frequent health probes neither use up tokens nor get a
    // 429.
    if (path == "/healthz") {
        // Held in a local so that the count is read from the same snapshot that was tested for
        // null.
        const auto snapshot = m_packages ? m_packages->snapshot() : nullptr;
        return {200, jsonBody({{QStringLiteral("status"), QStringLiteral("ok")},
                               {QStringLiteral("packages"),
                                snapshot ? int(snapshot->packages.size()) : 0}})};
    }

    int retryAfter = 0;
    // The limiter counts in milliseconds; the verifier and the minter below take seconds, hence
    // their division by 1000. A refused request costs no signature check.
    if (!m_limiter.allow(client, m_now(), &retryAfter)) {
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
        // A missing parameter has to stay a null QByteArray, because verify() answers 401 for null
        // but 400 for an empty timestamp.
        const RequestVerifier::Result check =
            m_verifier.verify(ts ? QByteArray(ts) : QByteArray(),
                              sig ? QByteArray(sig) : QByteArray(), m_now() / 1000);
        if (!check.accepted) {
            Reply reply{check.httpStatus, errorBody(check.error)};
            reply.note = check.error;
            return reply;
        }
        // The check above accepted only these two paths, so what is not the token path is the
        // update path.
        return token ? tokenReply() : updateReply();
    }

    if (path.startsWith("/packages/") && m_packages) {
        const QString name = QString::fromUtf8(path.mid(int(qstrlen("/packages/"))));
        qint64 size = 0;
        const int fd = m_packages->openPackage(name, &size);
        // A name that cannot be opened falls through to the same 404 as an unknown path.
        if (fd >= 0) {
            Reply reply;
            // The open descriptor now travels with the reply, and respond() hands it to
            // libmicrohttpd or closes it.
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

ServiceServer::Reply ServiceServer::tokenReply()
{
    if (!m_minter) {
        Reply reply{503, errorBody(QStringLiteral("token service not configured"))};
        reply.note = QStringLiteral("no MusicKit key");
        return reply;
    }
    QString problem;
    const QByteArray token = m_minter->token(m_now() / 1000, &problem);
    if (token.isEmpty()) {
        // The client gets a general text, while the minter's own explanation goes only to the log
        // through note.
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
        m_packages ? m_packages->newestReady() : std::nullopt;
    if (!newest) {
        Reply reply{503, errorBody(QStringLiteral("no package available"))};
        reply.note = QStringLiteral("no package");
        return reply;
    }
    // Built once and used for both the signature and the answer, because the client must verify
    // exactly the address it receives. Percent-encoding keeps a file name with spaces or a '?' one
    // single path segment.
    const QString address = baseUrl() + QStringLiteral("/packages/") +
                            QString::fromUtf8(QUrl::toPercentEncoding(newest->fileName));
    QJsonObject body{{QStringLiteral("version"), newest->version},
                     {QStringLiteral("download_url"), address},
                     {QStringLiteral("md5"), newest->md5},
                     {QStringLiteral("sha256"), newest->sha256}};
    // Without a configured key the answer goes out with no "signature" field at all.
    if (m_replySigner && m_replySigner->isConfigured()) {
        const QByteArray signature = m_replySigner->sign(
            ReplySigner::updateMessage(newest->version, address, newest->md5, newest->sha256));
        // With a key configured, a failed signature becomes a 500, so a client never takes the
        // failure for a service that does not sign.
        if (signature.isEmpty()) {
            Reply reply{500, errorBody(QStringLiteral("update answer unavailable"))};
            reply.note = QStringLiteral("signing failed");
            return reply;
        }
        // The raw 64 bytes are not text, so JSON carries them as 88 base64 characters.
        body.insert(QStringLiteral("signature"), QString::fromLatin1(signature.toBase64()));
    }
    return {200, jsonBody(body)};
}
