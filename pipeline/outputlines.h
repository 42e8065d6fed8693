#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

// Turns the bytes a program writes, in whatever reads they arrive, into whole lines. A line
// ends at "\n", "\r\n" or a lone "\r" (progress bars rewrite their line with "\r"). The
// unfinished tail waits for the next read, undecoded, so neither a line nor a character is
// ever cut in two. `encoding` is the program's: System for a console tool, as
// QString::fromLocal8Bit reads it.
class OutputLines
{
public:
    explicit OutputLines(QStringConverter::Encoding encoding = QStringConverter::System);

    // The lines the bytes complete, without their line ends.
    QStringList feed(const QByteArray &bytes);
    // What is left once the program has ended, as a last line (none when nothing is left);
    // afterwards the object starts afresh.
    QStringList finish();

private:
    QStringDecoder m_decoder;
    QByteArray m_tail;
    // The last line ended with "\r": a "\n" first in the next read belongs to it.
    bool m_afterCarriageReturn = false;
};
