#include "tests/support/mediaprobe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

QString findTag(const QJsonObject &tags, const QString &name)
{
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
    if (ffprobe.waitForFinished(20000) && ffprobe.exitCode() == 0)
        root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

QJsonObject MediaProbe::audioStream() const
{
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() ==
            QStringLiteral("audio"))
            return stream.toObject();
    }
    return {};
}

bool MediaProbe::hasAttachedPicture() const
{
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    for (const QJsonValue &stream : streams) {
        const QJsonObject object = stream.toObject();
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
    const QString fromFormat = findTag(
        root.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject(),
        name);
    if (!fromFormat.isEmpty())
        return fromFormat;
    return findTag(audioStream().value(QStringLiteral("tags")).toObject(), name);
}

double MediaProbe::durationSeconds() const
{
    return root.value(QStringLiteral("format"))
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
