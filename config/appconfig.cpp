/*
 * Serves each setting from its environment variable or, failing that, from the value compiled in;
 * nothing is cached, so every call reads the environment again.
 */
#include "config/appconfig.h"

#include "buildsettings.h"

namespace {

QByteArray setting(const char *environmentName, const char *builtIn)
{
    // An unset variable and an empty one look alike here, so the environment can replace a
    // built-in value but cannot blank it.
    const QByteArray fromEnvironment = qgetenv(environmentName);
    return fromEnvironment.isEmpty() ? QByteArray(builtIn) : fromEnvironment;
}

} // namespace

QString AppConfig::apiOrigin()
{
    return QString::fromUtf8(setting("SONORIFT_API_ORIGIN", SONORIFT_BUILD_API_ORIGIN));
}

QString AppConfig::tokenEndpointUrl()
{
    return QString::fromUtf8(
        setting("SONORIFT_TOKEN_ENDPOINT_URL", SONORIFT_BUILD_TOKEN_ENDPOINT_URL));
}

QString AppConfig::updateCheckUrl()
{
    return QString::fromUtf8(setting("SONORIFT_UPDATE_CHECK_URL", SONORIFT_BUILD_UPDATE_CHECK_URL));
}

QByteArray AppConfig::requestSigningKey()
{
    return setting("SONORIFT_REQUEST_SIGNING_KEY", SONORIFT_BUILD_REQUEST_SIGNING_KEY);
}

QString AppConfig::updatePublicKey()
{
    return QString::fromUtf8(
        setting("SONORIFT_UPDATE_PUBLIC_KEY", SONORIFT_BUILD_UPDATE_PUBLIC_KEY));
}
