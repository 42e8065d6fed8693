#include "testhttpserver.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

#ifdef Q_OS_WIN
#include <winsock2.h>
#endif

namespace {

// Large bodies go out in slices so the socket buffer stays small and the loop stays live.
constexpr qint64 kWriteSlice = 256 * 1024;
// writeMore() adds no slice once this much is unsent. A slice may still start just below the mark,
// so the buffer stays under 1.25 MiB.
constexpr qint64 kWriteHighWater = 1024 * 1024;

// Header names ignore case. respond() uses this to let a response's own header take the place of a
// default.
bool hasHeader(const TestHttpServer::HeaderList &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray reasonPhrase(int status)
{
    static const std::pair<int, const char *> phrases[] = {
        {100, "Continue"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {206, "Partial Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {413, "Content Too Large"},
        {416, "Range Not Satisfiable"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    for (const auto &[code, phrase] : phrases) {
        if (code == status)
            return QByteArray(phrase);
    }
    // Clients go by the number, so a code outside the table gets a neutral word: 418 becomes "418
    // Status".
    return QByteArrayLiteral("Status");
}

// Three outcomes: not present means the full body with 200, present and satisfiable means 206,
// present but not satisfiable means 416. Both ends are inclusive, as in the header.
struct ByteRange
{
    bool present = false; // a single, well-formed byte range was asked for
    bool satisfiable = false;
    qint64 first = 0;
    qint64 last = -1;
};

// Malformed or multi-part ranges count as absent: the full body is then a valid answer.
ByteRange parseRange(const QByteArray &header, qint64 total)
{
    ByteRange range;
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes=") || value.contains(','))
        return range;
    const QByteArray requested = value.mid(6).trimmed();
    const qsizetype dash = requested.indexOf('-');
    if (dash < 0)
        return range;
    const QByteArray from = requested.left(dash).trimmed();
    const QByteArray to = requested.mid(dash + 1).trimmed();
    bool fromOk = true;
    bool toOk = true;
    // Without a first position the number counts from the end: "bytes=-500" of 2000 bytes gives
    // 1500 to 1999. A suffix longer than the body gives all of it, and "bytes=-0" cannot be
    // satisfied.
    if (from.isEmpty()) {
        const qint64 suffix = to.toLongLong(&toOk);
        if (!toOk || suffix < 0)
            return range;
        range.present = true;
        range.satisfiable = suffix > 0 && total > 0;
        range.first = qMax<qint64>(0, total - suffix);
        range.last = total - 1;
        return range;
    }
    range.first = from.toLongLong(&fromOk);
    range.last = to.isEmpty() ? total - 1 : to.toLongLong(&toOk);
    // A reversed range such as "5-2" is malformed. The order is checked only for a given end:
    // "5000-" of 2000 bytes must come out as unsatisfiable, though its filled-in end 1999 lies
    // below 5000.
    if (!fromOk || !toOk || range.first < 0 || (!to.isEmpty() && range.last < range.first))
        return range;
    range.present = true;
    // An end past the body is cut: "1500-9999" of 2000 bytes gives 1500 to 1999.
    range.last = qMin(range.last, total - 1);
    range.satisfiable = range.first < total;
    return range;
}

} // namespace

// State of one socket, owned by m_connections through a unique_ptr. References to it hold while
// other connections come and go, until forget() erases this one.
struct TestHttpServer::Connection
{
    // Reading still takes in bytes; Waiting has its request but sends no body, and is where both
    // hanging modes stay; Sending queues the body; Done is closing.
    enum class Phase
    {
        Reading,
        Waiting,
        Sending,
        Done
    };

    Phase phase = Phase::Reading;
    bool headComplete = false;
    // Raw input not yet used: first the head, then, once that is cut off, only the request body.
    QByteArray buffer;
    qint64 contentLength = 0;
    Request request;

    QByteArray body;    // shared with the Response, written from position to end
    char padByte = ' '; // fills the body after its stored part, up to end
    // position and end count over the stored bytes and the padding as one body; end is exclusive.
    qint64 position = 0;
    qint64 end = 0;
    int dripChunk = 0;
    // While this is set, writeMore() leaves the body to dripNext().
    QTimer *dripTimer = nullptr; // child of the socket
};

QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

TestHttpServer::Response TestHttpServer::Response::json(const QByteArray &body, int status)
{
    return bytes(body, QByteArrayLiteral("application/json"), status);
}

TestHttpServer::Response TestHttpServer::Response::text(const QString &body, int status)
{
    return bytes(body.toUtf8(), QByteArrayLiteral("text/plain; charset=utf-8"), status);
}

TestHttpServer::Response TestHttpServer::Response::bytes(const QByteArray &body,
                                                         const QByteArray &contentType, int status)
{
    Response response;
    response.status = status;
    response.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    response.body = body;
    return response;
}

TestHttpServer::Response TestHttpServer::Response::withStatus(int status)
{
    Response response;
    response.status = status;
    return response;
}

TestHttpServer::Response TestHttpServer::Response::withMode(Mode mode)
{
    Response response;
    response.mode = mode;
    return response;
}

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_fallback([](const Request &) { return Response::text(QStringLiteral("Not Found\n"), 404); })
{
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::acceptConnections);
#ifdef Q_OS_WIN
    // Under Wine a client that goes away while an answer is held back (or half sent) is
    // never reported to the socket, so the server peeks at its connections itself: a peek
    // that finds the end or an error means the client has gone.
    auto *peek = new QTimer(this);
    connect(peek, &QTimer::timeout, this, [this] {
        // Collected first, because forget() erases from the map that the loop walks.
        QList<QTcpSocket *> gone;
        for (const auto &[socket, connection] : m_connections) {
            char peeked = 0;
            const int got =
                ::recv(static_cast<SOCKET>(socket->socketDescriptor()), &peeked, 1, MSG_PEEK);
            // WSAEWOULDBLOCK only says that nothing has arrived, so that client is still there.
            if (got == 0 || (got < 0 && WSAGetLastError() != WSAEWOULDBLOCK))
                gone << socket;
        }
        for (QTcpSocket *socket : std::as_const(gone))
            forget(socket);
    });
    peek->start(200);
#endif
}

TestHttpServer::~TestHttpServer()
{
    m_server->close();
    // Sockets are children of m_server; close them while this object is still whole, so
    // no signal of theirs reaches a half-destroyed server.
    for (const auto &entry : m_connections) {
        QTcpSocket *socket = entry.first;
        // abort() can emit disconnected, which would call forget() and erase from the map during
        // this loop.
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    m_connections.clear();
}

bool TestHttpServer::listen()
{
    // A second call keeps the port and the running clock.
    if (m_server->isListening())
        return true;
    // Port 0 lets the system choose a free port, so test programs running side by side do not
    // collide.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    m_clock.start();
    return true;
}

quint16 TestHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl TestHttpServer::url(const QString &path) const
{
    // The path is joined straight to the port, so it has to begin with '/'.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(QString::number(port()), path));
}

void TestHttpServer::setRoute(const QByteArray &method, const QString &path,
                              const Response &response)
{
    setHandler(method, path, [response](const Request &) { return response; });
}

void TestHttpServer::setRoute(const QString &path, const Response &response)
{
    setRoute(QByteArray(), path, response);
}

void TestHttpServer::setHandler(const QByteArray &method, const QString &path, Handler handler)
{
    // Routes are keyed by path, then by method in upper case; an empty method stands for any.
    // Setting the same pair again replaces its handler.
    m_routes[path][method.toUpper()] = std::move(handler);
}

void TestHttpServer::setHandler(const QString &path, Handler handler)
{
    setHandler(QByteArray(), path, std::move(handler));
}

void TestHttpServer::setFallbackHandler(Handler handler)
{
    m_fallback = std::move(handler);
}

void TestHttpServer::removeRoutes(const QString &path)
{
    m_routes.remove(path);
}

void TestHttpServer::clearRoutes()
{
    m_routes.clear();
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    return m_requests;
}

int TestHttpServer::requestCount(const QString &path) const
{
    if (path.isEmpty())
        return int(m_requests.size());
    int count = 0;
    for (const Request &request : m_requests) {
        if (request.path == path)
            ++count;
    }
    return count;
}

TestHttpServer::Request TestHttpServer::lastRequest() const
{
    // Needs at least one recorded request; check requestCount() first.
    return m_requests.constLast();
}

void TestHttpServer::clearRequests()
{
    m_requests.clear();
}

int TestHttpServer::openConnections() const
{
    return int(m_connections.size());
}

qint64 TestHttpServer::bodyBytesSent() const
{
    // Counts body bytes handed to the sockets, padding included and heads left out, over all
    // connections.
    return m_bodyBytesSent;
}

void TestHttpServer::acceptConnections()
{
    // One newConnection signal can stand for several waiting clients.
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        m_connections.emplace(socket, std::make_unique<Connection>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { writeMore(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        // Data that came in before readyRead was connected would raise no new signal, so it is
        // fetched here.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void TestHttpServer::readFrom(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection &connection = *found->second;
    const QByteArray data = socket->readAll();
    if (connection.phase != Connection::Phase::Reading)
        return; // one request per connection; anything after it is ignored
    connection.buffer += data;

    if (!connection.headComplete) {
        // The head may arrive in pieces; nothing is parsed before its closing blank line is there.
        const qsizetype headEnd = connection.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting at '\n' leaves a '\r' on the lines, which trimmed() takes off below.
        const QList<QByteArray> lines = connection.buffer.left(headEnd).split('\n');
        connection.buffer.remove(0, headEnd + 4);
        connection.headComplete = true;

        Request &request = connection.request;
        const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
        // A request refused here or below never reaches dispatch(), so it does not show up in
        // requests(). The phase changes first, so that later bytes are ignored.
        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
            connection.phase = Connection::Phase::Waiting;
            respond(socket, Response::withStatus(400));
            return;
        }
        request.method = requestLine.at(0);
        const QByteArray &target = requestLine.at(1);
        // A target starting with '/' is completed with this server's address; a full URL, as sent
        // to a proxy, is taken as it stands.
        request.url =
            target.startsWith('/')
                ? QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(port()) + target)
                : QUrl::fromEncoded(target);
        // The path is decoded and has no query, so "/a%20b?x=1" matches a route set for "/a b".
        request.path = request.url.path();
        request.query = QUrlQuery(request.url);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines.at(i);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }

        if (!request.header(QByteArrayLiteral("Transfer-Encoding")).isEmpty()) {
            // Chunked uploads are not supported; say so instead of misreading the body.
            connection.phase = Connection::Phase::Waiting;
            respond(socket, Response::withStatus(411));
            return;
        }
        // Without this header contentLength stays 0 and the request is complete with its head.
        const QByteArray length = request.header(QByteArrayLiteral("Content-Length"));
        if (!length.isEmpty()) {
            bool ok = false;
            connection.contentLength = length.toLongLong(&ok);
            if (!ok || connection.contentLength < 0) {
                connection.phase = Connection::Phase::Waiting;
                respond(socket, Response::withStatus(400));
                return;
            }
        }
        // Such a client holds its body back until it gets this interim answer. The phase stays
        // Reading, because the body is still to come.
        if (request.header(QByteArrayLiteral("Expect"))
                .compare("100-continue", Qt::CaseInsensitive) == 0)
            socket->write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
    }

    // Reached again with each new piece: of 10 announced bytes, 4 return here and the next 6 go on
    // to dispatch().
    if (connection.buffer.size() < connection.contentLength)
        return;
    connection.request.body = connection.buffer.left(connection.contentLength);
    connection.buffer.clear();
    dispatch(socket);
}

void TestHttpServer::dispatch(QTcpSocket *socket)
{
    Connection &connection = *m_connections.at(socket);
    // Set before the signal and the handler, since either may spin the event loop and bring more
    // data to readFrom().
    connection.phase = Connection::Phase::Waiting;
    connection.request.receivedAt = QDateTime::currentDateTime();
    connection.request.elapsedMs = m_clock.elapsed();
    // A copy, because the Connection may be gone before the handler has finished with the request.
    const Request request = connection.request;
    m_requests.append(request);

    // A slot may delete the server; after that no member may be touched.
    const QPointer<TestHttpServer> self(this);
    Q_EMIT requestReceived(request);
    if (!self)
        return;
    // The handler is held as a copy, so it may replace or remove its own route while it runs.
    const Handler handler = handlerFor(request.method, request.path);
    const Response response = handler ? handler(request) : m_fallback(request);
    if (!self || m_connections.find(socket) == m_connections.end())
        return; // a slot or the handler spun the loop and the client went away

    if (response.delayMs > 0) {
        // With the socket as context, the timer is dropped when the socket is deleted. If it fires
        // before that, respond() finds no connection and returns.
        QTimer::singleShot(response.delayMs, socket,
                           [this, socket, response] { respond(socket, response); });
    } else {
        respond(socket, response);
    }
}

void TestHttpServer::respond(QTcpSocket *socket, Response response)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection &connection = *found->second;

    switch (response.mode) {
    case Response::Mode::Hang:
        // The phase stays Waiting and the socket open until the client leaves or the server is
        // destroyed.
        return;
    case Response::Mode::Close:
        connection.phase = Connection::Phase::Done;
        socket->disconnectFromHost(); // may forget the connection at once
        return;
    case Response::Mode::Normal:
    case Response::Mode::HeadersThenHang:
        break;
    }

    HeaderList &headers = response.headers;
    // A Content-Length set by the test is sent unchanged, even if it does not match the body, and
    // it turns range handling off.
    const bool explicitLength = hasHeader(headers, QByteArrayLiteral("Content-Length"));
    const qint64 padding = qMax<qint64>(0, response.paddingBytes);
    qint64 first = 0;
    qint64 end = response.body.size() + padding;
    if (response.mode == Response::Mode::Normal && response.acceptRanges &&
        response.status == 200 && !explicitLength && response.announceLength) {
        headers.append({QByteArrayLiteral("Accept-Ranges"), QByteArrayLiteral("bytes")});
        const qint64 total = end;
        const ByteRange range =
            parseRange(connection.request.header(QByteArrayLiteral("Range")), total);
        // For 1000 bytes and "bytes=200-299" the answer is 206 with "bytes 200-299/1000", first
        // 200, end 300 and a Content-Length of 100.
        if (range.present && range.satisfiable) {
            response.status = 206;
            headers.append({QByteArrayLiteral("Content-Range"),
                            "bytes " + QByteArray::number(range.first) + '-' +
                                QByteArray::number(range.last) + '/' + QByteArray::number(total)});
            first = range.first;
            end = range.last + 1;
        } else if (range.present) {
            response.status = 416;
            headers.append(
                {QByteArrayLiteral("Content-Range"), "bytes */" + QByteArray::number(total)});
            // first is still 0, so a 416 has no body and a length of 0.
            end = 0;
        }
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    for (const auto &header : std::as_const(headers))
        head += header.first + ": " + header.second + "\r\n";
    if (!hasHeader(headers, QByteArrayLiteral("Content-Type")))
        head += "Content-Type: text/plain; charset=utf-8\r\n";
    if (!explicitLength && response.announceLength) {
        // A zero length would make HeadersThenHang a complete, empty answer.
        const qint64 length = response.mode == Response::Mode::HeadersThenHang
                                  ? qMax<qint64>(end - first, 1)
                                  : end - first;
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    if (!hasHeader(headers, QByteArrayLiteral("Connection")))
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);

    // The phase is still Waiting, so the bytesWritten signal for the head does not make
    // writeMore() send or close.
    if (response.mode == Response::Mode::HeadersThenHang)
        return;
    // Cut only after Content-Length was worked out, so HEAD announces the length that GET would
    // have and sends no body.
    if (connection.request.method == "HEAD")
        end = first;

    connection.phase = Connection::Phase::Sending;
    connection.body = response.body;
    connection.padByte = response.paddingByte;
    connection.position = first;
    connection.end = end;
    // An empty body skips the timer and goes to writeMore(), which finishes at once.
    if (response.dripChunkBytes > 0 && first < end) {
        connection.dripChunk = response.dripChunkBytes;
        connection.dripTimer = new QTimer(socket);
        connect(connection.dripTimer, &QTimer::timeout, this, [this, socket] { dripNext(socket); });
        connection.dripTimer->start(qMax(0, response.dripIntervalMs));
        return;
    }
    writeMore(socket);
}

void TestHttpServer::writeMore(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection &connection = *found->second;
    // bytesWritten also arrives for heads and while closing; the phase test keeps those from
    // sending or finishing twice.
    if (connection.phase != Connection::Phase::Sending || connection.dripTimer)
        return;
    // Fills the buffer up to the mark and returns; the next bytesWritten continues from position.
    while (connection.position < connection.end && socket->bytesToWrite() < kWriteHighWater) {
        const qint64 size = qMin(kWriteSlice, connection.end - connection.position);
        writeBody(socket, connection, size);
    }
    // The connection may be gone after finish(), so nothing may use it from here on.
    if (connection.position >= connection.end)
        finish(socket);
}

void TestHttpServer::dripNext(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection &connection = *found->second;
    // The last chunk is what remains: 10 bytes in chunks of 4 go out as 4, 4 and 2.
    const qint64 size = qMin<qint64>(connection.dripChunk, connection.end - connection.position);
    writeBody(socket, connection, size);
    if (connection.position >= connection.end) {
        // The socket can live on while it flushes, and a running timer would call finish() again.
        connection.dripTimer->stop();
        finish(socket);
    }
}

void TestHttpServer::writeBody(QTcpSocket *socket, Connection &connection, qint64 size)
{
    const qint64 stored = connection.body.size();
    qint64 left = size;
    // A piece may span both parts: with 10 stored bytes, position 8 and size 5, 2 stored bytes and
    // 3 padding bytes go out. The caller keeps size within end.
    if (connection.position < stored) {
        const qint64 part = qMin(left, stored - connection.position);
        socket->write(connection.body.constData() + connection.position, part);
        connection.position += part;
        left -= part;
    }
    if (left > 0) {
        socket->write(QByteArray(left, connection.padByte));
        connection.position += left;
    }
    m_bodyBytesSent += size;
}

void TestHttpServer::finish(QTcpSocket *socket)
{
    // Marked first, since the Connection may not outlive the next call.
    m_connections.at(socket)->phase = Connection::Phase::Done;
    // Flushes what is still buffered, then closes; may forget the connection at once.
    socket->disconnectFromHost();
}

void TestHttpServer::forget(QTcpSocket *socket)
{
    // The disconnected signal and the Windows peek can both report a socket; only the call that
    // erases it schedules the deletion. That is deferred because the socket may be emitting the
    // signal that led here.
    if (m_connections.erase(socket) > 0)
        socket->deleteLater();
}

TestHttpServer::Handler TestHttpServer::handlerFor(const QByteArray &method,
                                                   const QString &path) const
{
    const auto route = m_routes.constFind(path);
    if (route == m_routes.constEnd())
        return {};
    // A handler for the exact method goes before one for any method.
    for (const QByteArray &candidate : {method.toUpper(), QByteArray()}) {
        const auto handler = route->constFind(candidate);
        if (handler != route->constEnd())
            return *handler;
    }
    // HEAD borrows the GET handler, and respond() drops the body. Without one the result is empty
    // and dispatch() uses the fallback.
    if (method.compare("HEAD", Qt::CaseInsensitive) == 0)
        return route->value(QByteArrayLiteral("GET"));
    return {};
}
