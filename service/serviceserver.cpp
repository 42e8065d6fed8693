#include "service/serviceserver.h"

#include "service/developertokenminter.h"
#include "service/packagecatalog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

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

QMutex g_stdoutMutex;

} // namespace

struct ServiceServer::Reply
{
    Reply() = default;
    Reply(int status, QByteArray body) : status(status), body(std::move(body)) {}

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
        auto *server = static_cast<ServiceServer *>(self);
        QElapsedTimer clock;
        clock.start();
        const QByteArray methodText(method);
        const QByteArray path(url);
        const QString client = server->clientAddress(connection);
        // The first call only announces the request. Bodies are refused unread, at once.
        if (*requestState == nullptr) {
            *requestState = server;
            if (!hasBody(connection))
                return MHD_YES;
            const bool allowed = methodText == "GET" || methodText == "HEAD";
            ServiceServer::Reply reply{
                allowed ? 413 : 405,
                errorBody(allowed ? QStringLiteral("request body not allowed")
                                  : QStringLiteral("method not allowed"))};
            reply.note = allowed ? QStringLiteral("body") : QStringLiteral("method");
            return respond(server, connection, client, methodText, path, reply, clock);
        }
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
        return (length && QByteArray(length).trimmed() != "0") ||
               MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Transfer-Encoding");
    }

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
            bytes = reply.fileSize;
        } else {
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
        MHD_destroy_response(response);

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

    static void onLog(void *self, const char *format, va_list arguments)
    {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        static_cast<ServiceServer *>(self)->logEvent(
            {{QStringLiteral("event"), QStringLiteral("http")},
             {QStringLiteral("message"), QString::fromUtf8(text).trimmed()}});
    }
};

ServiceServer::ServiceServer(const ServiceConfig &config, DeveloperTokenMinter *minter,
                             PackageCatalog *packages)
    : config(config),
      minter(minter),
      packages(packages),
      verifier(config.signingKey, config.signatureWindowSeconds),
      limiter(config.rateLimitPerMinute, config.rateLimitBurst),
      now([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

ServiceServer::~ServiceServer()
{
    stop();
}

bool ServiceServer::start(QString *error)
{
    if (daemon)
        return true;
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    const QHostAddress host(config.listenAddress);
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(quint16(config.port));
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
        tlsCert = cert.readAll() + '\0';
        tlsKey = key.readAll() + '\0';
        flags |= MHD_USE_TLS;
    }

    MHD_OptionItem options[] = {
        {MHD_OPTION_EXTERNAL_LOGGER, intptr_t(&ServiceServerCallbacks::onLog), this},
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_THREAD_POOL_SIZE, config.threads, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, config.connectionTimeoutSeconds, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, config.maxConnections, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, config.maxConnectionsPerAddress, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, config.maxRequestBytes, nullptr},
        {tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, tlsCert.data()},
        {tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, tlsKey.data()},
        {MHD_OPTION_END, 0, nullptr},
    };
    daemon = MHD_start_daemon(flags, quint16(config.port), nullptr, nullptr,
                              &ServiceServerCallbacks::onRequest, this, MHD_OPTION_ARRAY,
                              options, MHD_OPTION_END);
    if (!daemon) {
        *error = QStringLiteral("cannot listen on %1 port %2").arg(config.listenAddress).arg(config.port);
        return false;
    }
    const MHD_DaemonInfo *info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    boundPort = info ? info->port : config.port;
    return true;
}

void ServiceServer::stop()
{
    if (daemon) {
        MHD_stop_daemon(daemon);
        daemon = nullptr;
    }
}

QString ServiceServer::baseUrl() const
{
    if (!config.publicUrl.isEmpty())
        return config.publicUrl;
    const QString scheme = config.tlsCertFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    const QString host = config.listenAddress.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + config.listenAddress + QLatin1Char(']')
                             : config.listenAddress;
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(boundPort);
}

void ServiceServer::logEvent(const QJsonObject &fields) const
{
    QJsonObject entry = fields;
    entry.insert(QStringLiteral("time"),
                 QDateTime::fromMSecsSinceEpoch(now(), QTimeZone::utc()).toString(Qt::ISODateWithMs));
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact);
    if (log) {
        log(line);
        return;
    }
    QMutexLocker lock(&g_stdoutMutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString ServiceServer::clientAddress(MHD_Connection *connection) const
{
    if (config.trustForwardedFor) {
        // The balancer appends the address it saw; earlier entries are the client's word.
        if (const char *forwarded =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Forwarded-For")) {
            const QString last = QString::fromLatin1(forwarded).split(QLatin1Char(',')).last().trimmed();
            const QHostAddress address(last);
            if (!address.isNull())
                return address.toString();
        }
    }
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return QStringLiteral("unknown");
    QHostAddress address(info->client_addr);
    return address.toString();
}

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
        const auto snapshot = packages ? packages->snapshot() : nullptr;
        return {200, jsonBody({{QStringLiteral("status"), QStringLiteral("ok")},
                               {QStringLiteral("packages"),
                                snapshot ? int(snapshot->packages.size()) : 0}})};
    }

    int retryAfter = 0;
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
        const QString name = QString::fromUtf8(path.mid(int(qstrlen("/packages/"))));
        const auto snapshot = packages->snapshot();
        const PackageCatalog::Package *package = snapshot ? snapshot->find(name) : nullptr;
        if (package) {
            const int fd = ::open(QFile::encodeName(package->path).constData(), O_RDONLY | O_CLOEXEC);
            struct stat status {};
            if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
                Reply reply;
                reply.fileDescriptor = fd;
                reply.fileSize = status.st_size;
                reply.fileName = package->fileName;
                reply.contentType = QByteArrayLiteral("application/octet-stream");
                return reply;
            }
            if (fd >= 0)
                ::close(fd);
        }
    }
    Reply reply{404, errorBody(QStringLiteral("not found"))};
    reply.note = QStringLiteral("not found");
    return reply;
}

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
    const auto snapshot = packages ? packages->snapshot() : nullptr;
    const PackageCatalog::Package *newest = snapshot ? snapshot->newest() : nullptr;
    if (!newest) {
        Reply reply{503, errorBody(QStringLiteral("no package available"))};
        reply.note = QStringLiteral("no package");
        return reply;
    }
    const QString address = baseUrl() + QStringLiteral("/packages/") +
                            QString::fromUtf8(QUrl::toPercentEncoding(newest->fileName));
    return {200, jsonBody({{QStringLiteral("version"), newest->version},
                           {QStringLiteral("download_url"), address},
                           {QStringLiteral("md5"), newest->md5}})};
}
