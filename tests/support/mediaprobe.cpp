/*
 * Runs ffprobe once, in the constructor, and keeps its JSON report in m_root; the readers only
 * look values up there and start no process themselves. After a failed run m_root is empty and
 * they answer with empty, false or zero values. The two static writers make input files, one
 * through ffmpeg and one byte by byte.
 */
#include "tests/support/mediaprobe.h"

#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

QString findTag(const QJsonObject &tags, const QString &name)
{
    // Object lookup by key respects case, and formats differ in how they spell tag keys (TITLE,
    // title), so the keys are compared one by one.
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return {};
}

} // namespace

MediaProbe::MediaProbe(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                   QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"),
                   path});
    // A timeout, a failed start, a non-zero exit or output that is not a JSON object leaves m_root
    // empty.
    if (ffprobe.waitForFinished(20000) && ffprobe.exitCode() == 0)
        m_root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

QJsonObject MediaProbe::audioStream() const
{
    const QJsonArray streams = m_root.value(QStringLiteral("streams")).toArray();
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() ==
            QStringLiteral("audio"))
            return stream.toObject();
    }
    return {};
}

bool MediaProbe::hasAttachedPicture() const
{
    const QJsonArray streams = m_root.value(QStringLiteral("streams")).toArray();
    for (const QJsonValue &stream : streams) {
        const QJsonObject object = stream.toObject();
        // ffprobe lists cover art as a stream of its own with this flag set to 1; a missing key
        // reads as 0.
        if (object.value(QStringLiteral("disposition"))
                .toObject()
                .value(QStringLiteral("attached_pic"))
                .toInt() == 1)
            return true;
    }
    return false;
}

QString MediaProbe::tag(const QString &name) const
{
    // The container's tag wins. The audio stream is asked only when that is missing or empty, as
    // with Ogg files, whose tags belong to the stream.
    const QString fromFormat = findTag(
        m_root.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject(),
        name);
    if (!fromFormat.isEmpty())
        return fromFormat;
    return findTag(audioStream().value(QStringLiteral("tags")).toObject(), name);
}

double MediaProbe::durationSeconds() const
{
    return m_root.value(QStringLiteral("format"))
        .toObject()
        .value(QStringLiteral("duration"))
        .toString()
        .toDouble();
}

bool MediaProbe::makeTone(const QString &path, double seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                  QStringLiteral("-ac"), QStringLiteral("2"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

bool MediaProbe::writeSilentWav(const QString &path, int seconds)
{
    // 8000 samples of 2 bytes per second: 3 seconds give 48000 data bytes, a RIFF size of 48036
    // and a file of 48044 bytes.
    const quint32 dataBytes = 8000u * 2 * quint32(seconds);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    // Only the 44 header bytes are written; resize() extends the file, and the added part reads as
    // zeros, which is silence.
    return out.status() == QDataStream::Ok && file.resize(44 + qint64(dataBytes));
}
