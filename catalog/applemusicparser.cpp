#include "catalog/applemusicparser.h"

#include "config/appconfig.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

// How far past the size bound an answer may be read before it is refused.
constexpr qint64 kReadAhead = 256 * 1024;

QString lastPathIdentifier(const QString &entry, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(entry);
    return match.hasMatch() ? match.captured(1) : QString();
}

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

QJsonArray dataOf(const QJsonObject &root)
{
    return root.value(QLatin1String("data")).toArray();
}

QJsonObject attributesOf(const QJsonObject &resource)
{
    return resource.value(QLatin1String("attributes")).toObject();
}

QString artworkCover(const QJsonObject &attributes)
{
    if (!attributes.contains(QLatin1String("artwork")))
        return {};
    return AppleMusicParser::coverFromTemplate(attributes.value(QLatin1String("artwork"))
                                                   .toObject()
                                                   .value(QLatin1String("url"))
                                                   .toString());
}

void fillDurationAndPreview(TrackInfo &track, const QJsonObject &attributes)
{
    if (attributes.contains(QLatin1String("durationInMillis")))
        track.duration = TrackInfo::formatDuration(
            attributes.value(QLatin1String("durationInMillis")).toInteger());
    const QJsonArray previews = attributes.value(QLatin1String("previews")).toArray();
    if (!previews.isEmpty())
        track.previewUrl = previews.first().toObject().value(QLatin1String("url")).toString();
}

QJsonObject tracksRelationship(const QJsonObject &resource)
{
    return resource.value(QLatin1String("relationships"))
        .toObject()
        .value(QLatin1String("tracks"))
        .toObject();
}

} // namespace

AppleMusicParser::AppleMusicParser(QObject *parent)
    : QObject(parent)
{
}

AppleMusicParser::~AppleMusicParser()
{
    // Deleted from a handler that ran inside apiRequest(): its loops must not wait on.
    for (QEventLoop *loop : std::as_const(waitLoops))
        loop->quit();
}

void AppleMusicParser::setToken(const QString &newToken)
{
    token = newToken;
}

void AppleMusicParser::abortRequests()
{
    aborted = true;
    for (QEventLoop *loop : std::as_const(waitLoops))
        loop->quit();
}

bool AppleMusicParser::wait(QEventLoop &loop)
{
    // Handlers run while this loop does: one may abort the batch or delete this parser.
    // The reply and every member go with the parser, so nothing may be touched then.
    const QPointer<AppleMusicParser> self(this);
    waitLoops.append(&loop);
    loop.exec();
    if (!self)
        return false;
    waitLoops.removeOne(&loop);
    return !aborted;
}

QString AppleMusicParser::catalogAddress(const QString &path) const
{
    return AppConfig::apiOrigin() + path;
}

QJsonObject AppleMusicParser::apiRequest(const QString &url)
{
    if (aborted) {
        qDebug().noquote() << "⏹️ Apple Music API 请求已取消:" << url;
        return {};
    }
    if (token.isEmpty()) {
        qWarning().noquote() << "❌ Apple Music token 尚未设置，请稍后重试";
        return {};
    }

    const QUrl origin(AppConfig::apiOrigin(), QUrl::TolerantMode);
    QUrl address(url, QUrl::TolerantMode);
    if (address.isRelative()) {
        const QString path = url.startsWith(QLatin1Char('/')) ? url : QLatin1Char('/') + url;
        address = QUrl(AppConfig::apiOrigin() + path, QUrl::TolerantMode);
    }
    // Paging links come from the answers; never hand the token to another host.
    if (!sameOrigin(address, origin)) {
        qWarning().noquote() << "❌ Apple Music API 地址不属于目录服务，已拒绝:" << address.host();
        return {};
    }

    const QMetaEnum errorNames = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    const QPointer<AppleMusicParser> self(this);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        qDebug().noquote() << "🔄 Apple Music API 请求尝试 第" << attempt << "次";
        qDebug().noquote() << "📡 API URL:" << url;

        QNetworkRequest request(address);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setRawHeader("User-Agent", "Mozilla/5.0");
        // Qt would carry the token along to wherever a redirect points.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);

        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false;
        bool refused = false; // too large, or redirected away from the origin
        QNetworkReply *reply = networkManager.get(request);
        connect(reply, &QNetworkReply::redirected, &loop, [&, reply](const QUrl &target) {
            if (sameOrigin(reply->url().resolved(target), origin)) {
                Q_EMIT reply->redirectAllowed();
                return;
            }
            refused = true;
            qWarning().noquote() << "❌ Apple Music API 重定向到目录服务以外，已拒绝:"
                                 << reply->url().resolved(target).host();
            reply->abort();
        });
        const qint64 maxBytes = maxAnswerBytes_;
        // Otherwise Qt takes in the whole answer before a signal here can stop it; with a
        // bounded buffer it stops reading just past the bound.
        reply->setReadBufferSize(maxBytes + kReadAhead);
        // The whole answer may have come in before these signals are seen.
        const auto tooLarge = [&, reply, maxBytes](qint64 bytes) {
            if (bytes <= maxBytes || refused)
                return;
            refused = true;
            qWarning().noquote() << "❌ Apple Music API 响应超过" << maxBytes << "字节，已中止";
            if (reply->isRunning())
                reply->abort();
        };
        connect(reply, &QNetworkReply::metaDataChanged, &loop, [reply, tooLarge] {
            tooLarge(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        // Progress is reported at intervals; every arrival is seen here. Nothing is read
        // before the end, so what is buffered is all that came.
        connect(reply, &QNetworkReply::readyRead, &loop,
                [reply, tooLarge] { tooLarge(reply->bytesAvailable()); });
        connect(reply, &QNetworkReply::downloadProgress, &loop,
                [tooLarge](qint64, qint64 total) { tooLarge(total); });
        connect(reply, &QNetworkReply::errorOccurred, &loop,
                [reply, &errorNames](QNetworkReply::NetworkError code) {
                    qDebug().noquote() << "❌ Apple Music API 网络请求失败："
                                       << errorNames.valueToKey(code) << reply->errorString();
                });
        connect(reply, &QNetworkReply::finished, &loop,
                [] { qDebug().noquote() << "✅ Apple Music API 网络请求完成"; });
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        const QPointer<QNetworkReply> watched(reply); // goes with the parser
        connect(&timer, &QTimer::timeout, &loop, [&] {
            if (!watched) {
                loop.quit();
                return;
            }
            // A modal dialog opened meanwhile runs its own loop, so this one cannot return
            // before the dialog closes, while this timer still fires: a reply that has
            // finished by then is an answer, not a time-out.
            if (watched->isFinished())
                return;
            timedOut = true;
            qDebug().noquote() << "❌ Apple Music API 请求超时:" << url;
            if (reply->isRunning())
                reply->abort();
            loop.quit();
        });
        timer.start(timing_.attemptTimeoutMs);
        if (!reply->isFinished() && !wait(loop)) {
            if (self) {
                reply->abort();
                reply->deleteLater();
                qDebug().noquote() << "⏹️ Apple Music API 请求已取消:" << url;
            }
            return {};
        }
        timer.stop();
        tooLarge(reply->bytesAvailable());

        if (timedOut || refused) {
            reply->deleteLater();
        } else {
            if (reply->error() == QNetworkReply::NoError) {
                const QByteArray body = reply->readAll();
                const QJsonObject root = QJsonDocument::fromJson(body).object();
                if (!root.isEmpty()) {
                    reply->deleteLater();
                    qDebug().noquote() << "✅ API 请求成功 (第" << attempt << "次尝试)";
                    qDebug().noquote() << "📦 返回数据大小:" << body.size() << "字节";
                    return root;
                }
            }
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            qDebug().noquote() << "❌ 第" << attempt << "次请求失败:";
            qDebug().noquote() << "   HTTP Status:" << status;
            qDebug().noquote() << "   Error:" << reply->errorString();
            const QByteArray rest = reply->readAll();
            if (!rest.isEmpty())
                qDebug().noquote() << "   响应内容:" << QString::fromUtf8(rest.left(2048));
            reply->deleteLater();
        }

        if (attempt < kMaxAttempts) {
            qDebug().noquote() << "⏳ 等待2秒后重试...";
            QEventLoop pause;
            QTimer::singleShot(timing_.retryPauseMs, &pause, &QEventLoop::quit);
            if (!wait(pause))
                return {};
        }
    }
    qDebug().noquote() << "❌ API 请求最终失败，已尝试" << kMaxAttempts << "次";
    return {};
}

QString AppleMusicParser::coverFromTemplate(const QString &artworkUrl)
{
    QString cover = artworkUrl;
    cover.replace(QLatin1String("{w}"), QLatin1String("400"));
    cover.replace(QLatin1String("{h}"), QLatin1String("400"));
    return cover;
}

TrackInfo AppleMusicParser::trackFromJson(const QJsonObject &song, const QString &fallbackCover)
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
    if (attributes.contains(QLatin1String("artwork")))
        track.coverUrl = artworkCover(attributes);
    else if (!fallbackCover.isEmpty())
        track.coverUrl = fallbackCover;
    fillDurationAndPreview(track, attributes);
    return track;
}

void AppleMusicParser::appendTracks(const QJsonArray &songs, const QString &fallbackCover,
                                    QList<TrackInfo> &out)
{
    for (const QJsonValue &element : songs) {
        const TrackInfo track = trackFromJson(element.toObject(), fallbackCover);
        if (track.title.isEmpty())
            continue;
        out.append(track);
        qDebug().noquote() << "✅ 歌单歌曲:" << track.title << "by" << track.artist;
    }
}

QList<TrackInfo> AppleMusicParser::parseSong(const QString &id, const QString &region)
{
    const QString address =
        catalogAddress(QStringLiteral("/v1/catalog/%1/songs/%2").arg(region, id));
    qDebug().noquote() << "🎵 单曲 API URL:" << address;
    const QJsonObject root = apiRequest(address);
    if (root.isEmpty()) {
        qDebug().noquote() << "❌ 无法获取单曲信息";
        return {};
    }
    const QJsonArray data = dataOf(root);
    if (data.isEmpty()) {
        qDebug().noquote() << "❌ API 返回 data 为空";
        return {};
    }
    QList<TrackInfo> tracks;
    const TrackInfo track = trackFromJson(data.first().toObject(), QString());
    if (!track.title.isEmpty()) {
        tracks.append(track);
        qDebug().noquote() << "✅ 解析单曲:" << track.title << "by" << track.artist;
    }
    return tracks;
}

QList<TrackInfo> AppleMusicParser::parseAlbum(const QString &id, const QString &region)
{
    const QString address =
        catalogAddress(QStringLiteral("/v1/catalog/%1/albums/%2").arg(region, id));
    qDebug().noquote() << "💿 专辑 API URL:" << address;
    const QJsonObject root = apiRequest(address);
    if (root.isEmpty()) {
        qDebug().noquote() << "❌ 无法获取专辑信息";
        return {};
    }
    const QJsonArray data = dataOf(root);
    if (data.isEmpty()) {
        qDebug().noquote() << "❌ API 返回 data 为空";
        return {};
    }
    const QJsonObject album = data.first().toObject();
    const QJsonObject albumAttributes = attributesOf(album);
    const QString albumName = albumAttributes.value(QLatin1String("name")).toString();
    qDebug().noquote() << "💿 专辑名称:" << albumName << "🎤 艺术家:"
                       << albumAttributes.value(QLatin1String("artistName")).toString();
    const QString albumCover = artworkCover(albumAttributes);

    const QJsonArray songs = tracksRelationship(album).value(QLatin1String("data")).toArray();
    qDebug().noquote() << "🎵 专辑中找到" << songs.size() << "首歌曲";

    QList<TrackInfo> tracks;
    for (const QJsonValue &element : songs) {
        const QJsonObject attributes = attributesOf(element.toObject());
        TrackInfo track;
        track.title = attributes.value(QLatin1String("name")).toString();
        track.artist = attributes.value(QLatin1String("artistName")).toString();
        track.album = albumName;
        track.coverUrl = albumCover;
        fillDurationAndPreview(track, attributes);
        if (track.title.isEmpty())
            continue;
        tracks.append(track);
        qDebug().noquote() << "✅ 专辑歌曲:" << track.title << "by" << track.artist;
    }
    qDebug().noquote() << "🎉 专辑解析完成，共" << tracks.size() << "首";
    return tracks;
}

QList<TrackInfo> AppleMusicParser::parsePlaylist(const QString &id, const QString &region)
{
    const QString address =
        catalogAddress(QStringLiteral("/v1/catalog/%1/playlists/%2").arg(region, id));
    qDebug().noquote() << "📋 歌单 API URL:" << address;
    const QJsonObject root = apiRequest(address);
    if (root.isEmpty()) {
        qDebug().noquote() << "❌ 无法获取歌单信息";
        return {};
    }
    const QJsonArray data = dataOf(root);
    if (data.isEmpty()) {
        qDebug().noquote() << "❌ API 返回 data 为空";
        return {};
    }
    const QJsonObject playlist = data.first().toObject();
    const QJsonObject playlistAttributes = attributesOf(playlist);
    qDebug().noquote() << "📋 歌单名称:"
                       << playlistAttributes.value(QLatin1String("name")).toString();
    const QString playlistCover = artworkCover(playlistAttributes);

    const QJsonObject tracksRel = tracksRelationship(playlist);
    const QJsonArray songs = tracksRel.value(QLatin1String("data")).toArray();
    qDebug().noquote() << "🎵 歌单中找到" << songs.size() << "首歌曲";
    QList<TrackInfo> tracks;
    appendTracks(songs, playlistCover, tracks);

    QString next = tracksRel.value(QLatin1String("next")).toString();
    int page = 1;
    while (!next.isEmpty() && page < kMaxPlaylistPages) {
        ++page;
        qDebug().noquote() << "📄 继续解析歌单分页:" << page << next;
        const QJsonObject pageRoot = apiRequest(next);
        if (pageRoot.isEmpty()) {
            qDebug().noquote() << "⚠️ 歌单分页请求失败，停止";
            break;
        }
        const QJsonArray pageSongs = dataOf(pageRoot);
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

QList<TrackInfo> AppleMusicParser::parseArtist(const QString &id, const QString &region)
{
    const QString address =
        catalogAddress(QStringLiteral("/v1/catalog/%1/artists/%2").arg(region, id));
    qDebug().noquote() << "🎤 艺术家 API URL:" << address;
    const QJsonObject root = apiRequest(address);
    if (root.isEmpty()) {
        qDebug().noquote() << "❌ 无法获取艺术家信息";
        return {};
    }
    const QJsonArray data = dataOf(root);
    if (data.isEmpty()) {
        qDebug().noquote() << "❌ API 返回 data 为空";
        return {};
    }
    qDebug().noquote()
        << "🎤 艺术家名称:"
        << attributesOf(data.first().toObject()).value(QLatin1String("name")).toString();

    const QString topAddress =
        catalogAddress(QStringLiteral("/v1/catalog/%1/artists/%2/view/top-songs").arg(region, id));
    qDebug().noquote() << "🎵 艺术家热门歌曲 API URL:" << topAddress;
    const QJsonObject top = apiRequest(topAddress);
    if (top.isEmpty()) {
        qDebug().noquote() << "❌ 无法获取艺术家热门歌曲";
        return {};
    }
    const QJsonArray songs = dataOf(top);
    qDebug().noquote() << "🎵 找到" << songs.size() << "首热门歌曲";
    QList<TrackInfo> tracks;
    for (const QJsonValue &element : songs) {
        const TrackInfo track = trackFromJson(element.toObject(), QString());
        if (track.title.isEmpty())
            continue;
        tracks.append(track);
        qDebug().noquote() << "✅ 艺术家热门:" << track.title << "by" << track.artist;
    }
    qDebug().noquote() << "🎉 艺术家热门歌曲解析完成，共" << tracks.size() << "首";
    return tracks;
}

QString AppleMusicParser::extractSongId(const QString &entry)
{
    static const QRegularExpression songPath(QStringLiteral("/song/.+/(\\d+)(?:\\?|$)"));
    static const QRegularExpression songQuery(QStringLiteral("[?&]i=(\\d+)"));
    QString id = lastPathIdentifier(entry, songPath);
    if (id.isEmpty())
        id = lastPathIdentifier(entry, songQuery);
    return id;
}

QList<TrackInfo> AppleMusicParser::parseUrl(const QString &entry)
{
    static const QRegularExpression regionPattern(
        QStringLiteral("music\\.apple\\.com/([a-z]{2})/"));
    static const QRegularExpression playlistPattern(
        QStringLiteral("playlist/.+/([a-zA-Z0-9.-]+)(?:\\?|$)"));
    static const QRegularExpression albumPattern(QStringLiteral("album/.+/(\\d+)(?:\\?|$)"));
    static const QRegularExpression artistPattern(QStringLiteral("artist/.+/(\\d+)(?:\\?|$)"));

    const QRegularExpressionMatch regionMatch = regionPattern.match(entry);
    const QString region =
        regionMatch.hasMatch() ? regionMatch.captured(1) : QString::fromLatin1(kDefaultRegion);
    aborted = false;
    qDebug().noquote() << "🔍 开始解析 Apple Music URL:" << entry;
    qDebug().noquote() << "🌍 地区代码:" << region;

    if (entry.contains(QLatin1String("/playlist/"))) {
        const QString id = lastPathIdentifier(entry, playlistPattern);
        // A name of dots alone would walk up the catalogue path.
        if (id.isEmpty() || id.count(QLatin1Char('.')) == id.size()) {
            qDebug().noquote() << "❌ 无法解析 playlist ID";
            return {};
        }
        qDebug().noquote() << "📋 Playlist ID:" << id;
        return parsePlaylist(id, region);
    }
    if (entry.contains(QLatin1String("/album/"))) {
        const QString songId = extractSongId(entry);
        if (!songId.isEmpty()) {
            qDebug().noquote() << "🎵 检测到专辑内单曲 ID:" << songId;
            return parseSong(songId, region);
        }
        const QString id = lastPathIdentifier(entry, albumPattern);
        if (id.isEmpty()) {
            qDebug().noquote() << "❌ 无法解析 album ID";
            return {};
        }
        qDebug().noquote() << "💿 Album ID:" << id;
        return parseAlbum(id, region);
    }
    if (entry.contains(QLatin1String("/song/"))) {
        const QString songId = extractSongId(entry);
        if (songId.isEmpty()) {
            qDebug().noquote() << "❌ 无法解析 song ID";
            return {};
        }
        qDebug().noquote() << "🎵 Song ID:" << songId;
        return parseSong(songId, region);
    }
    if (entry.contains(QLatin1String("/artist/"))) {
        const QString id = lastPathIdentifier(entry, artistPattern);
        if (id.isEmpty()) {
            qDebug().noquote() << "❌ 无法解析 artist ID";
            return {};
        }
        qDebug().noquote() << "🎤 Artist ID:" << id;
        return parseArtist(id, region);
    }
    qDebug().noquote() << "❌ 不支持的 Apple Music URL 格式";
    return {};
}
