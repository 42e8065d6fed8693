#pragma once

#include "catalog/cataloganswer.h"

#include <QtGlobal>

#include <cstring>

class QByteArray;

// Reads a catalogue answer in one pass over its bytes, checking all of it and decoding only
// the values resolution uses. It takes only what QJsonDocument reads the same way: strict
// JSON with an object at the top, valid UTF-8 without byte order marks, no control
// characters in strings, no escapes in keys, at most kMaxDepth levels; what a fraction or an
// exponent is worth QJsonDocument says itself. Anything else is declined, and the caller
// reads that body with QJsonDocument.
class CatalogJsonReader
{
public:
    static constexpr int kMaxDepth = 64;

    // False when declined; answer is then to be ignored.
    static bool read(const QByteArray &body, CatalogAnswer &answer);

private:
    struct Span
    {
        const char *begin = nullptr;
        const char *end = nullptr;
        bool escaped = false;
        bool ascii = true;
    };

    CatalogJsonReader(const char *begin, const char *end);

    bool root(CatalogAnswer &answer);
    bool data(CatalogAnswer &answer);
    bool songs(QList<CatalogAnswer::Song> &out);
    bool song(CatalogAnswer::Song &out, CatalogAnswer *first);
    bool attributes(CatalogAnswer::Song &out);
    bool relationships(CatalogAnswer &answer);
    bool tracks(CatalogAnswer &answer);
    bool artwork(QString &url);
    bool previews(QString &url);
    bool stringValue(QString &out);
    bool integerValue(qint64 &out);

    template <typename Member> bool object(bool &hasKeys, Member &&member);
    template <typename Element> bool array(Element &&element);
    // After a member or an element: ',' leaves `more` set, `close` ends the container;
    // anything else fails.
    bool next(char close, bool &more);
    bool skipValue();
    bool string(Span &span);
    bool escape();
    bool utf8Sequence();
    bool number(qint64 *value);
    bool literal(const char *word, int length);
    void skipSpace()
    {
        // Answers seldom hold any: one comparison for the usual next byte.
        while (m_p < m_end && static_cast<unsigned char>(*m_p) <= ' ' &&
               (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool at(char c) const { return m_p < m_end && *m_p == c; }

    static QString decode(const Span &span);
    template <qsizetype N> static bool is(const Span &key, const char (&name)[N])
    {
        return key.end - key.begin == N - 1 && std::memcmp(key.begin, name, N - 1) == 0;
    }

    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    int m_checkedNumbers = 0;
};
