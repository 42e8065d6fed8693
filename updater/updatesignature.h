#pragma once

#include <QByteArray>
#include <QString>

// Ed25519 signatures on update replies, so only the maker's service can say which yt-dlp to
// install. Needs nothing beyond Qt Core, so the service can link it as well.
class UpdateSignature
{
public:
    // The bytes the maker's service signs for one update reply.
    static QByteArray message(const QString &version, const QString &downloadUrl,
                              const QString &md5, const QString &sha256);
    // publicKey: 32 raw bytes; signature: 64 raw bytes. False for any malformed input.
    static bool verify(const QByteArray &publicKey, const QByteArray &message,
                       const QByteArray &signature);
    // For tests and tools: seed = 32 raw bytes (RFC 8032 private key); returns 64 bytes.
    // Empty when the seed is not 32 bytes.
    static QByteArray sign(const QByteArray &seed, const QByteArray &message);
    // Empty when the seed is not 32 bytes.
    static QByteArray publicKeyFromSeed(const QByteArray &seed);
    // Standard base64 of the 32-byte key, as the build setting holds it; empty on error.
    static QByteArray decodePublicKey(const QString &base64);
};
