// Times the resolution of a 5 000-track playlist (the first 100 tracks embedded in the
// playlist answer, 49 further pages of 100 behind relative "next" links) against a local
// server on its own thread, beside curl fetching the same 50 pages.
//
//   bench_catalog [rounds]      (QT_QPA_PLATFORM=offscreen is set if unset)
#include "catalog/applemusicparser.h"
#include "tests/support/testhttpserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kPageSize = 100;
constexpr int kPages = 50;
const QString kPlaylistPath = QStringLiteral("/v1/catalog/us/playlists/pl.bench");
const QString kTracksPath = QStringLiteral("/v1/catalog/us/playlists/pl.bench/tracks");

// One song resource shaped like a catalogue answer (about 1.3 KB).
QByteArray songJson(int index)
{
    const QByteArray n = QByteArray::number(index);
    return "{\"id\":\"" + QByteArray::number(1000000000 + index) +
           "\",\"type\":\"songs\",\"href\":\"/v1/catalog/us/songs/" + n +
           "\",\"attributes\":{\"albumName\":\"Album " + n +
           "\",\"genreNames\":[\"Pop\",\"Music\"],\"trackNumber\":" +
           QByteArray::number(index % 12 + 1) +
           ",\"durationInMillis\":" + QByteArray::number(180000 + index % 90000) +
           ",\"releaseDate\":\"2020-01-01\",\"isrc\":\"USRC1" + n +
           "\",\"artwork\":{\"width\":3000,\"height\":3000,\"url\":\"https://is1-ssl.mzstatic.com/"
           "image/thumb/Music/v4/aa/bb/cc/" +
           n +
           "/cover.jpg/{w}x{h}bb.jpg\",\"bgColor\":\"1a1a1a\",\"textColor1\":\"ffffff\","
           "\"textColor2\":\"eeeeee\",\"textColor3\":\"cccccc\",\"textColor4\":\"bbbbbb\"},"
           "\"composerName\":\"Composer " +
           n + "\",\"url\":\"https://music.apple.com/us/album/album-" + n + "/" + n + "?i=" + n +
           "\",\"playParams\":{\"id\":\"" + n +
           "\",\"kind\":\"song\"},\"discNumber\":1,"
           "\"hasLyrics\":true,\"isAppleDigitalMaster\":false,\"name\":\"Song " +
           n +
           "\",\"previews\":[{\"url\":\"https://audio-ssl.itunes.apple.com/itunes-assets/"
           "AudioPreview/aa/bb/" +
           n + "/mzaf_" + n +
           ".plus.aac.p.m4a\"}],"
           "\"artistName\":\"Artist " +
           n + "\"}}";
}

QByteArray songsArray(int page)
{
    QByteArray out = "[";
    for (int i = 0; i < kPageSize; ++i) {
        if (i > 0)
            out += ',';
        out += songJson(page * kPageSize + i);
    }
    return out + ']';
}

QByteArray nextLink(int page)
{
    if (page + 1 >= kPages)
        return {};
    return ",\"next\":\"" + kTracksPath.toUtf8() +
           "?offset=" + QByteArray::number((page + 1) * kPageSize) + '"';
}

QByteArray playlistBody()
{
    return "{\"data\":[{\"id\":\"pl.bench\",\"type\":\"playlists\",\"attributes\":{\"name\":"
           "\"Bench\",\"artwork\":{\"url\":\"https://example.invalid/{w}x{h}.jpg\"}},"
           "\"relationships\":{\"tracks\":{\"href\":\"" +
           kTracksPath.toUtf8() + "\",\"data\":" + songsArray(0) + nextLink(0) + "}}}]}";
}

QByteArray pageBody(int page)
{
    return "{\"data\":" + songsArray(page) + nextLink(page) + '}';
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

long statusKiB(const char *field)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kib = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

// Lowers VmHWM to the current RSS (Linux 4.0 and later).
bool resetPeak()
{
    FILE *refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool ok = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && ok;
}

struct OurRun
{
    double ms = 0;
    long peakGrowthKiB = 0;
    double longestGapMs = 0;
    qsizetype tracks = 0;
};

OurRun runOurs()
{
    AppleMusicParser parser;
    parser.setToken(QStringLiteral("x"));

    OurRun run;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    long sampledPeak = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.longestGapMs = std::max(run.longestGapMs, (now - lastTick) / 1e6);
        lastTick = now;
        sampledPeak = std::max(sampledPeak, statusKiB("VmRSS"));
    });

    const bool peakReset = resetPeak();
    const long rssBefore = statusKiB("VmRSS");
    sampledPeak = rssBefore;
    clock.start();
    ticker.start();
    const QList<TrackInfo> tracks =
        parser.parsePlaylist(QStringLiteral("pl.bench"), QStringLiteral("us"));
    const qint64 end = clock.nsecsElapsed();
    ticker.stop();
    run.ms = end / 1e6;
    run.longestGapMs = std::max(run.longestGapMs, (end - lastTick) / 1e6);
    const long peak = peakReset ? statusKiB("VmHWM") : sampledPeak;
    run.peakGrowthKiB = std::max(peak, sampledPeak) - rssBefore;
    run.tracks = tracks.size();
    return run;
}

double runCurl(const QStringList &urls, bool onePerPage)
{
    QElapsedTimer clock;
    clock.start();
    const QList<QStringList> batches =
        onePerPage ? [&] {
            QList<QStringList> each;
            for (const QString &url : urls)
                each << QStringList{url};
            return each;
        }()
                   : QList<QStringList>{urls};
    for (const QStringList &batch : batches) {
        QStringList arguments{QStringLiteral("-s")};
        for (const QString &url : batch)
            arguments << QStringLiteral("-o") << QStringLiteral("/dev/null") << url;
        QProcess curl;
        curl.start(QStringLiteral("curl"), arguments);
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0)
            std::fprintf(stderr, "curl failed\n");
    }
    return clock.nsecsElapsed() / 1e6;
}

// The decoding share alone: the same bodies parsed and turned into tracks, no network.
double runDecodeOnly(const QList<QByteArray> &bodies)
{
    QElapsedTimer clock;
    clock.start();
    QList<TrackInfo> tracks;
    for (const QByteArray &body : bodies) {
        const QJsonObject root = QJsonDocument::fromJson(body).object();
        QJsonArray songs = root.value(QLatin1String("data")).toArray();
        if (&body == &bodies.first())
            songs = songs.first()
                        .toObject()
                        .value(QLatin1String("relationships"))
                        .toObject()
                        .value(QLatin1String("tracks"))
                        .toObject()
                        .value(QLatin1String("data"))
                        .toArray();
        AppleMusicParser::appendTracks(songs, QString(), tracks);
    }
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 3;

    QList<QByteArray> bodies{playlistBody()};
    for (int page = 1; page < kPages; ++page)
        bodies << pageBody(page);

    // The server lives and dies on its own thread, away from the measured event loop.
    QThread serverThread;
    serverThread.start();
    QObject context;
    context.moveToThread(&serverThread);
    std::unique_ptr<TestHttpServer> server;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            server = std::make_unique<TestHttpServer>();
            server->setRoute(QByteArray("GET"), kPlaylistPath,
                             TestHttpServer::Response::json(bodies.first()));
            server->setHandler(
                QByteArray("GET"), kTracksPath, [&bodies](const TestHttpServer::Request &request) {
                    const int page =
                        request.query.queryItemValue(QStringLiteral("offset")).toInt() / kPageSize;
                    if (page < 1 || page >= kPages)
                        return TestHttpServer::Response::withStatus(404);
                    return TestHttpServer::Response::json(bodies.at(page));
                });
            if (server->listen())
                port = server->port();
        },
        Qt::BlockingQueuedConnection);
    if (port == 0) {
        std::fprintf(stderr, "server did not listen\n");
        return 1;
    }
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    qputenv("SONORIFT_API_ORIGIN", origin.toUtf8());

    QStringList urls{origin + kPlaylistPath};
    for (int page = 1; page < kPages; ++page)
        urls << origin + kTracksPath + QStringLiteral("?offset=%1").arg(page * kPageSize);

    qint64 bytes = 0;
    for (const QByteArray &body : std::as_const(bodies))
        bytes += body.size();

    // Warm-up of both sides; the first resolution also shows the cold growth.
    const OurRun cold = runOurs();
    std::printf("cold run: %.1f ms, peak +%.1f MiB, longest gap %.1f ms, %lld tracks\n", cold.ms,
                cold.peakGrowthKiB / 1024.0, cold.longestGapMs,
                static_cast<long long>(cold.tracks));
    runCurl(urls, false);

    QList<double> oursMs, curlMs, curlEachMs, decodeMs, gaps;
    QList<double> growthMiB;
    qsizetype tracks = 0;
    for (int round = 0; round < rounds; ++round) {
        const OurRun ours = runOurs();
        oursMs << ours.ms;
        gaps << ours.longestGapMs;
        growthMiB << ours.peakGrowthKiB / 1024.0;
        tracks = ours.tracks;
        curlMs << runCurl(urls, false);
        curlEachMs << runCurl(urls, true);
        decodeMs << runDecodeOnly(bodies);
        std::printf("round %d: ours %.1f ms (peak +%.1f MiB, longest gap %.1f ms) | "
                    "curl x1 %.1f ms | curl x50 %.1f ms\n",
                    round + 1, ours.ms, ours.peakGrowthKiB / 1024.0, ours.longestGapMs,
                    curlMs.last(), curlEachMs.last());
    }

    std::printf("tracks resolved                 %lld (pages %d, %.1f MiB of JSON)\n",
                static_cast<long long>(tracks), kPages, bytes / 1048576.0);
    std::printf("ours median (ms)                %.1f\n", median(oursMs));
    std::printf("curl, one process, 50 URLs (ms) %.1f   ratio %.2f (target <= 1.25)\n",
                median(curlMs), median(oursMs) / median(curlMs));
    std::printf("curl, one process per page (ms) %.1f   ratio %.2f\n", median(curlEachMs),
                median(oursMs) / median(curlEachMs));
    std::printf("decoding alone, no network (ms) %.1f\n", median(decodeMs));
    std::printf("peak RSS growth median (MiB)    %.1f   (target < 20)\n", median(growthMiB));
    std::printf("longest tick gap median / max   %.1f / %.1f ms (target < 50)\n", median(gaps),
                *std::max_element(gaps.begin(), gaps.end()));

    QMetaObject::invokeMethod(
        &context, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
