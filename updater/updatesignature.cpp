#include "updater/updatesignature.h"

#include <QCryptographicHash>
#include <QStringList>

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

// Ed25519 as in RFC 8032. The field arithmetic follows the compact public-domain TweetNaCl
// layout; points use extended twisted Edwards coordinates. Verification works on public data
// only, so it is not constant-time.

namespace {

// An element of the field mod p = 2^255 - 19: sixteen 16-bit limbs, little-endian, kept in
// int64 so sums and differences need no carry until the next multiplication.
using Fe = std::array<int64_t, 16>;
using Bytes32 = std::array<uint8_t, 32>;

// x = X/Z, y = Y/Z, x*y = T/Z.
struct Point
{
    Fe x, y, z, t;
};

// The group order L = 2^252 + 27742317777372353535851937790883648493, little-endian.
constexpr Bytes32 kOrder = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                            0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                            0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
// (p - 1) / 4, little-endian.
constexpr Bytes32 kPMinus1Over4 = {0xfb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                   0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                   0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x1f};
// The base point's encoding: y = 4/5, x even.
constexpr Bytes32 kBaseEncoded = {0x58, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66,
                                  0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66,
                                  0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66};

Fe feFrom(int64_t value)
{
    Fe r{};
    r[0] = value;
    return r;
}

// Brings every limb back to 16 bits; what overflows the top comes back as 2^256 = 38 (mod p).
// Shifts of negative values are arithmetic in C++20.
void carry(Fe &a)
{
    for (int i = 0; i < 15; ++i) {
        const int64_t c = a[i] >> 16;
        a[i] -= c * 65536;
        a[i + 1] += c;
    }
    const int64_t c = a[15] >> 16;
    a[15] -= c * 65536;
    a[0] += 38 * c;
}

Fe add(const Fe &a, const Fe &b)
{
    Fe r;
    for (int i = 0; i < 16; ++i)
        r[i] = a[i] + b[i];
    return r;
}

Fe sub(const Fe &a, const Fe &b)
{
    Fe r;
    for (int i = 0; i < 16; ++i)
        r[i] = a[i] - b[i];
    return r;
}

// t[j] += f * b[j] for all sixteen j, written out: compilers leave the loop rolled at -O2,
// which costs about a third of the time.
template <std::size_t... J>
void multiplyAdd(int64_t *t, int64_t f, const Fe &b, std::index_sequence<J...>)
{
    ((t[J] += f * b[J]), ...);
}

Fe mul(const Fe &a, const Fe &b)
{
    int64_t t[31] = {};
    for (int i = 0; i < 16; ++i)
        multiplyAdd(t + i, a[i], b, std::make_index_sequence<16>());
    for (int i = 0; i < 15; ++i)
        t[i] += 38 * t[i + 16];
    Fe r;
    std::memcpy(r.data(), t, sizeof(r));
    carry(r);
    carry(r);
    return r;
}

// mul(a, a) with each cross product counted once.
Fe square(const Fe &a)
{
    int64_t t[31] = {};
    for (int i = 0; i < 16; ++i) {
        t[2 * i] += a[i] * a[i];
        const int64_t twice = 2 * a[i];
        for (int j = i + 1; j < 16; ++j)
            t[i + j] += twice * a[j];
    }
    for (int i = 0; i < 15; ++i)
        t[i] += 38 * t[i + 16];
    Fe r;
    std::memcpy(r.data(), t, sizeof(r));
    carry(r);
    carry(r);
    return r;
}

Fe power(const Fe &a, const Bytes32 &exponent)
{
    Fe r = feFrom(1);
    for (int bit = 254; bit >= 0; --bit) {
        r = square(r);
        if ((exponent[bit / 8] >> (bit % 8)) & 1)
            r = mul(r, a);
    }
    return r;
}

Fe squareTimes(Fe a, int times)
{
    for (int i = 0; i < times; ++i)
        a = square(a);
    return a;
}

// The usual addition chain: a^(2^250 - 1), and a^11 on the way, in 249 squarings and 10
// multiplications, where power() needs about 500 operations.
struct Chain
{
    Fe a11;
    Fe a2To250Minus1;
};

Chain chain(const Fe &a)
{
    const Fe a2 = square(a);
    const Fe a9 = mul(squareTimes(a2, 2), a);
    const Fe a11 = mul(a9, a2);
    const Fe e5 = mul(square(a11), a9); // a^(2^5 - 1)
    const Fe e10 = mul(squareTimes(e5, 5), e5);
    const Fe e20 = mul(squareTimes(e10, 10), e10);
    const Fe e40 = mul(squareTimes(e20, 20), e20);
    const Fe e50 = mul(squareTimes(e40, 10), e10);
    const Fe e100 = mul(squareTimes(e50, 50), e50);
    const Fe e200 = mul(squareTimes(e100, 100), e100);
    return {a11, mul(squareTimes(e200, 50), e50)};
}

// a^(p - 2) = a^(2^255 - 21)
Fe invert(const Fe &a)
{
    const Chain c = chain(a);
    return mul(squareTimes(c.a2To250Minus1, 5), c.a11);
}

// a^((p - 5) / 8) = a^(2^252 - 3), for square roots.
Fe powerP58(const Fe &a)
{
    return mul(squareTimes(chain(a).a2To250Minus1, 2), a);
}

// The canonical encoding: the unique representative below p.
Bytes32 pack(const Fe &a)
{
    Fe t = a;
    carry(t);
    carry(t);
    carry(t);
    for (int pass = 0; pass < 2; ++pass) {
        Fe m;
        m[0] = t[0] - 0xffed;
        for (int i = 1; i < 15; ++i) {
            m[i] = t[i] - 0xffff - ((m[i - 1] >> 16) & 1);
            m[i - 1] &= 0xffff;
        }
        m[15] = t[15] - 0x7fff - ((m[14] >> 16) & 1);
        m[14] &= 0xffff;
        const bool borrowed = (m[15] >> 16) & 1;
        if (!borrowed)
            t = m;
    }
    Bytes32 out;
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = uint8_t(t[i] & 0xff);
        out[2 * i + 1] = uint8_t((t[i] >> 8) & 0xff);
    }
    return out;
}

// Ignores the top bit, which carries x's sign in a point encoding.
Fe unpack(const Bytes32 &in)
{
    Fe r;
    for (int i = 0; i < 16; ++i)
        r[i] = int64_t(in[2 * i]) + (int64_t(in[2 * i + 1]) << 8);
    r[15] &= 0x7fff;
    return r;
}

bool equal(const Fe &a, const Fe &b)
{
    return pack(a) == pack(b);
}

bool isNegative(const Fe &a)
{
    return pack(a)[0] & 1;
}

Point identity()
{
    return {feFrom(0), feFrom(1), feFrom(1), feFrom(0)};
}

struct Curve
{
    Fe d;      // -121665 / 121666
    Fe d2;     // 2d
    Fe sqrtM1; // a square root of -1
    Point base;
};

// RFC 8032, 5.1.3: fails for y >= p, for a y with no x on the curve, and for x = 0 with the
// sign bit set.
bool decodePoint(const Bytes32 &in, const Fe &d, const Fe &sqrtM1, Point &out)
{
    const Fe y = unpack(in);
    Bytes32 canonical = pack(y);
    canonical[31] |= in[31] & 0x80;
    if (canonical != in)
        return false;

    const Fe one = feFrom(1);
    const Fe y2 = square(y);
    const Fe u = sub(y2, one);
    const Fe v = add(mul(d, y2), one);
    const Fe v3 = mul(square(v), v);
    const Fe v7 = mul(square(v3), v);
    Fe x = mul(mul(u, v3), powerP58(mul(u, v7)));
    const Fe vx2 = mul(v, square(x));
    if (!equal(vx2, u)) {
        if (!equal(vx2, sub(feFrom(0), u)))
            return false;
        x = mul(x, sqrtM1);
    }
    const bool wantNegative = in[31] >> 7;
    if (wantNegative && equal(x, feFrom(0)))
        return false;
    if (isNegative(x) != wantNegative)
        x = sub(feFrom(0), x);
    out = {x, y, one, mul(x, y)};
    return true;
}

Curve makeCurve()
{
    Curve c;
    c.d = sub(feFrom(0), mul(feFrom(121665), invert(feFrom(121666))));
    c.d2 = add(c.d, c.d);
    // 2 is not a square mod p, so 2^((p-1)/4) squares to -1.
    c.sqrtM1 = power(feFrom(2), kPMinus1Over4);
    decodePoint(kBaseEncoded, c.d, c.sqrtM1, c.base);
    return c;
}

const Curve &curve()
{
    static const Curve c = makeCurve();
    return c;
}

bool decodePoint(const Bytes32 &in, Point &out)
{
    return decodePoint(in, curve().d, curve().sqrtM1, out);
}

// A point prepared for adding: Y + X, Y - X, 2Z and 2dT.
struct Cached
{
    Fe yPlusX, yMinusX, z2, t2d;
};

Cached toCached(const Point &p)
{
    return {add(p.y, p.x), sub(p.y, p.x), add(p.z, p.z), mul(p.t, curve().d2)};
}

// Complete for this curve, so it also doubles and adds the identity.
Point add(const Point &p, const Cached &q)
{
    const Fe a = mul(sub(p.y, p.x), q.yMinusX);
    const Fe b = mul(add(p.y, p.x), q.yPlusX);
    const Fe c = mul(p.t, q.t2d);
    const Fe d = mul(p.z, q.z2);
    const Fe e = sub(b, a);
    const Fe f = sub(d, c);
    const Fe g = add(d, c);
    const Fe h = add(b, a);
    return {mul(e, f), mul(g, h), mul(f, g), mul(e, h)};
}

Point add(const Point &p, const Point &q)
{
    return add(p, toCached(q));
}

// Reads no T; leaves T out (zero) unless an addition comes next.
Point twice(const Point &p, bool withT = true)
{
    const Fe a = square(p.x);
    const Fe b = square(p.y);
    const Fe zz = square(p.z);
    const Fe c = add(zz, zz);
    const Fe d = sub(feFrom(0), a);
    const Fe e = sub(sub(square(add(p.x, p.y)), a), b);
    const Fe g = add(d, b);
    const Fe f = sub(g, c);
    const Fe h = sub(d, b);
    return {mul(e, f), mul(g, h), mul(f, g), withT ? mul(e, h) : Fe{}};
}

Point negate(const Point &p)
{
    return {sub(feFrom(0), p.x), p.y, p.z, sub(feFrom(0), p.t)};
}

Bytes32 encodePoint(const Point &p)
{
    const Fe zInverse = invert(p.z);
    const Fe x = mul(p.x, zInverse);
    const Fe y = mul(p.y, zInverse);
    Bytes32 out = pack(y);
    out[31] ^= uint8_t(isNegative(x) << 7);
    return out;
}

// [8]P is the identity: P lies in the small subgroup the cofactor 8 leaves outside B's.
bool hasSmallOrder(const Point &p)
{
    const Point p8 = twice(twice(twice(p, false), false), false);
    return equal(p8.x, feFrom(0)) && equal(p8.y, p8.z);
}

bool bitOf(const Bytes32 &scalar, int bit)
{
    return (scalar[bit / 8] >> (bit % 8)) & 1;
}

void swapIf(Point &p, Point &q, bool condition)
{
    const int64_t mask = -int64_t(condition);
    Fe *ps[] = {&p.x, &p.y, &p.z, &p.t};
    Fe *qs[] = {&q.x, &q.y, &q.z, &q.t};
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 16; ++i) {
            const int64_t t = mask & ((*ps[k])[i] ^ (*qs[k])[i]);
            (*ps[k])[i] ^= t;
            (*qs[k])[i] ^= t;
        }
    }
}

// [scalar]B with the same steps for every scalar: signing handles the secret.
Point multiplyBase(const Bytes32 &scalar)
{
    Point r = identity();
    Point q = curve().base;
    for (int bit = 255; bit >= 0; --bit) {
        const bool set = bitOf(scalar, bit);
        swapIf(r, q, set);
        q = add(q, r);
        r = twice(r);
        swapIf(r, q, set);
    }
    return r;
}

// [0]P ... [15]P, for adding four bits of a scalar at a time.
using Multiples = std::array<Cached, 16>;

Multiples multiplesOf(const Point &p)
{
    Multiples table;
    const Cached cached = toCached(p);
    Point m = identity();
    for (Cached &entry : table) {
        entry = toCached(m);
        m = add(m, cached);
    }
    return table;
}

const Multiples &baseMultiples()
{
    static const Multiples table = multiplesOf(curve().base);
    return table;
}

int nibbleOf(const Bytes32 &scalar, int index)
{
    return (scalar[index / 2] >> (4 * (index % 2))) & 15;
}

// [s]B + [k]P in one pass over both scalars, four bits at a time (Straus), for verification.
Point multiplyTwo(const Bytes32 &s, const Bytes32 &k, const Point &p)
{
    const Multiples &baseTable = baseMultiples();
    const Multiples pTable = multiplesOf(p);
    Point r = identity();
    for (int index = 63; index >= 0; --index) {
        r = twice(twice(twice(twice(r, false), false), false));
        if (const int digit = nibbleOf(s, index))
            r = add(r, baseTable[digit]);
        if (const int digit = nibbleOf(k, index))
            r = add(r, pTable[digit]);
    }
    return r;
}

// Reduces a little-endian number held as 64 byte-sized digits (which may exceed 255 on
// entry) mod L. Digit 32 and up are folded down with 2^256 = -16 (L - 2^252) (mod L).
Bytes32 reduceModOrder(int64_t x[64])
{
    for (int i = 63; i >= 32; --i) {
        int64_t c = 0;
        int j = i - 32;
        for (; j < i - 12; ++j) {
            x[j] += c - 16 * x[i] * kOrder[j - (i - 32)];
            c = (x[j] + 128) >> 8;
            x[j] -= c * 256;
        }
        x[j] += c;
        x[i] = 0;
    }
    int64_t c = 0;
    for (int j = 0; j < 32; ++j) {
        x[j] += c - (x[31] >> 4) * kOrder[j];
        c = x[j] >> 8;
        x[j] &= 255;
    }
    for (int j = 0; j < 32; ++j)
        x[j] -= c * kOrder[j];
    Bytes32 out;
    for (int i = 0; i < 32; ++i) {
        x[i + 1] += x[i] >> 8;
        out[i] = uint8_t(x[i] & 255);
    }
    return out;
}

Bytes32 reduceModOrder(const QByteArray &digest)
{
    int64_t x[64];
    for (int i = 0; i < 64; ++i)
        x[i] = uint8_t(digest[i]);
    return reduceModOrder(x);
}

// s < L, comparing from the most significant byte.
bool isCanonicalScalar(const Bytes32 &s)
{
    for (int i = 31; i >= 0; --i) {
        if (s[i] != kOrder[i])
            return s[i] < kOrder[i];
    }
    return false;
}

Bytes32 toBytes32(const QByteArray &data, qsizetype offset = 0)
{
    Bytes32 out;
    std::memcpy(out.data(), data.constData() + offset, out.size());
    return out;
}

QByteArrayView view(const Bytes32 &bytes)
{
    return QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray sha512(std::initializer_list<QByteArrayView> parts)
{
    QCryptographicHash hash(QCryptographicHash::Sha512);
    for (const QByteArrayView &part : parts)
        hash.addData(part);
    return hash.result();
}

struct SecretKey
{
    Bytes32 scalar;
    QByteArray prefix;
    Bytes32 publicKey;
};

// RFC 8032, 5.1.5.
SecretKey expandSeed(const QByteArray &seed)
{
    const QByteArray h = sha512({seed});
    SecretKey key;
    key.scalar = toBytes32(h);
    key.scalar[0] &= 248;
    key.scalar[31] &= 127;
    key.scalar[31] |= 64;
    key.prefix = h.mid(32);
    key.publicKey = encodePoint(multiplyBase(key.scalar));
    return key;
}

} // namespace

QByteArray UpdateSignature::message(const QString &version, const QString &downloadUrl,
                                    const QString &md5, const QString &sha256)
{
    return QStringList{QStringLiteral("sonorift-update-v1"), version, downloadUrl, md5.toLower(),
                       sha256.toLower()}
        .join(QLatin1Char('\n'))
        .toUtf8();
}

bool UpdateSignature::verify(const QByteArray &publicKey, const QByteArray &message,
                             const QByteArray &signature)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const Bytes32 r = toBytes32(signature);
    const Bytes32 s = toBytes32(signature, 32);
    if (!isCanonicalScalar(s))
        return false;
    Point a;
    Point pointR;
    if (!decodePoint(toBytes32(publicKey), a) || !decodePoint(r, pointR))
        return false;
    // With a key or R of small order one signature can hold for many messages (the all-zero
    // key and signature for every fourth one); an honest signer never makes either.
    if (hasSmallOrder(a) || hasSmallOrder(pointR))
        return false;
    const Bytes32 k = reduceModOrder(sha512({view(r), publicKey, message}));
    // [S]B = R + [k]A, checked as the encoding of [S]B - [k]A against R's bytes.
    return encodePoint(multiplyTwo(s, k, negate(a))) == r;
}

QByteArray UpdateSignature::sign(const QByteArray &seed, const QByteArray &message)
{
    if (seed.size() != 32)
        return {};
    const SecretKey key = expandSeed(seed);
    const Bytes32 r = reduceModOrder(sha512({key.prefix, message}));
    const Bytes32 encodedR = encodePoint(multiplyBase(r));
    const Bytes32 k = reduceModOrder(sha512({view(encodedR), view(key.publicKey), message}));

    // S = (r + k * a) mod L
    int64_t x[64] = {};
    for (int i = 0; i < 32; ++i)
        x[i] = r[i];
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            x[i + j] += int64_t(k[i]) * key.scalar[j];
    const Bytes32 s = reduceModOrder(x);

    QByteArray signature;
    signature.reserve(64);
    signature.append(view(encodedR));
    signature.append(view(s));
    return signature;
}

QByteArray UpdateSignature::publicKeyFromSeed(const QByteArray &seed)
{
    if (seed.size() != 32)
        return {};
    const Bytes32 key = expandSeed(seed).publicKey;
    return view(key).toByteArray();
}

QByteArray UpdateSignature::decodePublicKey(const QString &base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        base64.trimmed().toLatin1(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return {};
    return decoded.decoded;
}
