#pragma once

#include <QString>
#include <QStringView>

struct TrackInfo;

// Debug lines gathered and written as one message when it goes: the log shows the same
// lines, but a page of tracks costs one write instead of one per track. Nothing is gathered
// while debug output is off.
class DebugLines
{
public:
    DebugLines();
    ~DebugLines();
    DebugLines(const DebugLines &) = delete;
    DebugLines &operator=(const DebugLines &) = delete;

    void add(QStringView line);
    // As qDebug() writes a label, the title, "by" and the artist: one space between them.
    void addTrack(QStringView label, const TrackInfo &track);
    void flush();

private:
    void startLine();

    bool m_enabled = false;
    int m_lines = 0;
    QString m_text;
};
