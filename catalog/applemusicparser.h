#pragma once

#include "catalog/cataloganswer.h"
#include "catalog/trackinfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>

class QByteArray;
class QEventLoop;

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
        // An answer announced or received beyond this is aborted and counts as a failed
        // attempt.
        qint64 maxAnswerBytes = 64 * 1024 * 1024;
    };
    static constexpr int kMaxAttempts = 3;
    static constexpr int kMaxPlaylistPages = 50;
    static constexpr auto kDefaultRegion = "cn";

    explicit AppleMusicParser(QObject *parent = nullptr);
    AppleMusicParser(const Timing &timing, QObject *parent);
    ~AppleMusicParser() override;

    void setToken(const QString &token);
    bool hasToken() const { return !m_token.isEmpty(); }

    // Ends the request being waited for, and refuses every further one until the next
    // parseUrl(): the batch that asked is gone.
    void abortRequests();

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

    Timing timing() const { return m_timing; }

private:
    QString catalogAddress(const QString &path) const;
    // The attempts of one request; accept() says whether a body is a usable answer.
    bool request(const QString &url, const std::function<bool(const QByteArray &)> &accept);
    // What resolution reads of the answer, or an empty answer once every attempt has failed.
    CatalogAnswer catalogRequest(const QString &url);
    // Runs the loop; false when the parser was deleted or the requests aborted meanwhile.
    bool wait(QEventLoop &loop);

    QNetworkAccessManager m_networkManager;
    QString m_token;
    const Timing m_timing;
    bool m_aborted = false;
    QList<QEventLoop *> m_waitLoops; // the nested loops apiRequest() is waiting in
};
