#include "pipeline/outputlines.h"

OutputLines::OutputLines(QStringConverter::Encoding encoding)
    // Only whole lines are decoded: a broken character in one stays in that line.
    : m_decoder(encoding, QStringConverter::Flag::Stateless)
{
}

QStringList OutputLines::feed(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QStringList lines;
    qsizetype start = 0;
    if (m_afterCarriageReturn && bytes.startsWith('\n'))
        start = 1;
    m_afterCarriageReturn = false;
    // "\r" and "\n" never occur inside a multi-byte character of UTF-8 or of the Windows
    // code pages, so lines are cut as bytes and only whole lines reach the decoder.
    for (qsizetype i = start; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && c != '\r')
            continue;
        m_tail.append(bytes.constData() + start, i - start);
        lines << m_decoder.decode(m_tail);
        m_tail.clear();
        if (c == '\r') {
            if (i + 1 < bytes.size()) {
                if (bytes.at(i + 1) == '\n')
                    ++i;
            } else {
                m_afterCarriageReturn = true;
            }
        }
        start = i + 1;
    }
    m_tail.append(bytes.constData() + start, bytes.size() - start);
    return lines;
}

QStringList OutputLines::finish()
{
    QStringList lines;
    if (!m_tail.isEmpty())
        lines << m_decoder.decode(m_tail);
    m_tail.clear();
    m_afterCarriageReturn = false;
    return lines;
}
