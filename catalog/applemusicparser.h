#pragma once

#include "catalog/trackinfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

// The catalogue client: authenticated GETs that wait in nested event loops, and the
// resolution of a classified link into its tracks.
class AppleMusicParser : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        int attemptTimeoutMs = 15000;
        int retryPauseMs = 2000;
    };
    static constexpr int kMaxAttempts = 3;
    static constexpr int kMaxPlaylistPages = 50;
    static constexpr auto kDefaultRegion = "cn";

    explicit AppleMusicParser(QObject *parent = nullptr);

    void setToken(const QString &token);

    // Root object of the answer, or an empty object once every attempt has failed.
    QJsonObject apiRequest(const QString &url);

    QList<TrackInfo> parseUrl(const QString &entry);
    static QString extractSongId(const QString &entry);

    QList<TrackInfo> parseAlbum(const QString &id, const QString &region);
    QList<TrackInfo> parsePlaylist(const QString &id, const QString &region);
    QList<TrackInfo> parseSong(const QString &id, const QString &region);
    QList<TrackInfo> parseArtist(const QString &id, const QString &region);

    static TrackInfo trackFromJson(const QJsonObject &song, const QString &fallbackCover);
    static void appendTracks(const QJsonArray &songs, const QString &fallbackCover,
                             QList<TrackInfo> &out);
    static QString coverFromTemplate(const QString &artworkUrl);

    // Tests shorten the per-attempt time-out and the pause between attempts.
    void setTimingForTesting(const Timing &timing) { timing_ = timing; }
    Timing timing() const { return timing_; }

private:
    QString catalogAddress(const QString &path) const;

    QNetworkAccessManager networkManager;
    QString token;
    Timing timing_;
};
