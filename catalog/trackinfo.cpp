#include "catalog/trackinfo.h"

QString TrackInfo::formatDuration(qint64 milliseconds)
{
    const qint64 totalSeconds = milliseconds / 1000;
    const qint64 minutes = totalSeconds / 60;
    const qint64 seconds = totalSeconds - minutes * 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

void TrackInfo::registerMetaType()
{
    qRegisterMetaType<TrackInfo>("TrackInfo");
}
