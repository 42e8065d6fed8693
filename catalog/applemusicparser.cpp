/*
 * Turns an Apple Music link into a list of tracks by asking the catalogue service. parseUrl()
 * picks the kind of link, the identifier and the region, and hands them to a parse method that
 * fetches through catalogRequest() and maps the answer to TrackInfo. Requests go through
 * request(), which blocks in nested event loops and retries. So other handlers run meanwhile:
 * abortRequests() or the destructor quits the loops listed in m_waitLoops, and wait() tells the
 * code above whether it may go on. Failure shows as an empty or shorter list, not as an error.
 */
#include "catalog/applemusicparser.h"

#include "catalog/debuglines.h"
#include "config/appconfig.h"
#include "config/networkrequests.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcCatalog, "sonorift.catalog")

// How far past the size bound an answer may be read before it is refused.
constexpr qint64 kReadAhead = 256 * 1024;

// The pattern must have one capture group, which is the result; no match gives an empty string,
// which callers take as "no identifier".
QString lastPathIdentifier(const QString &entry, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(entry);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Fills in the scheme's default port, so that an https address without a port and one with :443
// compare equal. Other schemes without a port give -1.
int portOf(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.port(scheme == QLatin1String("https")  ? 443
                        : scheme == QLatin1String("http") ? 80
                                                          : -1);
}

// The catalogue origin the bearer token may be sent to.
bool sameOrigin(const QUrl &address, const QUrl &origin)
{
    return address.scheme().compare(origin.scheme(), Qt::CaseInsensitive) == 0 &&
           address.host().compare(origin.host(), Qt::CaseInsensitive) == 0 &&
           portOf(address) == portOf(origin);
}

// Empty when the resource has no artwork; the result then serves as "no fallback" in
// trackFromSong().
QString artworkCover(const CatalogAnswer::Song &resource)
{
    return resource.hasArtwork ? AppleMusicParser::coverFromTemplate(resource.artworkUrl)
                               : QString();
}

// Without a duration the track keeps its default text, rather than showing a formatted zero.
void fillDurationAndPreview(TrackInfo &track, const CatalogAnswer::Song &song)
{
    if (song.hasDuration)
        track.duration = TrackInfo::formatDuration(song.durationMs);
    track.previewUrl = song.previewUrl;
}

// An entry without usable attributes comes back as a track with an empty title. Callers must test
// the title and drop such a track; a song whose name is empty is dropped by the same test. The
// fallback cover counts only when the song has no artwork at all.
TrackInfo trackFromSong(const CatalogAnswer::Song &song, const QString &fallbackCover,
                        DebugLines &log)
{
    TrackInfo track;
    if (!song.hasAttributes) {
        log.add(u"⚠️ track 没有 attributes，跳过");
        return track;
    }
    if (!song.attributesUsable) {
        log.add(u"⚠️ attributes 是空对象，跳过");
        return track;
    }
    track.title = song.name;
    track.artist = song.artistName;
    track.album = song.albumName;
    if (song.hasArtwork)
        track.coverUrl = AppleMusicParser::coverFromTemplate(song.artworkUrl);
    else if (!fallbackCover.isEmpty())
        track.coverUrl = fallbackCover;
    fillDurationAndPreview(track, song);
    return track;
}

// Adds to what out already holds, in the order of the answer and without looking for duplicates,
// so parsePlaylist() can call it once per page.
void appendSongs(const QList<CatalogAnswer::Song> &songs, const QString &fallbackCover,
                 QList<TrackInfo> &out)
{
    DebugLines log;
    for (const CatalogAnswer::Song &song : songs) {
        TrackInfo track = trackFromSong(song, fallbackCover, log);
        if (track.title.isEmpty())
            continue;
        // Logged before the move below, which may leave the track's strings empty.
        log.addTrack(u"✅ 歌单歌曲:", track);
        out.append(std::move(track));
    }
}

} // namespace

AppleMusicParser::AppleMusicParser(QObject *parent)
    : AppleMusicParser(Timing(), parent)
{
}

AppleMusicParser::AppleMusicParser(const Timing &timing, QObject *parent)
    : QObject(parent)
    , m_timing(timing)
{
}

// The loops live on the stack of request() and are only told to quit, not owned. When they return,
// the QPointer in wait() is null, and the call chain unwinds without touching a member.
AppleMusicParser::~AppleMusicParser()
{
    // Deleted from a handler that ran inside apiRequest(): its loops must not wait on.
    for (QEventLoop *loop : std::as_const(m_waitLoops))
        loop->quit();
}

void AppleMusicParser::setToken(const QString &newToken)
{
    m_token = newToken;
}

// The flag is set before the loops quit, so each wait() that returns finds it. It stays set
// afterwards: further requests, such as the next playlist page, are refused at the start of
// request() until parseUrl() clears it.
void AppleMusicParser::abortRequests()
{
    m_aborted = true;
    for (QEventLoop *loop : std::as_const(m_waitLoops))
        loop->quit();
}

// Runs the loop until something quits it. True means the parser still exists and nobody aborted;
// on false the caller must check its own QPointer before it uses a member or the reply.
bool AppleMusicParser::wait(QEventLoop &loop)
{
    // Handlers run while this loop does: one may abort the batch or delete this parser.
    // The reply and every member go with the parser, so nothing may be touched then.
    const QPointer<AppleMusicParser> self(this);
    m_waitLoops.append(&loop);
    loop.exec();
    if (!self)
        return false;
    // The loop is about to leave its caller's stack; left in the list, a later abort would call
    // quit() on a dead object.
    m_waitLoops.removeOne(&loop);
    return !m_aborted;
}

// The path is joined as it is, so it has to start with a slash.
QString AppleMusicParser::catalogAddress(const QString &path) const
{
    return AppConfig::apiOrigin() + path;
}

// A body that is not JSON, or whose top level is not an object, gives an empty object here. That
// is refused, so it costs an attempt and is tried again like a network error.
QJsonObject AppleMusicParser::apiRequest(const QString &url)
{
    QJsonObject root;
    const bool ok = request(url, [&root](const QByteArray &body) {
        root = QJsonDocument::fromJson(body).object();
        return !root.isEmpty();
    });
    return ok ? root : QJsonObject();
}

// Callers tell failure by answer.empty, so a default CatalogAnswer has to count as empty. After a
// failure the parser may already be deleted: the callers then only log and return, and must not
// touch a member.
CatalogAnswer AppleMusicParser::catalogRequest(const QString &url)
{
    CatalogAnswer answer;
    const bool ok = request(url, [&answer](const QByteArray &body) {
        answer = CatalogAnswer::fromBody(body);
        return !answer.empty;
    });
    return ok ? answer : CatalogAnswer();
}

// Fetches url and offers the body of each error-free attempt to accept; the first body it takes
// ends the call with true. A body it turns down counts as a failed attempt. accept is called
// before this method returns, so it may hold references to the caller's locals. A cancelled batch,
// a missing token or a foreign address gives false at once, without a retry.
bool AppleMusicParser::request(const QString &url,
                               const std::function<bool(const QByteArray &)> &accept)
{
    if (m_aborted) {
        qCDebug(lcCatalog).noquote() << "⏹️ Apple Music API 请求已取消:" << url;
        return false;
    }
    if (m_token.isEmpty()) {
        qCWarning(lcCatalog).noquote() << "❌ Apple Music token 尚未设置，请稍后重试";
        return false;
    }

    const QUrl origin(AppConfig::apiOrigin(), QUrl::TolerantMode);
    QUrl address(url, QUrl::TolerantMode);
    // Paging links may be bare paths: "/v1/x?offset=100" gets the origin put before it, and "v1/x"
    // also gets the slash it lacks.
    if (address.isRelative()) {
        const QString path = url.startsWith(QLatin1Char('/')) ? url : QLatin1Char('/') + url;
        address = QUrl(AppConfig::apiOrigin() + path, QUrl::TolerantMode);
    }
    // Paging links come from the answers; never hand the token to another host.
    if (!sameOrigin(address, origin)) {
        qCWarning(lcCatalog).noquote()
            << "❌ Apple Music API 地址不属于目录服务，已拒绝:" << address.host();
        return false;
    }

    const QMetaEnum errorNames = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    // Tells, after wait() has failed, whether this parser still exists.
    const QPointer<AppleMusicParser> self(this);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        qCDebug(lcCatalog).noquote() << "🔄 Apple Music API 请求尝试 第" << attempt << "次";
        qCDebug(lcCatalog).noquote() << "📡 API URL:" << url;

        // Qt would carry the token along to wherever a redirect points: each one is checked.
        QNetworkRequest request = NetworkRequests::make(address, NetworkRequests::Agent::Browser,
                                                        NetworkRequests::Redirects::Verify);
        // Read anew for each attempt, so a token set through setToken() during a wait is used by
        // the next one.
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());

        // Also the context object of the connections below: they end with this attempt, as do the
        // locals their handlers refer to.
        QEventLoop loop;
        bool refused = false; // too large, or redirected away from the origin
        // A modal dialog opened meanwhile runs its own loop, so this one cannot return before
        // the dialog closes, while the deadline still runs: a reply that has finished by then
        // is an answer, not a time-out. An aborted reply finishes, which ends the loop.
        QNetworkReply *reply =
            NetworkRequests::get(&m_networkManager, request, m_timing.attemptTimeoutMs, [url] {
                qCDebug(lcCatalog).noquote() << "❌ Apple Music API 请求超时:" << url;
            });
        // The target may be relative, so it is resolved against the reply's current address before
        // the origins are compared. A redirect within the origin goes on only after
        // redirectAllowed() is emitted.
        connect(reply, &QNetworkReply::redirected, &loop, [&, reply](const QUrl &target) {
            if (sameOrigin(reply->url().resolved(target), origin)) {
                Q_EMIT reply->redirectAllowed();
                return;
            }
            // Set before abort(), whose own signals can run handlers and end the loop; the code
            // after the loop must already find the refusal.
            refused = true;
            qCWarning(lcCatalog).noquote() << "❌ Apple Music API 重定向到目录服务以外，已拒绝:"
                                           << reply->url().resolved(target).host();
            reply->abort();
        });
        // The read buffer has to be larger than this bound. Nothing is read before the end, so a
        // buffer of just maxBytes would fill up and stall the download, and bytesAvailable() could
        // not show that the bound was passed. The extra room is 256 * 1024 = 262144 bytes.
        const qint64 maxBytes = m_timing.maxAnswerBytes;
        // Otherwise Qt takes in the whole answer before a signal here can stop it; with a
        // bounded buffer it stops reading just past the bound.
        reply->setReadBufferSize(maxBytes + kReadAhead);
        // The whole answer may have come in before these signals are seen.
        const auto tooLarge = [&, reply, maxBytes](qint64 bytes) {
            // An answer of exactly maxBytes passes. An unknown length passes too, as a missing
            // Content-Length reads as 0 and downloadProgress reports -1; the buffered bytes then
            // decide. Once refused, later signals neither log nor abort again.
            if (bytes <= maxBytes || refused)
                return;
            refused = true;
            qCWarning(lcCatalog).noquote()
                << "❌ Apple Music API 响应超过" << maxBytes << "字节，已中止";
            if (reply->isRunning())
                reply->abort();
        };
        // A declared length over the bound stops the transfer before the body has come in.
        connect(reply, &QNetworkReply::metaDataChanged, &loop, [reply, tooLarge] {
            tooLarge(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        // Progress is reported at intervals; every arrival is seen here. Nothing is read
        // before the end, so what is buffered is all that came.
        connect(reply, &QNetworkReply::readyRead, &loop,
                [reply, tooLarge] { tooLarge(reply->bytesAvailable()); });
        connect(reply, &QNetworkReply::downloadProgress, &loop,
                [tooLarge](qint64, qint64 total) { tooLarge(total); });
        // Only logs the error's name; whether the attempt failed is decided after the loop, from
        // reply->error().
        connect(reply, &QNetworkReply::errorOccurred, &loop,
                [reply, &errorNames](QNetworkReply::NetworkError code) {
                    qCDebug(lcCatalog).noquote()
                        << "❌ Apple Music API 网络请求失败：" << errorNames.valueToKey(code)
                        << reply->errorString();
                });
        connect(reply, &QNetworkReply::finished, &loop,
                [] { qCDebug(lcCatalog).noquote() << "✅ Apple Music API 网络请求完成"; });
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A quit() before exec() has no effect, so waiting for a reply that has already finished
        // would not end by its signal.
        if (!reply->isFinished() && !wait(loop)) {
            if (self) {
                // The parser still exists, so this was an abort and the reply is still there to be
                // stopped and freed.
                reply->abort();
                reply->deleteLater();
                qCDebug(lcCatalog).noquote() << "⏹️ Apple Music API 请求已取消:" << url;
            }
            return false;
        }
        // Catches a body that arrived whole, without a signal having been handled. The reply may
        // have finished by now, in which case it is only marked as refused.
        tooLarge(reply->bytesAvailable());

        // Both cases have logged their reason already. They skip accept but still go on to the
        // pause and the next attempt.
        if (NetworkRequests::timedOut(reply) || refused) {
            reply->deleteLater();
        } else {
            if (reply->error() == QNetworkReply::NoError) {
                const QByteArray body = reply->readAll();
                if (accept(body)) {
                    reply->deleteLater();
                    qCDebug(lcCatalog).noquote() << "✅ API 请求成功 (第" << attempt << "次尝试)";
                    qCDebug(lcCatalog).noquote() << "📦 返回数据大小:" << body.size() << "字节";
                    return true;
                }
            }
            // Reads as 0 when no HTTP answer came at all, as after a failed connection.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            qCDebug(lcCatalog).noquote() << "❌ 第" << attempt << "次请求失败:";
            qCDebug(lcCatalog).noquote() << "   HTTP Status:" << status;
            qCDebug(lcCatalog).noquote() << "   Error:" << reply->errorString();
            // Empty if accept turned the body down, since readAll() above has taken it. So the
            // text logged here is that of a reply that ended in an error.
            const QByteArray rest = reply->readAll();
            if (!rest.isEmpty())
                qCDebug(lcCatalog).noquote()
                    << "   响应内容:" << QString::fromUtf8(rest.left(2048));
            reply->deleteLater();
        }

        // Pauses only between attempts: a limit of 3 would mean at most 2 pauses.
        if (attempt < kMaxAttempts) {
            qCDebug(lcCatalog).noquote() << "⏳ 等待2秒后重试...";
            QEventLoop pause;
            QTimer::singleShot(m_timing.retryPauseMs, &pause, &QEventLoop::quit);
            // The pause goes through wait() as well, so an abort or the parser's deletion ends it
            // early.
            if (!wait(pause))
                return false;
        }
    }
    qCDebug(lcCatalog).noquote() << "❌ API 请求最终失败，已尝试" << kMaxAttempts << "次";
    return false;
}

// Fills in the size placeholders: "a/{w}x{h}.jpg" becomes "a/400x400.jpg". Text without
// placeholders, or with other ones such as "{f}", is returned unchanged.
QString AppleMusicParser::coverFromTemplate(const QString &artworkUrl)
{
    // "400" is as long as "{w}" and "{h}", which cannot overlap and which it cannot make:
    // one pass in place does what replacing each of them in turn does.
    QString cover = artworkUrl;
    QChar *text = nullptr;
    const qsizetype size = artworkUrl.size();
    // The bound keeps token[2] inside the string: in a text ending with "{w", the brace has only
    // one character after it and the loop stops. After a brace that starts no placeholder the
    // search resumes one character on, so "{{w}" becomes "{400".
    for (qsizetype brace = artworkUrl.indexOf(u'{'); brace >= 0 && brace + 2 < size;
         brace = artworkUrl.indexOf(u'{', brace + 1)) {
        const QChar *token = artworkUrl.constData() + brace;
        if ((token[1] != u'w' && token[1] != u'h') || token[2] != u'}')
            continue;
        // data() detaches the copy from artworkUrl. It is called at the first placeholder only, so
        // a text without any is not copied; the search goes on in the untouched original, at the
        // same positions.
        if (!text)
            text = cover.data();
        text[brace] = u'4';
        text[brace + 1] = u'0';
        text[brace + 2] = u'0';
    }
    return cover;
}

// An entry that cannot be used gives a track with an empty title, which the caller must check.
TrackInfo AppleMusicParser::trackFromJson(const QJsonObject &song, const QString &fallbackCover)
{
    DebugLines log;
    return trackFromSong(CatalogAnswer::songFromJson(song), fallbackCover, log);
}

// An element that is not an object is read as an empty one rather than stopping the list.
void AppleMusicParser::appendTracks(const QJsonArray &songs, const QString &fallbackCover,
                                    QList<TrackInfo> &out)
{
    QList<CatalogAnswer::Song> read;
    read.reserve(songs.size());
    for (const QJsonValue &element : songs)
        read.append(CatalogAnswer::songFromJson(element.toObject()));
    appendSongs(read, fallbackCover, out);
}

// Takes the first resource of the answer. There is no enclosing list here to lend a cover, so a
// song without artwork keeps an empty one. A failed request and a song without a title both give
// an empty list.
QList<TrackInfo> AppleMusicParser::parseSong(const QString &id, const QString &region)
{
    const QString address =
        catalogAddress(QStringLiteral("/v1/catalog/%1/songs/%2").arg(region, id));
    qCDebug(lcCatalog).noquote() << "🎵 单曲 API URL:" << address;
    const CatalogAnswer answer = catalogRequest(address);
    if (answer.empty) {
        qCDebug(lcCatalog).noquote() << "❌ 无法获取单曲信息";
        return {};
    }
    if (answer.data.isEmpty()) {
        qCDebug(lcCatalog).noquote() << "❌ API 返回 data 为空";
        return {};
    }
    QList<TrackInfo> tracks;
    DebugLines log;
    const TrackInfo track = trackFromSong(answer.data.first(), QString(), log);
    if (!track.title.isEmpty()) {
        tracks.append(track);
        log.addTrack(u"✅ 解析单曲:", track);
    }
    return tracks;
}

// The album itself is the first resource in data, while its songs come in answer.tracks. Songs
// without a name are left out.
QList<TrackInfo> AppleMusicParser::parseAlbum(const QString &id, const QString &region)
{
    const QString address =
        catalogAddress(QStringLiteral("/v1/catalog/%1/albums/%2").arg(region, id));
    qCDebug(lcCatalog).noquote() << "💿 专辑 API URL:" << address;
    const CatalogAnswer answer = catalogRequest(address);
    if (answer.empty) {
        qCDebug(lcCatalog).noquote() << "❌ 无法获取专辑信息";
        return {};
    }
    if (answer.data.isEmpty()) {
        qCDebug(lcCatalog).noquote() << "❌ API 返回 data 为空";
        return {};
    }
    // Refers into answer, which must live as long as this reference is used.
    const CatalogAnswer::Song &album = answer.data.first();
    const QString albumName = album.name;
    qCDebug(lcCatalog).noquote() << "💿 专辑名称:" << albumName << "🎤 艺术家:" << album.artistName;
    const QString albumCover = artworkCover(album);
    qCDebug(lcCatalog).noquote() << "🎵 专辑中找到" << answer.tracks.size() << "首歌曲";

    QList<TrackInfo> tracks;
    tracks.reserve(answer.tracks.size());
    {
        DebugLines log;
        for (const CatalogAnswer::Song &song : answer.tracks) {
            // Built here rather than by trackFromSong(), because name and cover come from the
            // album: the album name and artwork of the single song are not looked at.
            TrackInfo track;
            track.title = song.name;
            track.artist = song.artistName;
            track.album = albumName;
            track.coverUrl = albumCover;
            fillDurationAndPreview(track, song);
            if (track.title.isEmpty())
                continue;
            log.addTrack(u"✅ 专辑歌曲:", track);
            tracks.append(std::move(track));
        }
    }
    qCDebug(lcCatalog).noquote() << "🎉 专辑解析完成，共" << tracks.size() << "首";
    return tracks;
}

// Reads the playlist and follows its paging links. The playlist's own cover stands in for songs
// without artwork, on the later pages too.
QList<TrackInfo> AppleMusicParser::parsePlaylist(const QString &id, const QString &region)
{
    const QString address =
        catalogAddress(QStringLiteral("/v1/catalog/%1/playlists/%2").arg(region, id));
    qCDebug(lcCatalog).noquote() << "📋 歌单 API URL:" << address;
    const CatalogAnswer answer = catalogRequest(address);
    if (answer.empty) {
        qCDebug(lcCatalog).noquote() << "❌ 无法获取歌单信息";
        return {};
    }
    if (answer.data.isEmpty()) {
        qCDebug(lcCatalog).noquote() << "❌ API 返回 data 为空";
        return {};
    }
    const CatalogAnswer::Song &playlist = answer.data.first();
    qCDebug(lcCatalog).noquote() << "📋 歌单名称:" << playlist.name;
    const QString playlistCover = artworkCover(playlist);

    qCDebug(lcCatalog).noquote() << "🎵 歌单中找到" << answer.tracks.size() << "首歌曲";
    QList<TrackInfo> tracks;
    appendSongs(answer.tracks, playlistCover, tracks);

    // The first answer describes the playlist, so its songs are in tracks and the link in
    // tracksNext. The later pages are plain song lists: there the songs are in data and the link
    // in next.
    QString next = answer.tracksNext;
    int page = 1;
    // The first answer counts as page 1, so a limit of 3 would allow 2 further requests. The limit
    // also ends a chain of links that keeps leading back to itself.
    while (!next.isEmpty() && page < kMaxPlaylistPages) {
        ++page;
        qCDebug(lcCatalog).noquote() << "📄 继续解析歌单分页:" << page << next;
        const CatalogAnswer pageAnswer = catalogRequest(next);
        // A page that fails, or is cancelled by abortRequests(), ends the paging but not the
        // result: the songs gathered so far are returned.
        if (pageAnswer.empty) {
            qCDebug(lcCatalog).noquote() << "⚠️ 歌单分页请求失败，停止";
            break;
        }
        if (pageAnswer.data.isEmpty()) {
            qCDebug(lcCatalog).noquote() << "⚠️ 歌单分页 data 为空，停止";
            break;
        }
        appendSongs(pageAnswer.data, playlistCover, tracks);
        next = pageAnswer.next;
    }
    qCDebug(lcCatalog).noquote() << "🎉 歌单解析完成，共" << tracks.size() << "首";
    return tracks;
}

// Makes two requests. The first one supplies only the name for the log, but if it fails or finds
// no artist, the second is not made and the list is empty.
QList<TrackInfo> AppleMusicParser::parseArtist(const QString &id, const QString &region)
{
    const QString address =
        catalogAddress(QStringLiteral("/v1/catalog/%1/artists/%2").arg(region, id));
    qCDebug(lcCatalog).noquote() << "🎤 艺术家 API URL:" << address;
    const CatalogAnswer answer = catalogRequest(address);
    if (answer.empty) {
        qCDebug(lcCatalog).noquote() << "❌ 无法获取艺术家信息";
        return {};
    }
    if (answer.data.isEmpty()) {
        qCDebug(lcCatalog).noquote() << "❌ API 返回 data 为空";
        return {};
    }
    qCDebug(lcCatalog).noquote() << "🎤 艺术家名称:" << answer.data.first().name;

    const QString topAddress =
        catalogAddress(QStringLiteral("/v1/catalog/%1/artists/%2/view/top-songs").arg(region, id));
    qCDebug(lcCatalog).noquote() << "🎵 艺术家热门歌曲 API URL:" << topAddress;
    // This view answers with a plain list, so the songs are in data, not in tracks.
    const CatalogAnswer top = catalogRequest(topAddress);
    if (top.empty) {
        qCDebug(lcCatalog).noquote() << "❌ 无法获取艺术家热门歌曲";
        return {};
    }
    qCDebug(lcCatalog).noquote() << "🎵 找到" << top.data.size() << "首热门歌曲";
    QList<TrackInfo> tracks;
    tracks.reserve(top.data.size());
    {
        DebugLines log;
        for (const CatalogAnswer::Song &song : top.data) {
            TrackInfo track = trackFromSong(song, QString(), log);
            if (track.title.isEmpty())
                continue;
            log.addTrack(u"✅ 艺术家热门:", track);
            tracks.append(std::move(track));
        }
    }
    qCDebug(lcCatalog).noquote() << "🎉 艺术家热门歌曲解析完成，共" << tracks.size() << "首";
    return tracks;
}

// Knows two forms: "/song/title/123" gives 123 by its path, and "/album/name/111?i=222" gives 222
// by its query. The path is tried first. The [?&] before "i=" keeps a parameter that merely ends
// in i, such as "&li=5", from matching.
QString AppleMusicParser::extractSongId(const QString &entry)
{
    static const QRegularExpression songPath(QStringLiteral("/song/.+/(\\d+)(?:\\?|$)"));
    static const QRegularExpression songQuery(QStringLiteral("[?&]i=(\\d+)"));
    QString id = lastPathIdentifier(entry, songPath);
    if (id.isEmpty())
        id = lastPathIdentifier(entry, songQuery);
    return id;
}

// The kinds are tried in a fixed order and the first whose path part occurs in the entry decides:
// when its identifier cannot be read, the result is an empty list and the other kinds are not
// tried.
QList<TrackInfo> AppleMusicParser::parseUrl(const QString &entry)
{
    static const QRegularExpression regionPattern(
        QStringLiteral("music\\.apple\\.com/([a-z]{2})/"));
    // Like the album and artist patterns, wants a name before the identifier, and a question mark
    // or the end of the text after it. Playlist identifiers may hold letters, dots and hyphens;
    // the other two are digits only.
    static const QRegularExpression playlistPattern(
        QStringLiteral("playlist/.+/([a-zA-Z0-9.-]+)(?:\\?|$)"));
    static const QRegularExpression albumPattern(QStringLiteral("album/.+/(\\d+)(?:\\?|$)"));
    static const QRegularExpression artistPattern(QStringLiteral("artist/.+/(\\d+)(?:\\?|$)"));

    const QRegularExpressionMatch regionMatch = regionPattern.match(entry);
    // A link without a two-letter lower-case region after the host is looked up in the default
    // one.
    const QString region =
        regionMatch.hasMatch() ? regionMatch.captured(1) : QString::fromLatin1(kDefaultRegion);
    // Starts a new batch. Without this, one abortRequests() would make request() refuse everything
    // from then on.
    m_aborted = false;
    qCDebug(lcCatalog).noquote() << "🔍 开始解析 Apple Music URL:" << entry;
    qCDebug(lcCatalog).noquote() << "🌍 地区代码:" << region;

    if (entry.contains(QLatin1String("/playlist/"))) {
        const QString id = lastPathIdentifier(entry, playlistPattern);
        // A name of dots alone would walk up the catalogue path.
        if (id.isEmpty() || id.count(QLatin1Char('.')) == id.size()) {
            qCDebug(lcCatalog).noquote() << "❌ 无法解析 playlist ID";
            return {};
        }
        qCDebug(lcCatalog).noquote() << "📋 Playlist ID:" << id;
        return parsePlaylist(id, region);
    }
    if (entry.contains(QLatin1String("/album/"))) {
        // Looked for before the album's own identifier: a link to one song inside an album carries
        // both, and only that song is wanted.
        const QString songId = extractSongId(entry);
        if (!songId.isEmpty()) {
            qCDebug(lcCatalog).noquote() << "🎵 检测到专辑内单曲 ID:" << songId;
            return parseSong(songId, region);
        }
        const QString id = lastPathIdentifier(entry, albumPattern);
        if (id.isEmpty()) {
            qCDebug(lcCatalog).noquote() << "❌ 无法解析 album ID";
            return {};
        }
        qCDebug(lcCatalog).noquote() << "💿 Album ID:" << id;
        return parseAlbum(id, region);
    }
    if (entry.contains(QLatin1String("/song/"))) {
        const QString songId = extractSongId(entry);
        if (songId.isEmpty()) {
            qCDebug(lcCatalog).noquote() << "❌ 无法解析 song ID";
            return {};
        }
        qCDebug(lcCatalog).noquote() << "🎵 Song ID:" << songId;
        return parseSong(songId, region);
    }
    if (entry.contains(QLatin1String("/artist/"))) {
        const QString id = lastPathIdentifier(entry, artistPattern);
        if (id.isEmpty()) {
            qCDebug(lcCatalog).noquote() << "❌ 无法解析 artist ID";
            return {};
        }
        qCDebug(lcCatalog).noquote() << "🎤 Artist ID:" << id;
        return parseArtist(id, region);
    }
    // Reached when none of the four path parts occurs in the entry; no request has been made.
    qCDebug(lcCatalog).noquote() << "❌ 不支持的 Apple Music URL 格式";
    return {};
}
