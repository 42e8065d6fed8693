#include "lists/coverloader.h"
#include "lists/trackitemwidget.h"
#include "support/testenvironment.h"
#include "support/testhttpserver.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

using Response = TestHttpServer::Response;

namespace {

// Stands in for a compiled catalogue: answers only the given texts of one context.
class FakeCatalogue : public QTranslator
{
public:
    explicit FakeCatalogue(QHash<QString, QString> texts)
        : m_texts(std::move(texts))
    {
    }

    // A QTranslator that has loaded no file counts as empty, and installTranslator() reports
    // failure for an empty one and announces no language change.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "TrackItemWidget") != 0)
            return {};
        // A text that is not listed yields a null string, which tells Qt to go on to the next
        // translator and finally to the source text.
        return m_texts.value(QString::fromUtf8(sourceText));
    }

private:
    QHash<QString, QString> m_texts;
};

// The keys are the source texts that the widget looks up. An unknown or empty language gives an
// empty table; the tests for the source language install no catalogue at all.
QHash<QString, QString> catalogueTexts(const QString &language)
{
    if (language == "en")
        return {{"下载完成", "Download completed"},
                {"下载失败", "Download failed"},
                {"失败", "Failed"},
                {"错误", "Error"},
                {"下载中…", "Downloading..."},
                {"等待下载…", "Waiting for download..."},
                {"下载", "Download"},
                {"等待", "Waiting"}};
    if (language == "de")
        return {{"下载完成", "Download abgeschlossen"},
                {"下载失败", "Download fehlgeschlagen"},
                {"失败", "Fehlgeschlagen"},
                {"错误", "Fehler"},
                {"下载中…", "Download läuft…"},
                {"等待下载…", "Warten auf Download…"},
                {"下载", "Download"},
                {"等待", "Warten"}};
    return {};
}

QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// A format without alpha and a single colour let the tests compare pixels exactly, even after the
// cover has been scaled and stored as PNG.
QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage coverOf(const TrackItemWidget &row)
{
    return row.coverLabel()->pixmap().toImage();
}

// The drawn default: light grey ground, grey outline 5 px in.
bool isPlaceholder(const QImage &cover)
{
    // The three points lie on the corner, on the left outline at half height and just inside the
    // outline. A cover that is light grey all over fails at the second one.
    return cover.size() == QSize(60, 60) && cover.pixelColor(0, 0) == QColor(Qt::lightGray) &&
           cover.pixelColor(5, 30) == QColor(Qt::gray) &&
           cover.pixelColor(8, 8) == QColor(Qt::lightGray);
}

bool isSolid(const QImage &cover, QSize size, QColor colour)
{
    // Only the centre pixel is read, as these covers have one colour. The exact size shows how the
    // image was fitted into 60 x 60.
    return cover.size() == size &&
           cover.pixelColor(cover.width() / 2, cover.height() / 2) == colour;
}

TrackInfo trackOf(const QString &title, const QString &coverUrl = {})
{
    TrackInfo track;
    track.title = title;
    track.coverUrl = coverUrl;
    return track;
}

#ifdef Q_OS_LINUX
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}
#endif

} // namespace

class TrackItemWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shippedTimingAndLimits();
    void constructorBuildsTheRow();
    void titleAndArtistFollowTheRecord();
    void progressIsClampedAndHidesAtTheEnd_data();
    void progressIsClampedAndHidesAtTheEnd();
    void statusFollowsTheInstalledCatalogue_data();
    void statusFollowsTheInstalledCatalogue();
    void localCovers_data();
    void localCovers();
    void networkCovers_data();
    void networkCovers();
    void constructorDownloadsTheTrackCover();
    void coverSizeIsBounded_data();
    void coverSizeIsBounded();
    void onlyHttpCoversAreFetched_data();
    void onlyHttpCoversAreFetched();
    void silentServerIsAbandoned();
    void rowDiesWhileItsCoverLoads_data();
    void rowDiesWhileItsCoverLoads();
    void rowsShareOneFetch_data();
    void rowsShareOneFetch();
    void laterCoverWins();
    void defaultCoverIsMadeOnce();
    void threadsDoNotGrowWithRows();

private:
    bool fetchEnded(const QString &address) const { return !m_covers->isLoading(address); }
    // Replaces the loader, for the rows made afterwards.
    void useCoverLimit(qint64 maxCoverBytes);

    TestHttpServer *m_server = nullptr;
    std::unique_ptr<QTemporaryDir> m_files;
    QString m_bluePath;
    // What the rows of a test are made with; a test may change them before it makes rows.
    // A new loader for each test: a new server may get the port of an earlier one, so its
    // addresses too.
    std::unique_ptr<CoverLoader> m_covers;
    TrackItemWidget::Timing m_timing;
};

void TrackItemWidgetTest::init()
{
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    m_bluePath = m_files->filePath("blue.png");
    QVERIFY(solid(QSize(40, 40), Qt::blue).save(m_bluePath));
    m_covers = std::make_unique<CoverLoader>();
    m_timing = {};
}

void TrackItemWidgetTest::cleanup()
{
    m_covers.reset();
    delete m_server;
    m_server = nullptr;
    m_files.reset();
}

void TrackItemWidgetTest::useCoverLimit(qint64 maxCoverBytes)
{
    CoverLoader::Limits limits;
    limits.maxCoverBytes = maxCoverBytes;
    m_covers = std::make_unique<CoverLoader>(limits, nullptr);
}

void TrackItemWidgetTest::shippedTimingAndLimits()
{
    // What the program's rows are made with.
    const TrackItemWidget row(trackOf("Song"));
    QCOMPARE(row.timing().coverTimeoutMs, 10000);
    QCOMPARE(TrackItemWidget::Timing().coverTimeoutMs, 10000);
    QCOMPARE(CoverLoader::instance()->limits().maxCoverBytes, qint64(20) * 1024 * 1024);
    QCOMPARE(CoverLoader().limits().maxCoverBytes, qint64(20) * 1024 * 1024);
    QCOMPARE(CoverLoader::kCoverSize, 60);
}

void TrackItemWidgetTest::constructorBuildsTheRow()
{
    FakeCatalogue english(catalogueTexts("en"));
    QCoreApplication::installTranslator(&english);
    TrackInfo track = trackOf("Song");
    track.artist = "Singer";
    TrackItemWidget row(track, m_timing, m_covers.get(), nullptr);
    QCoreApplication::removeTranslator(&english);

    QCOMPARE(row.objectName(), "TrackItemWidget");
    QCOMPARE(row.minimumHeight(), 120);
    QCOMPARE(row.maximumHeight(), 120);
    QCOMPARE(row.findChild<QLabel *>("titleLabel")->text(), "Song");
    QCOMPARE(row.findChild<QLabel *>("artistLabel")->text(), "Singer");
    QCOMPARE(row.status(), "Waiting for download...");
    QCOMPARE(row.coverLabel(), row.findChild<QLabel *>("coverLabel"));
    QCOMPARE(row.coverLabel()->size(), QSize(70, 70));
    QVERIFY(isPlaceholder(coverOf(row)));
    QCOMPARE(row.progressBar(), row.findChild<QProgressBar *>("progressBar"));
    QCOMPARE(row.progressBar()->value(), 0);
    QCOMPARE(row.progressBar()->maximum(), 100);
    QVERIFY(!row.progressBar()->isHidden());
    QVERIFY(!row.progressBar()->isTextVisible());
    QCOMPARE(m_server->requestCount(), 0); // no cover address, no download
}

void TrackItemWidgetTest::titleAndArtistFollowTheRecord()
{
    TrackInfo track = trackOf("Old");
    track.artist = "Old artist";
    track.album = "Album";
    TrackItemWidget row(track, m_timing, m_covers.get(), nullptr);
    row.setTitle("New");
    row.setArtist("New artist");
    QCOMPARE(row.findChild<QLabel *>("titleLabel")->text(), "New");
    QCOMPARE(row.findChild<QLabel *>("artistLabel")->text(), "New artist");
    QCOMPARE(row.track().title, "New");
    QCOMPARE(row.track().artist, "New artist");
    QCOMPARE(row.track().album, "Album");
}

// Values are limited to 0..100 first, and the bar hides once the limited value is 100: -5 shows as
// 0, while 150 shows as 100 and hides.
void TrackItemWidgetTest::progressIsClampedAndHidesAtTheEnd_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("visible");

    QTest::newRow("negative") << -5 << 0 << true;
    QTest::newRow("zero") << 0 << 0 << true;
    QTest::newRow("99") << 99 << 99 << true;
    QTest::newRow("100") << 100 << 100 << false;
    QTest::newRow("150") << 150 << 100 << false;
}

void TrackItemWidgetTest::progressIsClampedAndHidesAtTheEnd()
{
    QFETCH(int, percent);
    QFETCH(int, shown);
    QFETCH(bool, visible);

    TrackItemWidget row(trackOf("Song"), m_timing, m_covers.get(), nullptr);
    row.setProgressVisible(!visible);
    row.setProgress(percent);
    QCOMPARE(row.progressBar()->value(), shown);
    QCOMPARE(!row.progressBar()->isHidden(), visible);
}

// The two flags give the bar's visibility before and after setStatus(). Where a rule applies they
// differ, so the call must have changed something; where none applies they are equal.
void TrackItemWidgetTest::statusFollowsTheInstalledCatalogue_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");

    QTest::newRow("en completed") << "en"
                                  << "Download completed" << true << false;
    QTest::newRow("en failed") << "en"
                               << "Download failed" << true << false;
    QTest::newRow("en contains Failed") << "en"
                                        << "Conversion Failed" << true << false;
    QTest::newRow("en contains Error") << "en"
                                       << "Network Error: 404" << true << false;
    // This text matches the words for an error and for a download. The error rule has to be tried
    // first, or the bar would stay visible.
    QTest::newRow("en error beats Download") << "en"
                                             << "Download Error" << true << false;
    QTest::newRow("en downloading") << "en"
                                    << "Downloading..." << false << true;
    QTest::newRow("en waiting key") << "en"
                                    << "Waiting for download..." << false << true;
    QTest::newRow("en contains Waiting") << "en"
                                         << "Waiting to download..." << false << true;
    // Tested from both states, since a text without a rule must leave the bar alone and not force
    // it either way.
    QTest::newRow("en no rule, shown") << "en"
                                       << "Converting" << true << true;
    QTest::newRow("en no rule, hidden") << "en"
                                        << "Converting" << false << false;
    // Matching respects case: "download" does not contain the key "Download", so the hidden bar
    // stays hidden.
    QTest::newRow("en lower-case download") << "en"
                                            << "to download" << false << false;
    // With a catalogue installed only its translations count. The source text is then a text
    // without a rule, and the bar stays visible.
    QTest::newRow("en source key unmatched") << "en"
                                             << "下载完成" << true << true;

    QTest::newRow("de completed") << "de"
                                  << "Download abgeschlossen" << true << false;
    // This also contains "Download", which by itself would show the bar, so the whole failure text
    // has to win over the partial match.
    QTest::newRow("de failed") << "de"
                               << "Download fehlgeschlagen" << true << false;
    QTest::newRow("de contains Fehler") << "de"
                                        << "Netzwerk-Fehler" << true << false;
    QTest::newRow("de downloading") << "de"
                                    << "Download läuft…" << false << true;
    QTest::newRow("de waiting") << "de"
                                << "Warten auf Download…" << false << true;
    QTest::newRow("de no rule") << "de"
                                << "Konvertierung" << true << true;
    QTest::newRow("de English text unmatched") << "de"
                                               << "Error" << true << true;

    // No catalogue is installed for these rows, so the lookups return the source texts themselves
    // and the rules must work on those.
    QTest::newRow("source completed") << ""
                                      << "下载完成" << true << false;
    QTest::newRow("source contains 错误") << ""
                                          << "网络错误" << true << false;
    QTest::newRow("source contains 失败") << ""
                                          << "转换失败" << true << false;
    QTest::newRow("source downloading") << ""
                                        << "下载中…" << false << true;
    QTest::newRow("source waiting") << ""
                                    << "等待下载…" << false << true;
    QTest::newRow("source no rule") << ""
                                    << "转换中" << false << false;
}

void TrackItemWidgetTest::statusFollowsTheInstalledCatalogue()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(bool, before);
    QFETCH(bool, after);

    // Made before the catalogue arrives, so the keys must be looked up by setStatus.
    TrackItemWidget row(trackOf("Song"), m_timing, m_covers.get(), nullptr);
    row.setProgressVisible(before);

    FakeCatalogue catalogue(catalogueTexts(language));
    if (!language.isEmpty())
        QCoreApplication::installTranslator(&catalogue);
    row.setStatus(text);
    QCoreApplication::removeTranslator(&catalogue);

    QCOMPARE(row.status(), text);
    QCOMPARE(!row.progressBar()->isHidden(), after);
}

void TrackItemWidgetTest::localCovers_data()
{
    QTest::addColumn<QString>("fileName"); // "" = empty source
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("placeholder");

    QTest::newRow("empty source") << "" << QByteArray() << true;
    QTest::newRow("missing file") << "missing.png" << QByteArray() << true;
    QTest::newRow("not an image") << "notes.png" << QByteArray("plain text") << true;
    QTest::newRow("png file") << "red.png" << encoded(solid(QSize(120, 60), Qt::red)) << false;
    // Decodable: a PNG ends at its last chunk, whatever follows.
    QTest::newRow("png file over the size bound")
        << "big.png" << encoded(solid(QSize(120, 60), Qt::red)) + QByteArray(128 * 1024, ' ')
        << true;
    // A real image, named by a URL: never read, as no other scheme than http(s) is.
    QTest::newRow("file URL of a png file")
        << "file://red-url.png" << encoded(solid(QSize(120, 60), Qt::red)) << true;
}

void TrackItemWidgetTest::localCovers()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, placeholder);

    useCoverLimit(64 * 1024);
    TrackItemWidget row(trackOf("Song"), m_timing, m_covers.get(), nullptr);
    row.setCover(m_bluePath);
    QVERIFY(isSolid(coverOf(row), QSize(60, 60), Qt::blue));

    QString source;
    const bool asUrl = fileName.startsWith("file://");
    if (!fileName.isEmpty()) {
        source = m_files->filePath(asUrl ? fileName.mid(7) : fileName);
        if (!content.isEmpty()) {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
    }
    if (asUrl) {
        QVERIFY(!QPixmap(source).isNull()); // the file itself is a usable cover
        source = QUrl::fromLocalFile(source).toString();
    }
    row.setCover(source);

    if (placeholder)
        QVERIFY(isPlaceholder(coverOf(row)));
    else
        QVERIFY(isSolid(coverOf(row), QSize(60, 30), Qt::red)); // ratio kept
}

void TrackItemWidgetTest::networkCovers_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<bool>("upperCaseScheme");
    QTest::addColumn<bool>("replaced");

    // 30 x 90 is taller than wide, so fitting it into 60 x 60 with its ratio kept gives 20 x 60, a
    // size that no other cover in this test has.
    const QByteArray red = encoded(solid(QSize(30, 90), Qt::red));
    QTest::newRow("png") << Response::bytes(red, "image/png") << false << true;
    QTest::newRow("upper-case scheme") << Response::bytes(red, "image/png") << true << true;
    QTest::newRow("undecodable") << Response::bytes("not an image", "image/png") << false << false;
    // The body would decode, so this row passes only if the status decides before the image is
    // looked at.
    QTest::newRow("error status with an image")
        << Response::bytes(red, "image/png", 404) << false << false;
    QTest::newRow("connection closed")
        << Response::withMode(Response::Mode::Close) << false << false;
}

void TrackItemWidgetTest::networkCovers()
{
    QFETCH(Response, response);
    QFETCH(bool, upperCaseScheme);
    QFETCH(bool, replaced);

    m_server->setRoute("/cover.png", response);
    QString address = m_server->url("/cover.png").toString();
    if (upperCaseScheme)
        address.replace(0, 4, "HTTP");

    TrackItemWidget row(trackOf("Song"), m_timing, m_covers.get(), nullptr);
    row.setCover(m_bluePath);
    row.setCover(address);

    // Qt retries a closed connection.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requestCount("/cover.png") >= 1, 20000);
    QCOMPARE(m_server->lastRequest().header("User-Agent"), "Mozilla/5.0");
    QTRY_VERIFY_WITH_TIMEOUT(fetchEnded(address), 20000);
    if (replaced)
        QVERIFY(isSolid(coverOf(row), QSize(20, 60), Qt::red));
    else
        QVERIFY(isSolid(coverOf(row), QSize(60, 60), Qt::blue));
}

void TrackItemWidgetTest::constructorDownloadsTheTrackCover()
{
    m_server->setRoute("/art.png",
                       Response::bytes(encoded(solid(QSize(60, 60), Qt::red)), "image/png"));
    TrackItemWidget row(trackOf("Song", m_server->url("/art.png").toString()), m_timing,
                        m_covers.get(), nullptr);
    QVERIFY(isPlaceholder(coverOf(row)));
    QTRY_VERIFY_WITH_TIMEOUT(isSolid(coverOf(row), QSize(60, 60), Qt::red), 20000);
    QCOMPARE(m_server->requestCount("/art.png"), 1);
}

// The test lowers the limit to 1 MiB, so half a MiB passes and 64 MiB does not. Without an
// announced length the excess can be noticed only by counting the bytes that arrive.
void TrackItemWidgetTest::coverSizeIsBounded_data()
{
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<bool>("announced"); // with a Content-Length
    QTest::addColumn<bool>("shown");

    const qint64 mib = 1024 * 1024;
    QTest::newRow("under the bound") << mib / 2 << true << true;
    QTest::newRow("under the bound, unannounced") << mib / 2 << false << true;
    QTest::newRow("over the bound, announced") << 64 * mib << true << false;
    QTest::newRow("over the bound, unannounced") << 64 * mib << false << false;
}

void TrackItemWidgetTest::coverSizeIsBounded()
{
    QFETCH(qint64, padding);
    QFETCH(bool, announced);
    QFETCH(bool, shown);

    useCoverLimit(1024 * 1024);
    // A PNG ends at its last chunk: the padding leaves it decodable, only its size counts.
    const QByteArray png = encoded(solid(QSize(60, 60), Qt::red));
    Response cover = Response::bytes(png, "image/png");
    cover.paddingBytes = padding;
    cover.announceLength = announced;
    m_server->setRoute("/cover.png", cover);
    const QString address = m_server->url("/cover.png").toString();

    TrackItemWidget row(trackOf("Song", address), m_timing, m_covers.get(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(fetchEnded(address), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 20000);
    QCOMPARE(m_server->requestCount("/cover.png"), 1);
    if (shown) {
        QVERIFY(isSolid(coverOf(row), QSize(60, 60), Qt::red));
        return;
    }
    QVERIFY(isPlaceholder(coverOf(row)));
    // Cut off near the bound, far from the whole.
    const qint64 whole = png.size() + padding;
    QVERIFY2(m_server->bodyBytesSent() < whole / 4,
             qPrintable(QString::number(m_server->bodyBytesSent())));
    // Remembered as a failure: a later row does not fetch it again.
    TrackItemWidget later(trackOf("Later", address), m_timing, m_covers.get(), nullptr);
    QVERIFY(fetchEnded(address));
    QVERIFY(isPlaceholder(coverOf(later)));
    QCOMPARE(m_server->requestCount("/cover.png"), 1);
}

void TrackItemWidgetTest::onlyHttpCoversAreFetched_data()
{
    // %1: the path of a real PNG file
    QTest::addColumn<QString>("address");

    QTest::newRow("file URL") << "file://%1";
    QTest::newRow("file URL, upper case") << "FILE://%1";
    QTest::newRow("resource URL") << "qrc:/icon/image/converting.png";
    QTest::newRow("data URL") << "data:image/png;base64,%2";
    // Becomes "http:" followed directly by the file path: the right scheme, but no host to ask.
    QTest::newRow("http without a host") << "http:%1";
    // Comparing only the first letters with "http" would let this one through.
    QTest::newRow("scheme starting with http") << "httpx://127.0.0.1/cover.png";
    // %3: an http address that redirects to the file URL
    QTest::newRow("redirect to a file URL") << "%3";
}

void TrackItemWidgetTest::onlyHttpCoversAreFetched()
{
    QFETCH(QString, address);
    const QByteArray png = encoded(solid(QSize(60, 60), Qt::red));
    const QString path = m_files->filePath("red.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    QVERIFY(!QPixmap(":/icon/image/converting.png").isNull());
    Response moved = Response::withStatus(302);
    moved.headers << qMakePair(QByteArray("Location"), QUrl::fromLocalFile(path).toEncoded());
    m_server->setRoute("/moved.png", moved);
    address.replace("%1", path)
        .replace("%2", QString::fromLatin1(png.toBase64()))
        .replace("%3", m_server->url("/moved.png").toString());

    // The loader itself refuses it, whoever asks...
    bool delivered = false;
    QPixmap got;
    m_covers->load(address, 10000, this, [&](const QPixmap &cover, const QString &) {
        delivered = true;
        got = cover;
    });
    QTRY_VERIFY_WITH_TIMEOUT(delivered, 20000);
    QVERIFY(got.isNull());
    // ... and a row given it keeps the placeholder.
    TrackItemWidget row(trackOf("Song", address), m_timing, m_covers.get(), nullptr);
    row.setCover(address);
    QTRY_VERIFY_WITH_TIMEOUT(fetchEnded(address), 20000);
    QVERIFY(isPlaceholder(coverOf(row)));
}

void TrackItemWidgetTest::silentServerIsAbandoned()
{
    // Short against the default, long enough for the request to reach the server first.
    const int timeout = 1000;
    m_timing.coverTimeoutMs = timeout;
    m_server->setRoute("/cover.png", Response::withMode(Response::Mode::Hang));

    TrackItemWidget row(trackOf("Song"), m_timing, m_covers.get(), nullptr);
    QElapsedTimer clock;
    clock.start();
    const QString address = m_server->url("/cover.png").toString();
    row.setCover(address);

    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount("/cover.png"), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 30000);
    const qint64 waited = clock.elapsed();
    // It waited for its time-out (timers may be 5 % early), and for the shortened one:
    // the default would take 10 s.
    QVERIFY2(waited >= timeout * 95 / 100, qPrintable(QString::number(waited)));
    QVERIFY2(waited < 6000, qPrintable(QString::number(waited)));
    QTRY_VERIFY_WITH_TIMEOUT(fetchEnded(address), 20000);
    QCOMPARE(m_server->requestCount("/cover.png"), 1);
    QVERIFY(isPlaceholder(coverOf(row)));
}

void TrackItemWidgetTest::rowDiesWhileItsCoverLoads_data()
{
    QTest::addColumn<bool>("answered"); // false: the server never answers, the time-out ends it

    QTest::newRow("answer after the row died") << true;
    QTest::newRow("time-out after the row died") << false;
}

// Fails by a use-after-free (under the sanitizer run) if the answer reaches the dead row
// or the time-out outlives the reply.
void TrackItemWidgetTest::rowDiesWhileItsCoverLoads()
{
    QFETCH(bool, answered);

    // The row must die well before the answer or the time-out: both are far above what
    // the steps before need.
    const int late = 4000;
    m_timing.coverTimeoutMs = answered ? 60000 : late;
    Response response = Response::withMode(Response::Mode::Hang);
    if (answered) {
        response = Response::bytes(encoded(solid(QSize(60, 60), Qt::red)), "image/png");
        response.delayMs = late;
    }
    m_server->setRoute("/cover.png", response);
    const QString address = m_server->url("/cover.png").toString();

    QElapsedTimer clock;
    clock.start();
    auto row = std::make_unique<TrackItemWidget>(trackOf("Song", address), m_timing, m_covers.get(),
                                                 nullptr);
    // Waits on the same fetch and sees its end.
    TrackItemWidget survivor(trackOf("Other", address), m_timing, m_covers.get(), nullptr);
    // Started after the time-out and due later, so it fires after that one would have.
    QTimer window;
    window.setSingleShot(true);
    window.setTimerType(Qt::PreciseTimer);
    QSignalSpy passed(&window, &QTimer::timeout);
    window.start(late + late / 4);

    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 1, 20000);
    QVERIFY(m_covers->isLoading(address));

    QPointer<TrackItemWidget> guard = row.get();
    row.release()->deleteLater(); // the way the queue releases a row
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 20000);
    const qint64 diedAfter = clock.elapsed();
    QVERIFY2(diedAfter < late, qPrintable(QStringLiteral("the row lived %1 ms, past the "
                                                         "answer: nothing was checked")
                                              .arg(diedAfter)));

    QTRY_VERIFY_WITH_TIMEOUT(fetchEnded(address), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 20000);
    QCOMPARE(m_server->requestCount("/cover.png"), 1);
    if (answered)
        QVERIFY(isSolid(coverOf(survivor), QSize(60, 60), Qt::red));
    else
        QVERIFY(isPlaceholder(coverOf(survivor)));
    // Let the time-out pass: its timer must have died with the reply.
    QTRY_COMPARE_WITH_TIMEOUT(passed.size(), 1, 60000);
}

void TrackItemWidgetTest::rowsShareOneFetch_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<bool>("image");

    QTest::newRow("image") << Response::bytes(encoded(solid(QSize(90, 30), Qt::red)), "image/png")
                           << true;
    // A failure is remembered too: the rows made after it do not ask again.
    QTest::newRow("not found") << Response::withStatus(404) << false;
}

void TrackItemWidgetTest::rowsShareOneFetch()
{
    QFETCH(Response, response);
    QFETCH(bool, image);

    m_server->setRoute("/cover.png", response);
    const QString address = m_server->url("/cover.png").toString();
    const auto showsItsCover = [image](const TrackItemWidget &row) {
        return image ? isSolid(coverOf(row), QSize(60, 20), Qt::red) : isPlaceholder(coverOf(row));
    };

    // As the queue makes them: the cover of the track, then the same again.
    std::vector<std::unique_ptr<TrackItemWidget>> rows;
    for (int i = 0; i < 20; ++i) {
        rows.push_back(std::make_unique<TrackItemWidget>(trackOf("Song", address), m_timing,
                                                         m_covers.get(), nullptr));
        rows.back()->setCover(address);
    }
    QVERIFY(m_covers->isLoading(address));
    QTRY_VERIFY_WITH_TIMEOUT(fetchEnded(address), 20000);
    for (const auto &row : rows)
        QVERIFY(showsItsCover(*row));

    // Asked again once it is known, by the rows that have it and by a new one.
    for (const auto &row : rows)
        row->setCover(address);
    TrackItemWidget late(trackOf("Late", address), m_timing, m_covers.get(), nullptr);
    QVERIFY(showsItsCover(late));
    QVERIFY(fetchEnded(address));
    QTest::qWait(100); // a stray request would have arrived by now
    QCOMPARE(m_server->requestCount("/cover.png"), 1);
    QCOMPARE(m_server->lastRequest().header("User-Agent"), "Mozilla/5.0");
}

void TrackItemWidgetTest::laterCoverWins()
{
    // The first cover answers last; it must not replace the second.
    Response slow = Response::bytes(encoded(solid(QSize(60, 60), Qt::red)), "image/png");
    slow.delayMs = 500;
    m_server->setRoute("/first.png", slow);
    m_server->setRoute("/second.png",
                       Response::bytes(encoded(solid(QSize(60, 60), Qt::green)), "image/png"));
    const QString first = m_server->url("/first.png").toString();

    TrackItemWidget row(trackOf("Song", first), m_timing, m_covers.get(), nullptr);
    row.setCover(m_server->url("/second.png").toString());
    QTRY_VERIFY_WITH_TIMEOUT(isSolid(coverOf(row), QSize(60, 60), Qt::green), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(fetchEnded(first), 20000);
    QVERIFY(isSolid(coverOf(row), QSize(60, 60), Qt::green));

    // Back to the first, now known: shown at once.
    row.setCover(first);
    QVERIFY(isSolid(coverOf(row), QSize(60, 60), Qt::red));
}

void TrackItemWidgetTest::defaultCoverIsMadeOnce()
{
    TrackItemWidget one(trackOf("One"), m_timing, m_covers.get(), nullptr);
    TrackItemWidget two(trackOf("Two"), m_timing, m_covers.get(), nullptr);
    two.setCover(m_bluePath);
    two.setCover(QString());
    QVERIFY(isPlaceholder(coverOf(one)));
    QVERIFY(isPlaceholder(coverOf(two)));
    // The same pixmap data, not a copy drawn and scaled per row.
    QCOMPARE(one.coverLabel()->pixmap().cacheKey(), two.coverLabel()->pixmap().cacheKey());
}

void TrackItemWidgetTest::threadsDoNotGrowWithRows()
{
#ifndef Q_OS_LINUX
    QSKIP("counts the entries of /proc/self/task");
#else
    const QByteArray png = encoded(solid(QSize(60, 60), Qt::red));
    m_server->setFallbackHandler(
        [png](const TestHttpServer::Request &) { return Response::bytes(png, "image/png"); });

    // The first fetch may start the network's own threads.
    TrackItemWidget first(trackOf("First", m_server->url("/first.png").toString()), m_timing,
                          m_covers.get(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(isSolid(coverOf(first), QSize(60, 60), Qt::red), 20000);
    const int before = threadCount();
    QVERIFY(before > 0);

    int most = before;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&most] { most = qMax(most, threadCount()); });
    sampler.start(5);
    std::vector<std::unique_ptr<TrackItemWidget>> rows;
    for (int i = 0; i < 200; ++i)
        rows.push_back(std::make_unique<TrackItemWidget>(
            trackOf("Song", m_server->url(QStringLiteral("/cover%1.png").arg(i)).toString()),
            m_timing, m_covers.get(), nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(rows.begin(), rows.end(),
                    [](const auto &row) { return isSolid(coverOf(*row), QSize(60, 60), Qt::red); }),
        60000);
    sampler.stop();
    most = qMax(most, threadCount());

    QCOMPARE(m_server->requestCount(), 201);
    // A thread per row would add 200; a pool may add a few.
    QVERIFY2(most - before <= 4,
             qPrintable(QStringLiteral("%1 threads before, %2 at most").arg(before).arg(most)));
#endif
}

SONORIFT_TEST_MAIN(TrackItemWidgetTest)

#include "tst_trackitemwidget.moc"
