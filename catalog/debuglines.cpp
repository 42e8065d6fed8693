#include "catalog/debuglines.h"

#include "catalog/trackinfo.h"

#include <QDebug>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCatalog, "sonorift.catalog")
} // namespace

DebugLines::DebugLines()
{
    const QLoggingCategory *category = QLoggingCategory::defaultCategory();
    m_enabled = category && category->isDebugEnabled();
}

DebugLines::~DebugLines()
{
    flush();
}

void DebugLines::add(QStringView line)
{
    if (!m_enabled)
        return;
    startLine();
    m_text += line;
}

void DebugLines::addTrack(QStringView label, const TrackInfo &track)
{
    if (!m_enabled)
        return;
    startLine();
    m_text += label;
    m_text += QLatin1Char(' ');
    m_text += track.title;
    m_text += QLatin1String(" by ");
    m_text += track.artist;
}

void DebugLines::flush()
{
    if (m_lines > 0)
        qCDebug(lcCatalog).noquote() << m_text;
    m_text.clear();
    m_lines = 0;
}

void DebugLines::startLine()
{
    if (m_lines++ > 0)
        m_text += QLatin1Char('\n');
}
