#include "catalog/trackinfo.h"

QString TrackInfo::formatDuration(qint64 milliseconds)
{
    const qint64 totalSeconds = milliseconds / 1000;
    const qint64 minutes = totalSeconds / 60;
    const qint64 seconds = totalSeconds - minutes * 60;
    if (seconds < 0) // the padding of a negative number is QString::arg()'s own
        return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
    // Catalogue pages hold thousands of these: no argument parsing per track.
    char16_t text[24];
    qsizetype length = sizeof text / sizeof *text;
    text[--length] = char16_t(u'0' + seconds % 10);
    text[--length] = char16_t(u'0' + seconds / 10);
    text[--length] = u':';
    // Negative minutes come with 0 seconds only, far from the lowest qint64.
    qint64 rest = minutes < 0 ? -minutes : minutes;
    do {
        text[--length] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (minutes < 0)
        text[--length] = u'-';
    return QString(reinterpret_cast<const QChar *>(text + length),
                   qsizetype(sizeof text / sizeof *text) - length);
}

void TrackInfo::registerMetaType()
{
    qRegisterMetaType<TrackInfo>("TrackInfo");
}
