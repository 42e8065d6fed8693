#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Signs update-check replies with the maker's own Ed25519 key, so that the application
// installs only what this service offered. The signed message is, as UTF-8:
//   "sonorift-update-v1\n" version "\n" download_url "\n" md5 "\n" sha256
// with both checksums in lower-case hex and the address exactly as the reply carries it.
// Signing may run on several threads at once.
class ReplySigner
{
public:
    ReplySigner();
    ~ReplySigner();
    ReplySigner(const ReplySigner &) = delete;
    ReplySigner &operator=(const ReplySigner &) = delete;

    // Reads an unencrypted PEM Ed25519 private key. False with `error` naming the file and
    // what is wrong with it, never the key.
    bool load(const QString &privateKeyFile, QString *error);
    bool isConfigured() const { return m_key != nullptr; }

    // The 64-byte signature of `message`; empty without a key or when signing fails.
    QByteArray sign(const QByteArray &message) const;
    // The 32-byte raw public key, as the application's build setting holds it (base64);
    // empty without a key.
    QByteArray publicKey() const;

    static QByteArray updateMessage(const QString &version, const QString &downloadUrl,
                                    const QString &md5, const QString &sha256);

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};
