#pragma once

#include <QJsonObject>
#include <QString>

// What ffprobe reads back from a media file, for tests that check real conversions.
class MediaProbe
{
public:
    explicit MediaProbe(const QString &path);

    bool isValid() const { return !m_root.isEmpty(); }
    const QJsonObject &json() const { return m_root; } // ffprobe's streams and format
    QJsonObject audioStream() const;
    bool hasAttachedPicture() const;
    // Tags of the container and of the audio stream, keys compared without case.
    QString tag(const QString &name) const;
    double durationSeconds() const;

    // Makes a short stereo tone with real ffmpeg; false when ffmpeg fails.
    static bool makeTone(const QString &path, double seconds = 2.0);
    // A mono 8 kHz PCM header followed by silence; sparse, so hours cost no disk or time.
    static bool writeSilentWav(const QString &path, int seconds);

private:
    QJsonObject m_root;
};
