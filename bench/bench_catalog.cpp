// Times the resolution of a playlist of 1 000 and of 5 000 tracks (the first 100 tracks
// embedded in the playlist answer, further pages of 100 behind relative "next" links)
// against a local server on its own thread, beside curl fetching the same pages. The debug
// log stays at its default, as the program ships: every line is written, to a log file
// that stands in for the session's stderr.
//
// Each round runs, in turn: the resolution as it is; the resolution as it was before the
// one-pass reader (every page through QJsonDocument, one debug message per track), kept
// here as the baseline; the same requests with nothing decoded; curl.
//
//   bench_catalog [rounds] [--log FILE]      (QT_QPA_PLATFORM=offscreen is set if unset)
#include "catalog/applemusicparser.h"
#include "config/appconfig.h"
#include "config/networkrequests.h"
#include "tests/support/testhttpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Also the step of the "offset" query: page 3 starts at offset 300, and the server divides by this
// number to find the page again.
constexpr int kPageSize = 100;
// These give 1 000 and 5 000 tracks. A size above AppleMusicParser::kMaxPlaylistPages would be cut
// off by the page limit of the baseline and be reported as a disagreement.
const QList<int> kSizes{10, 50}; // pages per playlist

// The page count is part of the id, so one server can hold both playlists side by side. The id
// that main() gives the parsers has to be built the same way.
QString playlistPath(int pages)
{
    return QStringLiteral("/v1/catalog/us/playlists/pl.bench-%1").arg(pages);
}

QString tracksPath(int pages)
{
    return playlistPath(pages) + QStringLiteral("/tracks");
}

// One song resource shaped like a catalogue answer (about 1.3 KB).
QByteArray songJson(int index)
{
    // Name, artist, album, cover and preview all carry the index, so a lost or swapped song shows
    // up in sameTracks(). "url" occurs at three depths (artwork, the song itself, its previews),
    // which also tests that a reader keeps the nesting levels apart. Index 4999 gets a duration of
    // 184999 ms.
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

// Songs are numbered across the whole playlist: page 2 holds 200 to 299, the same numbers its
// offset stands for.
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

// The member begins with its own comma, so it can be appended straight after "data". On the last
// page it is empty, which ends the walk. With 10 pages, page 0 links to offset 100, page 8 to
// offset 900 and page 9 to nothing.
QByteArray nextLink(int pages, int page)
{
    if (page + 1 >= pages)
        return {};
    return ",\"next\":\"" + tracksPath(pages).toUtf8() +
           "?offset=" + QByteArray::number((page + 1) * kPageSize) + '"';
}

// The playlist answer, then its follow-up pages.
QList<QByteArray> playlistBodies(int pages)
{
    // The position in this list is the page number, which the server's handler relies on. The
    // first answer keeps its "next" inside the tracks relationship, the later ones at the top
    // level, and the resolutions have to read both places.
    QList<QByteArray> bodies;
    bodies << "{\"data\":[{\"id\":\"pl.bench\",\"type\":\"playlists\",\"attributes\":{\"name\":"
              "\"Bench\",\"artwork\":{\"url\":\"https://example.invalid/{w}x{h}.jpg\"}},"
              "\"relationships\":{\"tracks\":{\"href\":\"" +
                  tracksPath(pages).toUtf8() + "\",\"data\":" + songsArray(0) + nextLink(pages, 0) +
                  "}}}]}";
    for (int page = 1; page < pages; ++page)
        bodies << "{\"data\":" + songsArray(page) + nextLink(pages, page) + '}';
    return bodies;
}

// The resolution before the one-pass reader, as it was: every page parsed by QJsonDocument
// and read through QJsonObject, one debug message per track.
namespace before {

// Both placeholders become 400, so "{w}x{h}bb.jpg" turns into "400x400bb.jpg". Text without
// placeholders comes back unchanged.
QString coverFromTemplate(const QString &artworkUrl)
{
    QString cover = artworkUrl;
    cover.replace(QLatin1String("{w}"), QLatin1String("400"));
    cover.replace(QLatin1String("{h}"), QLatin1String("400"));
    return cover;
}

// Cuts off the part of a second and pads the seconds to two digits: 184999 ms are 184 s, so
// "3:04". There is no hour part; 3725000 ms give "62:05".
QString formatDuration(qint64 milliseconds)
{
    const qint64 totalSeconds = milliseconds / 1000;
    const qint64 minutes = totalSeconds / 60;
    const qint64 seconds = totalSeconds - minutes * 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

// A missing or wrongly typed member gives an empty object, so callers test for emptiness and need
// no error path.
QJsonObject attributesOf(const QJsonObject &resource)
{
    return resource.value(QLatin1String("attributes")).toObject();
}

QString artworkCover(const QJsonObject &attributes)
{
    if (!attributes.contains(QLatin1String("artwork")))
        return {};
    return coverFromTemplate(attributes.value(QLatin1String("artwork"))
                                 .toObject()
                                 .value(QLatin1String("url"))
                                 .toString());
}

// A song without usable attributes comes back with no title, which appendTracks() takes as the
// sign to skip it.
TrackInfo trackFromJson(const QJsonObject &song, const QString &fallbackCover)
{
    TrackInfo track;
    if (!song.contains(QLatin1String("attributes"))) {
        qDebug().noquote() << "⚠️ track 没有 attributes，跳过";
        return track;
    }
    const QJsonObject attributes = attributesOf(song);
    if (attributes.isEmpty()) {
        qDebug().noquote() << "⚠️ attributes 是空对象，跳过";
        return track;
    }
    track.title = attributes.value(QLatin1String("name")).toString();
    track.artist = attributes.value(QLatin1String("artistName")).toString();
    track.album = attributes.value(QLatin1String("albumName")).toString();
    // The playlist's cover stands in only when the song has no "artwork" member at all. A song
    // whose artwork lacks an address keeps an empty cover.
    if (attributes.contains(QLatin1String("artwork")))
        track.coverUrl = artworkCover(attributes);
    else if (!fallbackCover.isEmpty())
        track.coverUrl = fallbackCover;
    if (attributes.contains(QLatin1String("durationInMillis")))
        track.duration =
            formatDuration(attributes.value(QLatin1String("durationInMillis")).toInteger());
    const QJsonArray previews = attributes.value(QLatin1String("previews")).toArray();
    // Only the first preview counts; with none, the address stays empty.
    if (!previews.isEmpty())
        track.previewUrl = previews.first().toObject().value(QLatin1String("url")).toString();
    return track;
}

// Adds to the list it is given, so the pages pile up in playlist order. The message per track is
// part of the cost that the baseline is there to show.
void appendTracks(const QJsonArray &songs, const QString &fallbackCover, QList<TrackInfo> &out)
{
    for (const QJsonValue &element : songs) {
        const TrackInfo track = trackFromJson(element.toObject(), fallbackCover);
        if (track.title.isEmpty())
            continue;
        out.append(track);
        qDebug().noquote() << "✅ 歌单歌曲:" << track.title << "by" << track.artist;
    }
}

// Sends its requests through the same parser object as the current resolution, so the two sides
// share the network code. A failed request or an empty "data" array in the first answer gives an
// empty list.
QList<TrackInfo> parsePlaylist(AppleMusicParser &parser, const QString &id, const QString &region)
{
    const QString address =
        AppConfig::apiOrigin() + QStringLiteral("/v1/catalog/%1/playlists/%2").arg(region, id);
    qDebug().noquote() << "📋 歌单 API URL:" << address;
    const QJsonObject root = parser.apiRequest(address);
    if (root.isEmpty()) {
        qDebug().noquote() << "❌ 无法获取歌单信息";
        return {};
    }
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    if (data.isEmpty()) {
        qDebug().noquote() << "❌ API 返回 data 为空";
        return {};
    }
    const QJsonObject playlist = data.first().toObject();
    const QJsonObject playlistAttributes = attributesOf(playlist);
    qDebug().noquote() << "📋 歌单名称:"
                       << playlistAttributes.value(QLatin1String("name")).toString();
    const QString playlistCover = artworkCover(playlistAttributes);

    const QJsonObject tracksRel = playlist.value(QLatin1String("relationships"))
                                      .toObject()
                                      .value(QLatin1String("tracks"))
                                      .toObject();
    const QJsonArray songs = tracksRel.value(QLatin1String("data")).toArray();
    qDebug().noquote() << "🎵 歌单中找到" << songs.size() << "首歌曲";
    QList<TrackInfo> tracks;
    appendTracks(songs, playlistCover, tracks);

    // The first link sits in the tracks relationship; from the second page on it is read from the
    // top level of each answer.
    QString next = tracksRel.value(QLatin1String("next")).toString();
    // The first answer counts as page 1, so the limit covers it as well. For 10 pages the loop
    // runs nine times and stops because the tenth has no link.
    int page = 1;
    while (!next.isEmpty() && page < AppleMusicParser::kMaxPlaylistPages) {
        ++page;
        qDebug().noquote() << "📄 继续解析歌单分页:" << page << next;
        // The link is relative, while the first request used a full address; apiRequest() is given
        // both forms.
        const QJsonObject pageRoot = parser.apiRequest(next);
        // A failed page ends the walk but keeps the tracks gathered so far, so the result can be a
        // shortened playlist.
        if (pageRoot.isEmpty()) {
            qDebug().noquote() << "⚠️ 歌单分页请求失败，停止";
            break;
        }
        const QJsonArray pageSongs = pageRoot.value(QLatin1String("data")).toArray();
        if (pageSongs.isEmpty()) {
            qDebug().noquote() << "⚠️ 歌单分页 data 为空，停止";
            break;
        }
        appendTracks(pageSongs, playlistCover, tracks);
        next = pageRoot.value(QLatin1String("next")).toString();
    }
    qDebug().noquote() << "🎉 歌单解析完成，共" << tracks.size() << "首";
    return tracks;
}

} // namespace before

// Takes its list by value, since sorting must not disturb the order of the rounds. With an even
// count it gives the upper of the two middle values: of four, the third. An empty list gives 0.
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
            // strtol() skips the blanks before the number and stops at the unit behind it.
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
    // The text is buffered and may reach the kernel only on closing, so the result of fclose()
    // counts too. It stands first in the condition so that the file is closed even when fputs()
    // failed.
    return std::fclose(refs) == 0 && ok;
}

// One measured resolution. The memory figure is growth over the resident size just before the run,
// not the size of the process.
struct Run
{
    double ms = 0;
    long peakGrowthKiB = 0;
    double longestGapMs = 0;
    QList<TrackInfo> tracks;
};

using Resolve = std::function<QList<TrackInfo>(AppleMusicParser &)>;

// A fresh parser per run, as each batch of the program meets its own requests.
Run runResolution(const Resolve &resolve)
{
    AppleMusicParser parser;
    parser.setToken(QStringLiteral("x"));

    Run run;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    long sampledPeak = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    // Ticks arrive only while resolve() waits in an event loop. Decoding that blocks the thread
    // delays the next tick and so appears as a longer gap.
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.longestGapMs = std::max(run.longestGapMs, (now - lastTick) / 1e6);
        lastTick = now;
        sampledPeak = std::max(sampledPeak, statusKiB("VmRSS"));
    });

    // The peak is reset and the starting size read before the clock starts, so this file access is
    // not timed.
    const bool peakReset = resetPeak();
    const long rssBefore = statusKiB("VmRSS");
    // Starting from the size before the run keeps the growth from ever being negative.
    sampledPeak = rssBefore;
    clock.start();
    ticker.start();
    run.tracks = resolve(parser);
    const qint64 end = clock.nsecsElapsed();
    ticker.stop();
    run.ms = end / 1e6;
    // The stretch after the last tick counts as well. Otherwise a long decode at the very end
    // would be missed, and a run without a single tick would report a gap of 0 instead of its
    // whole length.
    run.longestGapMs = std::max(run.longestGapMs, (end - lastTick) / 1e6);
    // Without a reset, VmHWM could still hold the peak of an earlier run, so the samples taken at
    // each tick are used instead. They can miss a short peak between two ticks.
    const long peak = peakReset ? statusKiB("VmHWM") : sampledPeak;
    run.peakGrowthKiB = std::max(peak, sampledPeak) - rssBefore;
    return run;
}

// The same requests as the parser's, one after another, with nothing decoded.
double runFetchOnly(const QStringList &urls)
{
    // One manager serves the whole list, so connections can be reused from page to page, but none
    // carries over to the next round.
    QNetworkAccessManager manager;
    QElapsedTimer clock;
    clock.start();
    // One request at a time, as in the resolution, where a page's address is known only from the
    // page before it. The difference between the two times is then mostly decoding.
    for (const QString &url : urls) {
        QNetworkRequest request = NetworkRequests::make(QUrl(url), NetworkRequests::Agent::Browser,
                                                        NetworkRequests::Redirects::Verify);
        request.setRawHeader("Authorization", "Bearer x");
        QNetworkReply *reply =
            NetworkRequests::get(&manager, request, AppleMusicParser::Timing().attemptTimeoutMs);
        // The reply reports its end through the event loop, so connecting here, before exec(),
        // cannot miss it.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // A failure is only printed and the round goes on, so a figure with such a line above it
        // is not comparable.
        if (reply->error() != QNetworkReply::NoError || reply->readAll().isEmpty())
            std::printf("fetch failed: %s\n", qPrintable(url));
        reply->deleteLater();
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    // Carries out the pending deleteLater() calls. The time has been read already, so this
    // clean-up is not counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

// For 10 pages this starts either ten processes with one address each or one process with all ten.
// The first form adds the cost of ten process starts and ten connections; the second lets curl
// keep its connection.
double runCurl(const QStringList &urls, bool onePerPage)
{
    QElapsedTimer clock;
    clock.start();
    QList<QStringList> batches;
    if (onePerPage) {
        for (const QString &url : urls)
            batches << QStringList{url};
    } else {
        batches << urls;
    }
    for (const QStringList &batch : std::as_const(batches)) {
        // An -o applies to one address only, so each gets its own; a page without one would be
        // written to standard output.
        QStringList arguments{QStringLiteral("-s")};
        for (const QString &url : batch)
            arguments << QStringLiteral("-o") << QStringLiteral("/dev/null") << url;
        QProcess curl;
        curl.start(QStringLiteral("curl"), arguments);
        // Also false when curl could not be started at all. The time is returned either way, with
        // only the printed line to tell.
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0)
            std::printf("curl failed\n");
    }
    return clock.nsecsElapsed() / 1e6;
}

// Compares position by position, so the same tracks in another order count as different.
bool sameTracks(const QList<TrackInfo> &a, const QList<TrackInfo> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].title != b[i].title || a[i].artist != b[i].artist ||
            a[i].coverUrl != b[i].coverUrl || a[i].previewUrl != b[i].previewUrl ||
            a[i].album != b[i].album || a[i].duration != b[i].duration)
            return false;
    }
    return true;
}

// Each list gets one value per round, in MiB or milliseconds. The medians are taken list by list,
// so those in one report may come from different rounds.
struct Figures
{
    QList<double> now, before, fetch, curl, curlEach, nowGap, beforeGap, nowPeakMiB, beforePeakMiB;
};

void report(int pages, qint64 bytes, const Figures &f)
{
    // The single curl process is the yardstick for every row: a median of 120 ms beside a curl
    // median of 100 ms prints as 1.20 x curl.
    const double curl = median(f.curl);
    const auto row = [curl](const char *what, const QList<double> &ms) {
        std::printf("  %-44s %8.1f ms   %5.2f x curl\n", what, median(ms), median(ms) / curl);
    };
    std::printf("\n%d tracks (%d pages, %.1f MiB of JSON), medians of %lld rounds\n",
                pages * kPageSize, pages, bytes / 1048576.0, static_cast<long long>(f.now.size()));
    row("curl, one process fetching every page", f.curl);
    row("curl, one process per page", f.curlEach);
    row("the same requests, nothing decoded", f.fetch);
    row("resolution before (QJsonDocument)", f.before);
    row("resolution now (target <= 1.25 x curl)", f.now);
    // The network share is removed by subtraction: 150 ms for a resolution and 110 ms for the bare
    // requests leave 40 ms of decoding.
    std::printf("  decoding share: before %.1f ms, now %.1f ms (resolution - nothing decoded)\n",
                median(f.before) - median(f.fetch), median(f.now) - median(f.fetch));
    std::printf("  peak RSS growth: before %.1f MiB, now %.1f MiB (target < 20)\n",
                median(f.beforePeakMiB), median(f.nowPeakMiB));
    // max_element() is dereferenced, so the lists must not be empty; main() ensures this by
    // running at least one round.
    std::printf("  longest 10 ms tick gap, median / max: before %.1f / %.1f ms, now %.1f / %.1f ms"
                " (target < 50)\n",
                median(f.beforeGap), *std::max_element(f.beforeGap.begin(), f.beforeGap.end()),
                median(f.nowGap), *std::max_element(f.nowGap.begin(), f.nowGap.end()));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    int rounds = 5;
    QString logPath = QDir::temp().filePath(QStringLiteral("bench_catalog.log"));
    const QStringList arguments = app.arguments();
    // An argument other than --log with its file is taken as the number of rounds. A zero or a
    // word becomes 1.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--log") && i + 1 < arguments.size())
            logPath = arguments[++i];
        else
            rounds = std::max(1, arguments[i].toInt());
    }
    // The debug log as shipped, on a stderr that is a file.
    std::fflush(stderr);
    // Done before anything is measured, so the messages of both resolutions pay for a real file
    // write. An existing log is overwritten.
    if (!std::freopen(QFile::encodeName(logPath).constData(), "w", stderr)) {
        std::printf("cannot write the log to %s\n", qPrintable(logPath));
        return 1;
    }

    // The answers are built in full beforehand, so generating them takes no time from a measured
    // run.
    QHash<int, QList<QByteArray>> bodies;
    for (int pages : kSizes)
        bodies.insert(pages, playlistBodies(pages));

    // The server lives and dies on its own thread, away from the measured event loop.
    QThread serverThread;
    serverThread.start();
    QObject context;
    context.moveToThread(&serverThread);
    std::unique_ptr<TestHttpServer> server;
    quint16 port = 0;
    // Waits for the functor, so the server pointer and the port are set before this thread reads
    // them. The port stays 0 when listening failed.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            server = std::make_unique<TestHttpServer>();
            for (int pages : kSizes) {
                const QList<QByteArray> pageBodies = bodies.value(pages);
                server->setRoute(QByteArray("GET"), playlistPath(pages),
                                 TestHttpServer::Response::json(pageBodies.first()));
                // The list is captured by value because the handler lives on after this loop
                // iteration.
                server->setHandler(
                    QByteArray("GET"), tracksPath(pages),
                    [pageBodies](const TestHttpServer::Request &request) {
                        // Offset 300 gives page 3. A request without an offset gives page 0 and is
                        // refused, as the first page is served only under the playlist's own path.
                        // With 10 pages, offset 1000 is past the end and refused too.
                        const int page =
                            request.query.queryItemValue(QStringLiteral("offset")).toInt() /
                            kPageSize;
                        if (page < 1 || page >= pageBodies.size())
                            return TestHttpServer::Response::withStatus(404);
                        return TestHttpServer::Response::json(pageBodies.at(page));
                    });
            }
            if (server->listen())
                port = server->port();
        },
        Qt::BlockingQueuedConnection);
    if (port == 0) {
        std::printf("server did not listen\n");
        return 1;
    }
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Set before the first resolution, since the address of each playlist request starts with this
    // origin.
    qputenv("SONORIFT_API_ORIGIN", origin.toUtf8());
    std::printf("debug log: default level, written to %s\n", qPrintable(logPath));

    bool mismatch = false;
    for (int pages : kSizes) {
        // Lists the addresses a resolution visits by following the links, in the same order: for
        // 10 pages the playlist, then offsets 100 to 900.
        QStringList urls{origin + playlistPath(pages)};
        for (int page = 1; page < pages; ++page)
            urls << origin + tracksPath(pages) + QStringLiteral("?offset=%1").arg(page * kPageSize);
        qint64 bytes = 0;
        for (const QByteArray &body : bodies.value(pages))
            bytes += body.size();
        const QString id = QStringLiteral("pl.bench-%1").arg(pages);
        const Resolve now = [id](AppleMusicParser &parser) {
            return parser.parsePlaylist(id, QStringLiteral("us"));
        };
        const Resolve old = [id](AppleMusicParser &parser) {
            return before::parsePlaylist(parser, id, QStringLiteral("us"));
        };

        // Warm-up of every side; the first resolutions also show the cold growth.
        const Run coldNow = runResolution(now);
        const Run coldBefore = runResolution(old);
        runFetchOnly(urls);
        runCurl(urls, false);
        std::printf("%d pages, cold: now %.1f ms (peak +%.1f MiB), before %.1f ms (peak +%.1f "
                    "MiB), %lld tracks\n",
                    pages, coldNow.ms, coldNow.peakGrowthKiB / 1024.0, coldBefore.ms,
                    coldBefore.peakGrowthKiB / 1024.0,
                    static_cast<long long>(coldNow.tracks.size()));
        // Checked once per size, on the warm-up runs. Comparing with the expected count catches
        // the case where both sides lose the same tracks. The rounds still run after a mismatch,
        // but the program ends with 1.
        if (coldNow.tracks.size() != pages * kPageSize ||
            !sameTracks(coldNow.tracks, coldBefore.tracks)) {
            std::printf("  the two resolutions disagree\n");
            mismatch = true;
        }

        Figures f;
        // The order turns each round, so no side always runs after the same one.
        const QList<std::function<void()>> sides{
            [&] {
                const Run run = runResolution(now);
                f.now << run.ms;
                f.nowGap << run.longestGapMs;
                f.nowPeakMiB << run.peakGrowthKiB / 1024.0;
            },
            [&] {
                const Run run = runResolution(old);
                f.before << run.ms;
                f.beforeGap << run.longestGapMs;
                f.beforePeakMiB << run.peakGrowthKiB / 1024.0;
            },
            [&] { f.fetch << runFetchOnly(urls); },
            [&] { f.curl << runCurl(urls, false); },
        };
        for (int round = 0; round < rounds; ++round) {
            // Round 0 runs now, before, fetch, curl; round 1 starts with before and ends with now;
            // after four rounds the order repeats.
            for (qsizetype i = 0; i < sides.size(); ++i)
                sides.at((round + i) % sides.size())();
            // Stays outside the rotation and closes each round.
            f.curlEach << runCurl(urls, true);
            std::printf("  round %d: now %.1f | before %.1f | nothing decoded %.1f | curl %.1f | "
                        "curl per page %.1f ms\n",
                        round + 1, f.now.last(), f.before.last(), f.fetch.last(), f.curl.last(),
                        f.curlEach.last());
            // Shows each round as it ends, even when the output goes to a pipe or a file.
            std::fflush(stdout);
        }
        report(pages, bytes, f);
    }

    // Writes out what is still buffered, so the file size read next includes it.
    std::fflush(stderr);
    std::printf("\ndebug log: %.1f MiB written\n", QFileInfo(logPath).size() / 1048576.0);
    // The server is destroyed on the thread that made it, while that thread's event loop still
    // runs. Only then is the loop ended and awaited, because a QThread must not be destroyed while
    // it is running.
    QMetaObject::invokeMethod(
        &context, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return mismatch ? 1 : 0;
}
