/*
 * Joins debug lines with newlines into one text, which flush() or the destructor writes as a
 * single message; gathers nothing if debug output was off at construction.
 */
#include "catalog/debuglines.h"

#include "catalog/trackinfo.h"

#include <QDebug>
#include <QLoggingCategory>

DebugLines::DebugLines()
{
    const QLoggingCategory *category = QLoggingCategory::defaultCategory();
    enabled = category && category->isDebugEnabled();
}

DebugLines::~DebugLines()
{
    flush();
}

void DebugLines::add(QStringView line)
{
    if (!enabled)
        return;
    startLine();
    text += line;
}

void DebugLines::addTrack(QStringView label, const TrackInfo &track)
{
    if (!enabled)
        return;
    startLine();
    text += label;
    text += QLatin1Char(' ');
    text += track.title;
    text += QLatin1String(" by ");
    text += track.artist;
}

void DebugLines::flush()
{
    if (lines > 0)
        qDebug().noquote() << text;
    text.clear();
    lines = 0;
}

void DebugLines::startLine()
{
    // Counts lines rather than testing the text, so an empty first line still gets its newline.
    if (lines++ > 0)
        text += QLatin1Char('\n');
}
