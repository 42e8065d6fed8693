#include "support/modalanswerer.h"
#include "support/standintools.h"
#include "support/testhttpserver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using Response = TestHttpServer::Response;
using Mode = TestHttpServer::Response::Mode;

namespace {

// GET and HEAD drop the body, so a caller may pass one whatever the method; any other method goes
// out as a custom request with it. The manager owns the reply, which is therefore freed when
// cleanup resets the manager.
QNetworkReply *send(QNetworkAccessManager &manager, const QByteArray &method,
                    const QNetworkRequest &request, const QByteArray &body = {})
{
    if (method == "GET")
        return manager.get(request);
    if (method == "HEAD")
        return manager.head(request);
    return manager.sendCustomRequest(request, method, body);
}

// Returns true for failed replies too, since finished is emitted for both; callers check the error
// or status themselves. False means the time ran out.
bool waitFinished(QNetworkReply *reply, int timeoutMs = 10000)
{
    // The signal comes only once, so a spy set up after it would wait for the full timeout and
    // report false.
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(timeoutMs);
}

int statusOf(const QNetworkReply *reply)
{
    // Without a status line from the server the attribute is invalid and toInt gives 0, which
    // hangTimesOut uses as its value for no answer.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Gives repeatable test data in which lost or swapped blocks show up. i * 7 alone repeats after
// 256 bytes, so the extra i / 251 shifts it: byte 0 is 0, while byte 256 is (1792 + 1) & 0xff = 1.
// The whole sequence repeats only after 251 * 256 = 64256 bytes.
QByteArray pattern(qsizetype size)
{
    // Skips zeroing the buffer, because the loop writes each byte.
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    return data;
}

} // namespace

class TestSupportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void routeAnswers_data();
    void routeAnswers();
    void delayAnswersLate();
    void dripSendsSlowly();
    void hangTimesOut_data();
    void hangTimesOut();
    void closeGivesNetworkError();
    void handlerCountsCalls();
    void requestRecordsQueryHeadersAndBody();
    void largeBodiesArriveIntact();
    void ranges_data();
    void ranges();
    void clientAbortIsCleanedUp_data();
    void clientAbortIsCleanedUp();
    void destroyingServerEndsHangingConnections();

    void messageBoxQuestion_data();
    void messageBoxQuestion();
    void dialogWithNestedMessageBox();
    void reExecutedDialogGetsNextAction();
    void unexpectedModalIsRejected();
    void missingButtonIsReported();
    void modalLeftOpenIsReported();

    void standInInstallsOverItsRunningCopy();

private:
    // Fresh for each row. destroyingServerEndsHangingConnections resets it early, and the second
    // reset in cleanup then does nothing.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

void TestSupportTest::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    QVERIFY(m_server->port() != 0);
    m_manager = std::make_unique<QNetworkAccessManager>();
}

void TestSupportTest::cleanup()
{
    // The client goes first, taking its replies and connections along, so no reply sees the server
    // vanish during cleanup.
    m_manager.reset();
    m_server.reset();
}

void TestSupportTest::routeAnswers_data()
{
    QTest::addColumn<QByteArray>("routeMethod"); // empty: any method
    QTest::addColumn<Response>("response");
    QTest::addColumn<QByteArray>("requestMethod");
    QTest::addColumn<QString>("requestPath");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    // True if the route itself should answer, in which case its X-Custom header must arrive; a 404
    // must come without it.
    QTest::addColumn<bool>("routed");

    // Sets no content type, so the text/plain expected for it has to come from the server's
    // default.
    Response custom;
    custom.status = 201;
    custom.headers = {{"X-Custom", "yes"}};
    custom.body = "hello";
    Response json = Response::json(R"({"a":1})");
    // Appended rather than assigned, so headers set by the helper stay in place.
    json.headers.append({QByteArray("X-Custom"), QByteArray("yes")});
    const QByteArray plain = "text/plain; charset=utf-8";

    QTest::newRow("status, header, body, default type")
        << QByteArray("GET") << custom << QByteArray("GET") << QStringLiteral("/thing") << 201
        << QByteArray("hello") << plain << true;
    QTest::newRow("json helper sets the type")
        << QByteArray("GET") << json << QByteArray("GET") << QStringLiteral("/thing") << 200
        << QByteArray(R"({"a":1})") << QByteArray("application/json") << true;
    QTest::newRow("query is not part of the route")
        << QByteArray("GET") << custom << QByteArray("GET") << QStringLiteral("/thing?x=1") << 201
        << QByteArray("hello") << plain << true;
    QTest::newRow("any-method route answers POST")
        << QByteArray() << custom << QByteArray("POST") << QStringLiteral("/thing") << 201
        << QByteArray("hello") << plain << true;
    QTest::newRow("other method is 404")
        << QByteArray("POST") << custom << QByteArray("GET") << QStringLiteral("/thing") << 404
        << QByteArray("Not Found\n") << plain << false;
    QTest::newRow("unknown path is 404")
        << QByteArray("GET") << custom << QByteArray("GET") << QStringLiteral("/other") << 404
        << QByteArray("Not Found\n") << plain << false;
    // The body is empty but the length still has to be that of the GET answer, 5 for "hello".
    QTest::newRow("HEAD uses the GET route without body")
        << QByteArray("GET") << custom << QByteArray("HEAD") << QStringLiteral("/thing") << 201
        << QByteArray() << plain << true;
}

void TestSupportTest::routeAnswers()
{
    QFETCH(QByteArray, routeMethod);
    QFETCH(Response, response);
    QFETCH(QByteArray, requestMethod);
    QFETCH(QString, requestPath);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, routed);

    // An empty method in the row picks the overload that answers any method.
    if (routeMethod.isEmpty())
        m_server->setRoute(QStringLiteral("/thing"), response);
    else
        m_server->setRoute(routeMethod, QStringLiteral("/thing"), response);

    // Only the POST row really sends the "x"; send ignores it for GET and HEAD.
    QNetworkReply *reply =
        send(*m_manager, requestMethod, QNetworkRequest(m_server->url(requestPath)), "x");
    QVERIFY(waitFinished(reply));
    QCOMPARE(statusOf(reply), status);
    QCOMPARE(reply->readAll(), body);
    QCOMPARE(reply->rawHeader("Content-Type"), contentType);
    QCOMPARE(reply->rawHeader("X-Custom"), routed ? QByteArray("yes") : QByteArray());
    // HEAD announces the size of the body it leaves out. The other rows announce what they send,
    // so the 404 rows expect the 10 bytes of "Not Found\n" and not the 5 of the route.
    const qsizetype declared = requestMethod == "HEAD" ? response.body.size() : body.size();
    QCOMPARE(reply->rawHeader("Content-Length"), QByteArray::number(declared));
    // The 404 rows count as well: the server records a request whether or not a route matches.
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(m_server->lastRequest().method, requestMethod);
}

void TestSupportTest::delayAnswersLate()
{
    Response late = Response::text(QStringLiteral("late"));
    late.delayMs = 300;
    m_server->setRoute("GET", QStringLiteral("/late"), late);

    QElapsedTimer clock;
    // Started before the request, so connecting counts towards the time. Only a lower bound is
    // checked, since a slow machine can add time but not take it away.
    clock.start();
    QNetworkReply *reply = m_manager->get(QNetworkRequest(m_server->url(QStringLiteral("/late"))));
    QVERIFY(waitFinished(reply));
    QVERIFY2(clock.elapsed() >= 300, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("late"));
}

void TestSupportTest::dripSendsSlowly()
{
    Response slow = Response::bytes(pattern(1000), "application/octet-stream");
    // Long gaps, so even a starved client reads the chunks apart.
    slow.dripChunkBytes = 200;
    // 1000 bytes in chunks of 200 make five chunks with four gaps between them, about 600 ms in
    // all.
    slow.dripIntervalMs = 150;
    m_server->setRoute("GET", QStringLiteral("/slow"), slow);

    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = m_manager->get(QNetworkRequest(m_server->url(QStringLiteral("/slow"))));
    QByteArray received;
    int reads = 0;
    connect(reply, &QIODevice::readyRead, this, [&] {
        ++reads;
        received += reply->readAll();
    });
    QVERIFY(waitFinished(reply));
    // Picks up whatever was left unread when the reply finished.
    received += reply->readAll();
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(received, slow.body);
    // Chunks may still arrive together, so two separate reads are enough to show that the body did
    // not come in one piece.
    QVERIFY2(reads >= 2, QByteArray::number(reads).constData());
    // Counts 140 ms for each of the four gaps instead of 150, which leaves room for timers that
    // fire a little early.
    QVERIFY2(clock.elapsed() >= 4 * 140, QByteArray::number(clock.elapsed()).constData());
}

void TestSupportTest::hangTimesOut_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<int>("status"); // seen before the timeout, 0 for none

    // The status line and headers get through, so the client knows the 200 even though the reply
    // fails later.
    Response headersOnly = Response::withMode(Mode::HeadersThenHang);
    headersOnly.body = "never sent";
    QTest::newRow("hang") << Response::withMode(Mode::Hang) << 0;
    QTest::newRow("headers then hang") << headersOnly << 200;
}

void TestSupportTest::hangTimesOut()
{
    QFETCH(Response, response);
    QFETCH(int, status);
    m_server->setRoute("GET", QStringLiteral("/stuck"), response);

    QNetworkRequest request(m_server->url(QStringLiteral("/stuck")));
    // Makes the client abort once no data has moved for 300 ms. Without it nothing would end the
    // reply, and waitFinished would run into its own limit.
    request.setTransferTimeout(300);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = m_manager->get(request);
    QVERIFY(waitFinished(reply));
    // Qt's transfer timer is coarse (5 %), so it may fire a little before 300 ms.
    QVERIFY2(clock.elapsed() >= 250, QByteArray::number(clock.elapsed()).constData());
    // Either code counts as the client having given up.
    QVERIFY2(reply->error() == QNetworkReply::OperationCanceledError ||
                 reply->error() == QNetworkReply::TimeoutError,
             qPrintable(reply->errorString()));
    QCOMPARE(statusOf(reply), status);
    // The timeout must not lead the client to send the request again.
    QCOMPARE(m_server->requestCount(QStringLiteral("/stuck")), 1);
    // The client gave up; the server must notice and drop the connection.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 30000);
}

void TestSupportTest::closeGivesNetworkError()
{
    Response close = Response::withMode(Mode::Close);
    close.delayMs = 50;
    m_server->setRoute("GET", QStringLiteral("/gone"), close);

    QNetworkReply *reply = m_manager->get(QNetworkRequest(m_server->url(QStringLiteral("/gone"))));
    QVERIFY(waitFinished(reply));
    QVERIFY(reply->error() != QNetworkReply::NoError);
    // The connection has to close before any status line, so this is a broken connection and not
    // an HTTP error.
    QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    // Only a lower bound, because the network stack may by itself repeat a request whose
    // connection closed without an answer.
    QVERIFY(m_server->requestCount(QStringLiteral("/gone")) >= 1);
}

void TestSupportTest::handlerCountsCalls()
{
    int calls = 0;
    // The handler is run for each request, so the answer can depend on earlier ones: the first
    // call gives 503, later ones 200. It holds a reference to the local counter, which is why both
    // replies are awaited before the function ends.
    m_server->setHandler(QStringLiteral("/flaky"), [&calls](const TestHttpServer::Request &) {
        ++calls;
        return calls == 1 ? Response::withStatus(503) : Response::text(QStringLiteral("ok"));
    });

    const QNetworkRequest request(m_server->url(QStringLiteral("/flaky")));
    QNetworkReply *first = m_manager->get(request);
    QVERIFY(waitFinished(first));
    QCOMPARE(statusOf(first), 503);
    // Sent only after the first reply has finished, so the order of the two calls is certain.
    QNetworkReply *second = m_manager->get(request);
    QVERIFY(waitFinished(second));
    QCOMPARE(statusOf(second), 200);
    QCOMPARE(second->readAll(), QByteArray("ok"));
    QCOMPARE(calls, 2);
    QCOMPARE(m_server->requestCount(QStringLiteral("/flaky")), 2);
    // The count for one path leaves out requests to others.
    QCOMPARE(m_server->requestCount(QStringLiteral("/other")), 0);
}

void TestSupportTest::requestRecordsQueryHeadersAndBody()
{
    m_server->setRoute("POST", QStringLiteral("/submit"), Response::withStatus(204));
    // Has to exist before the request is sent, or the signal would be missed.
    QSignalSpy received(m_server.get(), &TestHttpServer::requestReceived);

    QNetworkRequest request(m_server->url(QStringLiteral("/submit?name=two%20words&n=1")));
    request.setRawHeader("X-Token", "abc");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain"));
    QNetworkReply *reply = m_manager->post(request, QByteArray("payload"));
    QVERIFY(waitFinished(reply));
    QCOMPARE(statusOf(reply), 204);

    QCOMPARE(received.count(), 1);
    const auto signalled = received.at(0).at(0).value<TestHttpServer::Request>();
    const QList<TestHttpServer::Request> requests = m_server->requests();
    QCOMPARE(requests.size(), 1);
    // The record passed by the signal and the one kept in the list must agree in each field
    // checked here.
    for (const TestHttpServer::Request &record : {signalled, requests.at(0)}) {
        QCOMPARE(record.method, QByteArray("POST"));
        // The path comes without the query, while the url below keeps it in its encoded form.
        QCOMPARE(record.path, QStringLiteral("/submit"));
        QCOMPARE(record.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded),
                 QStringLiteral("two words"));
        QCOMPARE(record.query.queryItemValue(QStringLiteral("n")), QStringLiteral("1"));
        QCOMPARE(record.url, m_server->url(QStringLiteral("/submit?name=two%20words&n=1")));
        // Header names are matched without regard to case: X-Token was sent and x-token finds it.
        // A missing header gives an empty value.
        QCOMPARE(record.header("x-token"), QByteArray("abc"));
        QCOMPARE(record.header("CONTENT-TYPE"), QByteArray("text/plain"));
        QCOMPARE(record.header("X-Missing"), QByteArray());
        QCOMPARE(record.body, QByteArray("payload"));
        QVERIFY(record.receivedAt.isValid());
    }

    // Clears the count along with the records, so a test can start counting again halfway.
    m_server->clearRequests();
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(m_server->requests().isEmpty());
}

void TestSupportTest::largeBodiesArriveIntact()
{
    const QByteArray download = pattern(20 * 1024 * 1024);
    // The odd 3 bytes keep the length from being a multiple of a usual buffer size, so a last
    // partial block is covered too.
    const QByteArray upload = pattern(5 * 1024 * 1024 + 3);
    m_server->setRoute("GET", QStringLiteral("/big"),
                       Response::bytes(download, "application/octet-stream"));
    m_server->setRoute("PUT", QStringLiteral("/big"), Response::withStatus(201));

    QNetworkReply *get = m_manager->get(QNetworkRequest(m_server->url(QStringLiteral("/big"))));
    QVERIFY(waitFinished(get, 60000));
    QCOMPARE(get->error(), QNetworkReply::NoError);
    // The received bytes must match in content, not just in length.
    QVERIFY(get->readAll() == download); // QCOMPARE would print 20 MB on failure

    QNetworkReply *put =
        m_manager->put(QNetworkRequest(m_server->url(QStringLiteral("/big"))), upload);
    QVERIFY(waitFinished(put, 60000));
    QCOMPARE(statusOf(put), 201);
    QVERIFY(m_server->lastRequest().body == upload);
}

void TestSupportTest::ranges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentRange");

    // The resource is the ten bytes 0123456789, so each digit is also its own offset. A row with
    // an empty range sends no Range header.
    QTest::newRow("none") << QByteArray() << 200 << QByteArray("0123456789") << QByteArray();
    QTest::newRow("from zero") << QByteArray("bytes=0-") << 206 << QByteArray("0123456789")
                               << QByteArray("bytes 0-9/10");
    QTest::newRow("from offset") << QByteArray("bytes=4-") << 206 << QByteArray("456789")
                                 << QByteArray("bytes 4-9/10");
    QTest::newRow("closed") << QByteArray("bytes=2-4") << 206 << QByteArray("234")
                            << QByteArray("bytes 2-4/10");
    // An end beyond the data is cut to the last byte, 9, which leaves two bytes.
    QTest::newRow("end clamped") << QByteArray("bytes=8-100") << 206 << QByteArray("89")
                                 << QByteArray("bytes 8-9/10");
    // A range without a start counts from the end: the last 3 of 10 bytes begin at offset 7.
    QTest::newRow("suffix") << QByteArray("bytes=-3") << 206 << QByteArray("789")
                            << QByteArray("bytes 7-9/10");
    // Offset 10 is the first one past the end, so nothing can be sent; the 416 answer names the
    // total size instead of a range.
    QTest::newRow("past the end") << QByteArray("bytes=10-") << 416 << QByteArray()
                                  << QByteArray("bytes */10");
    // Lists of ranges and malformed ones are ignored, not refused: the whole body comes with 200
    // and no Content-Range.
    QTest::newRow("several ranges give all")
        << QByteArray("bytes=0-1,4-5") << 200 << QByteArray("0123456789") << QByteArray();
    QTest::newRow("malformed gives all")
        << QByteArray("bytes=x-") << 200 << QByteArray("0123456789") << QByteArray();
}

void TestSupportTest::ranges()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentRange);
    m_server->setRoute("GET", QStringLiteral("/media"), Response::bytes("0123456789", "audio/mp4"));

    QNetworkRequest request(m_server->url(QStringLiteral("/media")));
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    QNetworkReply *reply = m_manager->get(request);
    QVERIFY(waitFinished(reply));
    QCOMPARE(statusOf(reply), status);
    QCOMPARE(reply->readAll(), body);
    QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
    // Expected in each row, the 416 one included.
    QCOMPARE(reply->rawHeader("Accept-Ranges"), QByteArray("bytes"));
}

void TestSupportTest::clientAbortIsCleanedUp_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<bool>("abortOnFirstData"); // else as soon as the server has the request

    // 100000 bytes at 10 bytes each 20 ms would take about 200 seconds, so the abort falls in the
    // middle of the body.
    Response drip = Response::bytes(pattern(100000), "application/octet-stream");
    drip.dripChunkBytes = 10;
    drip.dripIntervalMs = 20;
    Response delayed = Response::text(QStringLiteral("late"));
    delayed.delayMs = 2000; // far beyond the abort, however slow the machine
    Response headersOnly = Response::withMode(Mode::HeadersThenHang);
    headersOnly.body = "never sent";

    // These rows have no body data to wait for before the abort, so they go by the server's signal
    // instead.
    QTest::newRow("hang") << Response::withMode(Mode::Hang) << false;
    QTest::newRow("headers then hang") << headersOnly << false;
    QTest::newRow("before a delayed answer") << delayed << false;
    QTest::newRow("during drip") << drip << true;
    QTest::newRow("during a large body")
        << Response::bytes(pattern(32 * 1024 * 1024), "application/octet-stream") << true;
}

void TestSupportTest::clientAbortIsCleanedUp()
{
    QFETCH(Response, response);
    QFETCH(bool, abortOnFirstData);
    m_server->setRoute("GET", QStringLiteral("/abandoned"), response);
    Response after = Response::text(QStringLiteral("after"));
    // For the delayed row this makes 2100 ms against 2000, so the abandoned answer falls due while
    // the test is still running, and a server that handles it badly fails here and not in a later
    // test. Rows without a delay wait 100 ms.
    after.delayMs = response.delayMs + 100; // its answer comes after the abandoned one would
    m_server->setRoute("GET", QStringLiteral("/after"), after);

    // Created before the request goes out, so the signal cannot come too early for it.
    QSignalSpy received(m_server.get(), &TestHttpServer::requestReceived);
    QNetworkReply *reply =
        m_manager->get(QNetworkRequest(m_server->url(QStringLiteral("/abandoned"))));
    // With at most 64 KiB buffered and nothing read, the client stops taking data, and the server
    // still has part of the 32 MiB to send when the abort comes.
    reply->setReadBufferSize(64 * 1024); // keeps a large body in flight
    if (abortOnFirstData) {
        QSignalSpy readyRead(reply, &QIODevice::readyRead);
        QVERIFY(readyRead.wait(10000));
    } else {
        QVERIFY(received.wait(10000));
    }
    // Guards the test itself: aborting a finished reply would prove nothing.
    QVERIFY(!reply->isFinished());
    reply->abort();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 30000);

    // Shows that the server still answers after dropping the abandoned connection.
    QNetworkReply *next = m_manager->get(QNetworkRequest(m_server->url(QStringLiteral("/after"))));
    QVERIFY(waitFinished(next));
    QCOMPARE(next->readAll(), QByteArray("after"));
}

void TestSupportTest::destroyingServerEndsHangingConnections()
{
    m_server->setRoute("GET", QStringLiteral("/stuck"), Response::withMode(Mode::Hang));
    Response headersOnly = Response::withMode(Mode::HeadersThenHang);
    headersOnly.body = "never sent";
    m_server->setRoute("GET", QStringLiteral("/half"), headersOnly);

    QNetworkReply *stuck = m_manager->get(QNetworkRequest(m_server->url(QStringLiteral("/stuck"))));
    QNetworkReply *half = m_manager->get(QNetworkRequest(m_server->url(QStringLiteral("/half"))));
    // Both requests must have reached the server first, otherwise its end would hit connections
    // that are not hanging yet.
    QTRY_COMPARE(m_server->requestCount(), 2);
    QCOMPARE(m_server->openConnections(), 2);

    // The manager stays alive here, so the replies can end only because their connections close;
    // neither request has a transfer timeout.
    m_server.reset();
    QVERIFY(waitFinished(stuck));
    QVERIFY(waitFinished(half));
    QVERIFY(stuck->error() != QNetworkReply::NoError);
    QVERIFY(half->error() != QNetworkReply::NoError);
}

void TestSupportTest::messageBoxQuestion_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::newRow("no") << QMessageBox::No;
    QTest::newRow("yes") << QMessageBox::Yes;
}

void TestSupportTest::messageBoxQuestion()
{
    QFETCH(QMessageBox::StandardButton, button);
    ModalAnswerer answerer;
    // Queued before the box opens, because question runs its own event loop and returns only once
    // the box is closed.
    answerer.answerMessageBox(button);

    const auto result = QMessageBox::question(nullptr, QStringLiteral("Delete list"),
                                              QStringLiteral("Delete the list \"Road\"?"));
    QCOMPARE(result, button);
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Delete list")});
    QCOMPARE(answerer.seenTexts(), QStringList{QStringLiteral("Delete the list \"Road\"?")});
    QCOMPARE(answerer.seen().constFirst().icon, QMessageBox::Question);
    QCOMPARE(answerer.answeredCount(), 1);
    QVERIFY(answerer.allAnswered());
    QVERIFY(answerer.failures().isEmpty());
}

void TestSupportTest::dialogWithNestedMessageBox()
{
    // A modal opened from inside another one: the click in the first action opens the warning box
    // and does not return until that box is closed. The second action therefore runs while the
    // first is still going on, and the third accepts the outer dialog afterwards.
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Pick"));
    auto *remove = new QPushButton(QStringLiteral("Remove"), &dialog);
    remove->setObjectName(QStringLiteral("remove"));
    bool removed = false;
    connect(remove, &QPushButton::clicked, &dialog, [&] {
        removed =
            QMessageBox::warning(&dialog, QStringLiteral("Confirm"), QStringLiteral("Remove it?"),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    });

    ModalAnswerer answerer;
    answerer.answer(
        [](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("remove"))->click(); });
    answerer.answerMessageBox(QMessageBox::Ok);
    answerer.acceptDialog();

    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(removed);
    // The outer dialog is listed twice, as it needs a new action once the nested box is gone.
    QCOMPARE(answerer.seenTitles(), (QStringList{QStringLiteral("Pick"), QStringLiteral("Confirm"),
                                                 QStringLiteral("Pick")}));
    QCOMPARE(answerer.seen().at(1).className, QStringLiteral("QMessageBox"));
    QCOMPARE(answerer.seen().at(1).icon, QMessageBox::Warning);
    QCOMPARE(answerer.answeredCount(), 3);
    QTRY_VERIFY(answerer.allAnswered());
    QVERIFY(answerer.failures().isEmpty());
}

void TestSupportTest::reExecutedDialogGetsNextAction()
{
    QDialog dialog;
    ModalAnswerer answerer;
    // Two actions for one dialog object: each exec counts as a new modal and takes the next in the
    // queue, so the first run is rejected and the second accepted.
    answerer.rejectDialog();
    answerer.acceptDialog();
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(answerer.answeredCount(), 2);
    QVERIFY(answerer.failures().isEmpty());
}

void TestSupportTest::unexpectedModalIsRejected()
{
    ModalAnswerer answerer;
    // No action is queued, so the answerer has to close the box itself; the short time keeps the
    // test quick.
    answerer.setUnexpectedTimeout(100);
    // Has to be set up before the box opens. It also makes the test fail if the warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, "ModalAnswerer: rejecting unexpected modal QMessageBox "
                                       "\"Surprise\"");

    const auto result = QMessageBox::question(nullptr, QStringLiteral("Surprise"),
                                              QStringLiteral("Did you expect this?"));
    QCOMPARE(result, QMessageBox::No); // the escape button
    QCOMPARE(answerer.unexpectedTitles(), QStringList{QStringLiteral("Surprise")});
    // Rejecting an unplanned modal does not count as answering it.
    QCOMPARE(answerer.answeredCount(), 0);
}

void TestSupportTest::missingButtonIsReported()
{
    ModalAnswerer answerer;
    // The box offers only Yes and No, so this action cannot be carried out. The box must close all
    // the same, here with No, and the failure must name its title.
    answerer.answerMessageBox(QMessageBox::Save);
    const auto result =
        QMessageBox::question(nullptr, QStringLiteral("Question"), QStringLiteral("Yes or no?"));
    QCOMPARE(result, QMessageBox::No);
    QCOMPARE(answerer.failures().size(), 1);
    QVERIFY(answerer.failures().constFirst().contains(QStringLiteral("\"Question\"")));
}

void TestSupportTest::modalLeftOpenIsReported()
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Sticky"));
    ModalAnswerer answerer;
    answerer.setUnexpectedTimeout(100);
    // An action that leaves the dialog open. Without the answerer stepping in, exec would never
    // return.
    answerer.answer([](QWidget *) {});
    QTest::ignoreMessage(QtWarningMsg,
                         "ModalAnswerer: closing QDialog \"Sticky\", still open after its action");
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(answerer.failures().size(), 1);
    // The dialog did have an action, so it is listed as a failure and not as unexpected.
    QVERIFY(answerer.unexpectedTitles().isEmpty());
}

void TestSupportTest::standInInstallsOverItsRunningCopy()
{
    // The test before may leave its stand-in on the way out; Windows keeps a running program's
    // file from being replaced.
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("tool.exe"));
    QVERIFY(StandInTools::installYtDlp(target));
    // Declared after the folder and so destroyed before it, which means the process is gone by the
    // time the folder is removed.
    QProcess running;
    running.start(target, {QStringLiteral("sleep")});
    QVERIFY(running.waitForStarted(60000));
    // Must succeed while the program at the target path is still running.
    QVERIFY(StandInTools::installYtDlp(target));
    // The next step opens the file for writing, which the system may refuse while the program
    // runs, so its end is awaited first.
    running.kill();
    QVERIFY(running.waitForFinished(60000));

    // A file that is not the stand-in is replaced.
    QFile other(target);
    QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(other.write("not the stand-in") > 0);
    // Closing writes out the buffered text and releases the file before the install looks at it.
    other.close();
    QVERIFY(StandInTools::installYtDlp(target));
    QFile installed(target);
    QFile program(StandInTools::program());
    QVERIFY(installed.open(QIODevice::ReadOnly) && program.open(QIODevice::ReadOnly));
    // Compares the contents, since a target that merely exists could still hold the text written
    // above.
    QVERIFY(installed.readAll() == program.readAll());
}

// Written out here because the tests need a QApplication for their dialogs. qExec returns the
// number of failed tests, so the exit code is 0 only if none failed.
int main(int argc, char **argv)
{
    // Lets the tests run without a display, but keeps a platform chosen by the caller. It has to
    // come before QApplication, which loads the platform plugin when it is constructed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestSupportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testsupport.moc"
