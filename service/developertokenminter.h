#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <memory>

// Mints catalogue developer tokens: JWTs signed ES256 with the maker's MusicKit private
// key (PKCS#8 PEM, P-256). Header {"alg":"ES256","kid":<key id>,"typ":"JWT"}; claims
// {"iss":<team id>,"iat":<now>,"exp":<now + lifetime>}. The signature is the raw 64-byte
// R||S form of JWS, base64url without padding. A minted token is kept and handed out
// again until less than half its lifetime is left, so every client gets at least half.
// Safe to call from several threads.
class DeveloperTokenMinter
{
public:
    static constexpr qint64 kMaxLifetimeSeconds = 15777000;

    DeveloperTokenMinter();
    ~DeveloperTokenMinter();

    // False with `error` set when the file cannot be read or is not a P-256 private key,
    // or when an id is empty or the lifetime is not within 1 .. kMaxLifetimeSeconds.
    bool configure(const QString &privateKeyFile, const QString &keyId, const QString &teamId,
                   qint64 lifetimeSeconds, QString *error);

    // The current token (minting one when none is kept or half its lifetime is gone);
    // empty with `error` set on failure.
    QByteArray token(qint64 nowSeconds, QString *error = nullptr);

    // Mints a fresh token for the given time, ignoring the kept one.
    QByteArray mint(qint64 nowSeconds, QString *error = nullptr) const;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
    QString m_keyId;
    QString m_teamId;
    qint64 m_lifetime = 0;

    QMutex m_mutex;
    QByteArray m_kept;
    qint64 m_keptIssuedAt = 0;
};
