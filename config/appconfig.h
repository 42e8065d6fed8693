#pragma once

#include <QByteArray>
#include <QString>

// The five build settings. A non-empty environment variable of the same name
// (SONORIFT_API_ORIGIN, ...) overrides the value compiled in, so tests and
// deployments can point the program at their own services.
class AppConfig
{
public:
    static QString apiOrigin();
    static QString tokenEndpointUrl();
    static QString updateCheckUrl();
    // Never log or show this value.
    static QByteArray requestSigningKey();
    // Base64 of the Ed25519 key update-check replies must be signed with; empty: unchecked.
    static QString updatePublicKey();
};
