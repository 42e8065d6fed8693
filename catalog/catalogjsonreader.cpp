#include "catalog/catalogjsonreader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtAlgorithms>
#include <QtEndian>

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>

namespace {

// Fractions, exponents and long integers are rare in catalogue answers; each is handed to
// QJsonDocument, so a body full of them is left to it entirely.
constexpr int kMaxCheckedNumbers = 64;

// Bytes a string may hold as they are: no quote, backslash, control character or UTF-8 lead.
constexpr std::array<bool, 256> plainBytes()
{
    // Starts all false, so control characters and every byte from 0x80 up stay special. 0x7f is
    // plain, since JSON allows it unescaped.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}
// Built at compile time and used for the bytes left over after the wide steps below.
constexpr std::array<bool, 256> kPlain = plainBytes();

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value 0 to 15 of a hexadecimal digit in either case, or -1 for another character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Eight bytes at once, the first in the lowest byte: the lowest set bit marks the first byte
// that is not plain (bits above it may be set by borrows).
quint64 specialBytes(quint64 word)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHighs = 0x8080808080808080ULL;
    const quint64 quote = word ^ (kOnes * '"');
    const quint64 backslash = word ^ (kOnes * '\\');
    const quint64 control = (word - kOnes * 0x20) & ~word;
    const quint64 quoteFound = (quote - kOnes) & ~quote;
    const quint64 backslashFound = (backslash - kOnes) & ~backslash;
    return (word | control | quoteFound | backslashFound) & kHighs;
}

// The first byte from p on that a string may not hold as it is, or end.
const char *nextSpecialByte(const char *p, const char *end)
{
#if defined(__SSE2__)
    // Sixteen bytes per step while that many remain, so a load never reaches past end. Bit i of
    // the mask stands for byte i, which makes the count of trailing zeros the offset of the first
    // special byte.
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // Signed: bytes from 0x80 up count as below 0x20 too.
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
        if (const int mask = _mm_movemask_epi8(special))
            return p + qCountTrailingZeroBits(uint(mask));
        p += 16;
    }
#endif
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Needs little-endian order, where the first byte in memory is the lowest in the word. A quote
    // in the third byte sets bit 23 as the lowest bit, and 23 / 8 gives offset 2.
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        if (const quint64 special = specialBytes(word))
            return p + qCountTrailingZeroBits(special) / 8;
        p += 8;
    }
#endif
    // Takes the tail too short for a wide step, or the whole string where neither wide loop is
    // compiled in.
    while (p < end && kPlain[static_cast<uchar>(*p)])
        ++p;
    return p;
}

} // namespace

CatalogJsonReader::CatalogJsonReader(const char *begin, const char *end)
    : m_p(begin)
    , m_end(end)
{
}

bool CatalogJsonReader::read(const QByteArray &body, CatalogAnswer &answer)
{
    // Reset first, because root() writes only the keys it meets and a reused answer would keep old
    // values.
    answer = CatalogAnswer();
    CatalogJsonReader reader(body.constData(), body.constData() + body.size());
    return reader.root(answer);
}

bool CatalogJsonReader::root(CatalogAnswer &answer)
{
    skipSpace();
    if (!at('{')) // arrays, scalars and a byte order mark go to QJsonDocument
        return false;
    bool hasKeys = false;
    const bool ok = object(hasKeys, [this, &answer](const Span &key) {
        if (is(key, "data"))
            return data(answer);
        if (is(key, "next"))
            return stringValue(answer.next);
        return skipValue();
    });
    if (!ok)
        return false;
    skipSpace();
    if (m_p != m_end)
        return false;
    answer.empty = !hasKeys;
    return true;
}

// A key given twice counts with its last value, so each one starts afresh.
bool CatalogJsonReader::data(CatalogAnswer &answer)
{
    answer.data.clear();
    answer.tracks.clear();
    answer.tracksNext.clear();
    if (!at('['))
        return skipValue();
    // Only element 0 gets the answer passed along, so embedded tracks are taken from the first
    // resource alone, as in CatalogAnswer::fromJson().
    return array([this, &answer](int index) {
        answer.data.append(CatalogAnswer::Song());
        return song(answer.data.last(), index == 0 ? &answer : nullptr);
    });
}

bool CatalogJsonReader::songs(QList<CatalogAnswer::Song> &out)
{
    out.clear();
    if (!at('['))
        return skipValue();
    // The entry is appended before its value is read, so an element that is not an object still
    // takes up a place as an empty song. Passing nullptr keeps relationships inside a track
    // unread.
    return array([this, &out](int) {
        out.append(CatalogAnswer::Song());
        return song(out.last(), nullptr);
    });
}

bool CatalogJsonReader::song(CatalogAnswer::Song &out, CatalogAnswer *first)
{
    // A non-object is stepped over and out keeps its defaults.
    if (!at('{'))
        return skipValue();
    bool hasKeys = false;
    return object(hasKeys, [this, &out, first](const Span &key) {
        if (is(key, "attributes"))
            return attributes(out);
        if (first && is(key, "relationships"))
            return relationships(*first);
        return skipValue();
    });
}

bool CatalogJsonReader::attributes(CatalogAnswer::Song &out)
{
    // A repeated "attributes" replaces the earlier one entirely, so fields it does not mention go
    // back to their defaults.
    out = CatalogAnswer::Song();
    out.hasAttributes = true;
    if (!at('{'))
        return skipValue();
    // object() writes attributesUsable directly: {} leaves it false, and one key of any name makes
    // it true.
    return object(out.attributesUsable, [this, &out](const Span &key) {
        // Switching on the key length first means each key is compared with at most one name. A
        // new field has to go under the length of its name in bytes, or it will never match.
        switch (key.end - key.begin) {
        case 4:
            if (is(key, "name"))
                return stringValue(out.name);
            break;
        case 7:
            if (is(key, "artwork")) {
                out.hasArtwork = true;
                return artwork(out.artworkUrl);
            }
            break;
        case 8:
            if (is(key, "previews"))
                return previews(out.previewUrl);
            break;
        case 9:
            if (is(key, "albumName"))
                return stringValue(out.albumName);
            break;
        case 10:
            if (is(key, "artistName"))
                return stringValue(out.artistName);
            break;
        case 16:
            if (is(key, "durationInMillis")) {
                out.hasDuration = true;
                return integerValue(out.durationMs);
            }
            break;
        }
        return skipValue();
    });
}

bool CatalogJsonReader::relationships(CatalogAnswer &answer)
{
    // Cleared here as well as in tracks(), since a repeated "relationships" may come without any
    // "tracks" key.
    answer.tracks.clear();
    answer.tracksNext.clear();
    if (!at('{'))
        return skipValue();
    bool hasKeys = false;
    return object(hasKeys, [this, &answer](const Span &key) {
        return is(key, "tracks") ? tracks(answer) : skipValue();
    });
}

bool CatalogJsonReader::tracks(CatalogAnswer &answer)
{
    answer.tracks.clear();
    answer.tracksNext.clear();
    if (!at('{'))
        return skipValue();
    bool hasKeys = false;
    return object(hasKeys, [this, &answer](const Span &key) {
        if (is(key, "data"))
            return songs(answer.tracks);
        if (is(key, "next"))
            return stringValue(answer.tracksNext);
        return skipValue();
    });
}

bool CatalogJsonReader::artwork(QString &url)
{
    url.clear();
    if (!at('{'))
        return skipValue();
    // object() demands this flag, but nothing here depends on it.
    bool hasKeys = false;
    return object(hasKeys, [this, &url](const Span &key) {
        return is(key, "url") ? stringValue(url) : skipValue();
    });
}

bool CatalogJsonReader::previews(QString &url)
{
    url.clear();
    if (!at('['))
        return skipValue();
    return array([this, &url](int index) {
        // Later elements still have to be walked, both to check them and to bring p to the closing
        // bracket.
        if (index > 0 || !at('{'))
            return skipValue();
        bool hasKeys = false;
        return object(hasKeys, [this, &url](const Span &key) {
            return is(key, "url") ? stringValue(url) : skipValue();
        });
    });
}

bool CatalogJsonReader::stringValue(QString &out)
{
    // Cleared before the type is looked at, so a null or a number given for a repeated key erases
    // the earlier string.
    out.clear();
    if (!at('"'))
        return skipValue();
    Span span;
    if (!string(span))
        return false;
    out = decode(span);
    return true;
}

bool CatalogJsonReader::integerValue(qint64 &out)
{
    out = 0;
    if (m_p < m_end && (*m_p == '-' || isDigit(*m_p)))
        return number(&out);
    return skipValue();
}

template <typename Member> bool CatalogJsonReader::object(bool &hasKeys, Member &&member)
{
    if (++m_depth > kMaxDepth)
        return false;
    ++m_p; // '{'
    skipSpace();
    hasKeys = !at('}');
    if (!hasKeys) {
        ++m_p;
        --m_depth;
        return true;
    }
    for (;;) {
        Span key;
        // Keys are compared as bytes, so an escaped one is left to QJsonDocument.
        if (!at('"') || !string(key) || key.escaped)
            return false;
        skipSpace();
        if (!at(':'))
            return false;
        ++m_p;
        skipSpace();
        bool more = false;
        if (!member(key) || !next('}', more))
            return false;
        if (!more)
            return true;
    }
}

template <typename Element> bool CatalogJsonReader::array(Element &&element)
{
    if (++m_depth > kMaxDepth)
        return false;
    ++m_p; // '['
    skipSpace();
    if (at(']')) {
        ++m_p;
        --m_depth;
        return true;
    }
    for (int index = 0;; ++index) {
        bool more = false;
        if (!element(index) || !next(']', more))
            return false;
        if (!more)
            return true;
    }
}

bool CatalogJsonReader::next(char close, bool &more)
{
    skipSpace();
    more = at(',');
    if (!more && !at(close))
        return false;
    ++m_p;
    if (more)
        skipSpace();
    else
        --m_depth;
    return true;
}

bool CatalogJsonReader::skipValue()
{
    if (m_p >= m_end)
        return false;
    switch (*m_p) {
    case '{': {
        bool hasKeys = false;
        return object(hasKeys, [this](const Span &) { return skipValue(); });
    }
    case '[':
        return array([this](int) { return skipValue(); });
    case '"': {
        Span span;
        return string(span);
    }
    case 't':
        return literal("true", 4);
    case 'f':
        return literal("false", 5);
    case 'n':
        return literal("null", 4);
    default:
        return number(nullptr);
    }
}

bool CatalogJsonReader::string(Span &span)
{
    ++m_p; // '"'
    span.begin = m_p;
    span.escaped = false;
    span.ascii = true;
    for (;;) {
        m_p = nextSpecialByte(m_p, m_end);
        if (m_p >= m_end)
            return false;
        const uchar c = static_cast<uchar>(*m_p);
        if (c == '"') {
            span.end = m_p++;
            return true;
        }
        if (c == '\\') {
            span.escaped = true;
            if (!escape())
                return false;
        } else if (c < 0x80) {
            return false; // a control character
        } else {
            span.ascii = false;
            if (!utf8Sequence())
                return false;
        }
    }
}

bool CatalogJsonReader::escape()
{
    ++m_p; // '\\'
    if (m_p >= m_end)
        return false;
    switch (*m_p) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        ++m_p;
        return true;
    case 'u': {
        if (m_end - m_p < 5)
            return false;
        int unit = 0;
        for (int i = 1; i <= 4; ++i) {
            const int digit = hexValue(m_p[i]);
            if (digit < 0)
                return false;
            unit = unit * 16 + digit;
        }
        if (unit == 0xfeff) // a byte order mark; QJsonDocument has rules of its own for them
            return false;
        m_p += 5;
        return true;
    }
    default:
        return false;
    }
}

bool CatalogJsonReader::utf8Sequence()
{
    const auto *u = reinterpret_cast<const uchar *>(m_p);
    const qsizetype left = m_end - m_p;
    const auto continuation = [u, left](int i) { return i < left && (u[i] & 0xc0) == 0x80; };
    const uchar lead = u[0];
    if (lead >= 0xc2 && lead <= 0xdf) {
        if (!continuation(1))
            return false;
        m_p += 2;
        return true;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        if (!continuation(1) || !continuation(2))
            return false;
        if ((lead == 0xe0 && u[1] < 0xa0) || (lead == 0xed && u[1] > 0x9f))
            return false; // overlong, or a surrogate
        if (lead == 0xef && u[1] == 0xbb && u[2] == 0xbf)
            return false; // a byte order mark
        m_p += 3;
        return true;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return false;
        if ((lead == 0xf0 && u[1] < 0x90) || (lead == 0xf4 && u[1] > 0x8f))
            return false; // overlong, or past U+10FFFF
        m_p += 4;
        return true;
    }
    return false;
}

bool CatalogJsonReader::number(qint64 *value)
{
    const char *start = m_p;
    const bool negative = at('-');
    if (negative)
        ++m_p;
    if (at('0')) {
        ++m_p;
    } else if (m_p < m_end && *m_p >= '1' && *m_p <= '9') {
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    } else {
        return false;
    }
    bool plainInteger = true;
    if (at('.')) {
        plainInteger = false;
        ++m_p;
        if (!(m_p < m_end && isDigit(*m_p)))
            return false;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (at('e') || at('E')) {
        plainInteger = false;
        ++m_p;
        if (at('+') || at('-'))
            ++m_p;
        if (!(m_p < m_end && isDigit(*m_p)))
            return false;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    const char *digits = start + (negative ? 1 : 0);
    if (plainInteger && m_p - digits <= 18) { // fits in a qint64 whatever the digits
        if (value) {
            qint64 n = 0;
            for (const char *d = digits; d < m_p; ++d)
                n = n * 10 + (*d - '0');
            *value = negative ? -n : n;
        }
        return true;
    }
    // Which of these QJsonDocument accepts, and as what, is its own rule: ask it.
    if (++m_checkedNumbers > kMaxCheckedNumbers)
        return false;
    QByteArray token;
    token.reserve(m_p - start + 2);
    token.append('[').append(start, m_p - start).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(token, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    if (value)
        *value = document.array().first().toInteger();
    return true;
}

bool CatalogJsonReader::literal(const char *word, int length)
{
    if (m_end - m_p < length || std::memcmp(m_p, word, length) != 0)
        return false;
    m_p += length;
    return true;
}

// Relies on string() having checked the span: escapes are complete and their digits valid, so
// nothing is tested again here.
QString CatalogJsonReader::decode(const Span &span)
{
    if (!span.escaped) {
        // ASCII reads the same as Latin-1, and converts faster.
        return span.ascii ? QString::fromLatin1(span.begin, span.end - span.begin)
                          : QString::fromUtf8(span.begin, span.end - span.begin);
    }
    QString out;
    // The byte count is enough, since no escape or UTF-8 sequence yields more UTF-16 units than it
    // has bytes.
    out.reserve(span.end - span.begin);
    const char *s = span.begin;
    while (s < span.end) {
        // Cutting at backslashes cannot split a character, because every byte of a multi-byte
        // UTF-8 sequence is 0x80 or above.
        const auto *slash = static_cast<const char *>(std::memchr(s, '\\', span.end - s));
        const char *runEnd = slash ? slash : span.end;
        if (runEnd > s)
            out += QString::fromUtf8(s, runEnd - s);
        if (!slash)
            break;
        s = slash + 1;
        switch (*s) {
        case 'b':
            out += QChar(0x08);
            break;
        case 'f':
            out += QChar(0x0c);
            break;
        case 'n':
            out += QChar(0x0a);
            break;
        case 'r':
            out += QChar(0x0d);
            break;
        case 't':
            out += QChar(0x09);
            break;
        case 'u': {
            char16_t unit = 0;
            for (int i = 1; i <= 4; ++i)
                unit = char16_t(unit * 16 + hexValue(s[i]));
            out += QChar(unit); // a lone surrogate stays, as QJsonDocument keeps it
            s += 4;
            break;
        }
        default: // '"', '\\', '/'
            out += QLatin1Char(*s);
            break;
        }
        // Steps over the escape letter, or over the last of the four digits after a u.
        ++s;
    }
    return out;
}
