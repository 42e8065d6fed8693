#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <unordered_map>

class QTcpServer;
class QTcpSocket;

// Scripted HTTP/1.1 server on 127.0.0.1 for tests. It runs on the event loop of the
// thread that owns it, so code under test may spin nested QEventLoops in that thread.
// Every answer closes its connection.
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QString path; // decoded, without the query
        QUrlQuery query;
        QUrl url;
        HeaderList headers; // as received, in order
        QByteArray body;
        QDateTime receivedAt;
        qint64 elapsedMs = 0; // monotonic, since listen()

        // Case-insensitive; the first header of that name, or empty.
        QByteArray header(const QByteArray &name) const;
    };

    struct Response
    {
        enum class Mode
        {
            Normal,
            Hang,            // accept the request and never answer
            Close,           // close the connection without answering
            HeadersThenHang, // send the head (Content-Length of the body, at least 1), then nothing
        };

        int status = 200;
        // Sent as given. A Content-Type or Content-Length here replaces the default one;
        // a Content-Length larger than the body simulates a truncated transfer.
        HeaderList headers;
        QByteArray body;
        int delayMs = 0;        // wait this long before answering (or closing)
        int dripChunkBytes = 0; // > 0: send the body in chunks of this size ...
        int dripIntervalMs = 0; // ... one every this many milliseconds
        Mode mode = Mode::Normal;
        // Answer "Range: bytes=N-", "bytes=N-M" and "bytes=-N" with 206 (only for 200
        // answers without an explicit Content-Length).
        bool acceptRanges = true;
        // This many bytes of paddingByte follow the body, made while they are sent, so a
        // huge answer needs no memory.
        qint64 paddingBytes = 0;
        char paddingByte = ' ';
        // false: no Content-Length of the server's own; the body ends with the connection.
        bool announceLength = true;

        static Response json(const QByteArray &body, int status = 200);
        static Response text(const QString &body, int status = 200);
        static Response bytes(const QByteArray &body, const QByteArray &contentType,
                              int status = 200);
        static Response withStatus(int status);
        static Response withMode(Mode mode);
    };

    using Handler = std::function<Response(const Request &)>;

    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    // Binds 127.0.0.1 on an ephemeral port.
    bool listen();
    quint16 port() const;
    // http://127.0.0.1:<port><path>; path may carry a query ("/a?b=c").
    QUrl url(const QString &path) const;

    // A route for one method, or for any method with the two-argument forms. A route for
    // the exact method wins over an any-method one; HEAD falls back to GET routes.
    void setRoute(const QByteArray &method, const QString &path, const Response &response);
    void setRoute(const QString &path, const Response &response);
    void setHandler(const QByteArray &method, const QString &path, Handler handler);
    void setHandler(const QString &path, Handler handler);
    // Answers paths without a route; the default gives 404.
    void setFallbackHandler(Handler handler);
    void removeRoutes(const QString &path);
    void clearRoutes();

    QList<Request> requests() const;
    // Requests received for this path, or for all paths when empty.
    int requestCount(const QString &path = {}) const;
    // Precondition: at least one request was received.
    Request lastRequest() const;
    void clearRequests();
    // Connections accepted and not yet closed by either side.
    int openConnections() const;
    // Body bytes (padding included) handed to the sockets so far, over every answer.
    qint64 bodyBytesSent() const;

Q_SIGNALS:
    void requestReceived(const TestHttpServer::Request &request);

private:
    struct Connection;

    void acceptConnections();
    void readFrom(QTcpSocket *socket);
    void dispatch(QTcpSocket *socket);
    void respond(QTcpSocket *socket, Response response);
    void writeMore(QTcpSocket *socket);
    void dripNext(QTcpSocket *socket);
    void writeBody(QTcpSocket *socket, Connection &connection, qint64 size);
    void finish(QTcpSocket *socket);
    void forget(QTcpSocket *socket);
    Handler handlerFor(const QByteArray &method, const QString &path) const;

    QTcpServer *m_server;
    QElapsedTimer m_clock;
    QHash<QString, QHash<QByteArray, Handler>> m_routes; // path -> method ("" = any)
    Handler m_fallback;
    QList<Request> m_requests;
    std::unordered_map<QTcpSocket *, std::unique_ptr<Connection>> m_connections;
    qint64 m_bodyBytesSent = 0;
};

Q_DECLARE_METATYPE(TestHttpServer::Request)
Q_DECLARE_METATYPE(TestHttpServer::Response)
