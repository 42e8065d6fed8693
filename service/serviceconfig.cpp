/*
 * Builds the service's settings from defaults, a file and the environment, in that order, so a
 * later source overrides an earlier one. A table maps each setting name to a function that parses
 * the text and stores it in a local result; the file loop and the environment loop both reach it
 * through apply(). The signing key is then resolved, settings that depend on each other are
 * checked, and the caller's object is written only when all of that succeeded.
 */
#include "service/serviceconfig.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <functional>
#include <type_traits>

namespace {

// Both bounds are allowed values. On failure *value is left as it was.
bool readInt(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < low || number > high)
        return false;
    *value = number;
    return true;
}

// Letter case does not matter; a word outside these six, the empty text included, is refused.
bool readBool(const QString &text, bool *value)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("yes") ||
        lower == QLatin1String("1"))
        *value = true;
    else if (lower == QLatin1String("false") || lower == QLatin1String("no") ||
             lower == QLatin1String("0"))
        *value = false;
    else
        return false;
    return true;
}

} // namespace

bool ServiceConfig::load(const QString &file, const QProcessEnvironment &environment,
                         ServiceConfig *config, QString *error)
{
    ServiceConfig result;
    // Kept outside the result because only the content of that file, read below, is part of the
    // configuration.
    QString signingKeyFile;

    using Setter = std::function<bool(const QString &)>;
    // The setters hold pointers to locals of this call, so they must not outlive it.
    const auto text = [](QString *field) {
        return Setter([field](const QString &value) {
            *field = value;
            return true;
        });
    };
    // The range must fit the field's type, since the parsed 64-bit number is then narrowed by a
    // cast; the largest upper bound in the table, 1073741824, still fits a 32-bit int.
    const auto number = [](auto *field, qint64 low, qint64 high) {
        return Setter([field, low, high](const QString &value) {
            qint64 parsed = 0;
            if (!readInt(value, low, high, &parsed))
                return false;
            *field = static_cast<std::remove_pointer_t<decltype(field)>>(parsed);
            return true;
        });
    };
    // A new setting needs just one entry here: its key is the name in the file and, in upper case,
    // the end of its environment variable.
    const QHash<QString, Setter> setters = {
        {QStringLiteral("listen_address"), text(&result.listenAddress)},
        {QStringLiteral("port"), number(&result.port, 0, 65535)},
        {QStringLiteral("public_url"), text(&result.publicUrl)},
        {QStringLiteral("signing_key_file"), text(&signingKeyFile)},
        {QStringLiteral("signature_window"), number(&result.signatureWindowSeconds, 1, 86400)},
        {QStringLiteral("update_signing_key_file"), text(&result.updateSigningKeyFile)},
        {QStringLiteral("musickit_key_file"), text(&result.musicKitKeyFile)},
        {QStringLiteral("musickit_key_id"), text(&result.musicKitKeyId)},
        {QStringLiteral("musickit_team_id"), text(&result.musicKitTeamId)},
        {QStringLiteral("token_lifetime"), number(&result.tokenLifetimeSeconds, 1, 15777000)},
        {QStringLiteral("package_dir"), text(&result.packageDir)},
        {QStringLiteral("rescan_interval"), number(&result.rescanIntervalSeconds, 1, 86400)},
        {QStringLiteral("probe_timeout"), number(&result.probeTimeoutSeconds, 1, 600)},
        {QStringLiteral("rate_limit_per_minute"), number(&result.rateLimitPerMinute, 1, 1000000)},
        {QStringLiteral("rate_limit_burst"), number(&result.rateLimitBurst, 1, 1000000)},
        {QStringLiteral("rate_limit_max_clients"),
         number(&result.rateLimitMaxClients, 1, 10000000)},
        {QStringLiteral("trust_forwarded_for"), Setter([&result](const QString &value) {
             return readBool(value, &result.trustForwardedFor);
         })},
        {QStringLiteral("threads"), number(&result.threads, 1, 256)},
        {QStringLiteral("connection_timeout"), number(&result.connectionTimeoutSeconds, 1, 3600)},
        {QStringLiteral("max_connections"), number(&result.maxConnections, 1, 100000)},
        {QStringLiteral("max_connections_per_address"),
         number(&result.maxConnectionsPerAddress, 1, 100000)},
        {QStringLiteral("max_request_bytes"), number(&result.maxRequestBytes, 1024, 1048576)},
        {QStringLiteral("request_timeout"), number(&result.requestTimeoutSeconds, 1, 3600)},
        {QStringLiteral("reserved_connections"), number(&result.reservedConnections, 0, 100000)},
        {QStringLiteral("log_queue_bytes"), number(&result.logQueueBytes, 4096, 1073741824)},
        {QStringLiteral("tls_cert_file"), text(&result.tlsCertFile)},
        {QStringLiteral("tls_key_file"), text(&result.tlsKeyFile)},
    };

    // The caller passes file and line, or the variable's name, as where, so the message points at
    // the source of the bad setting.
    const auto apply = [&](const QString &name, const QString &value, const QString &where) {
        const auto setter = setters.constFind(name);
        if (setter == setters.cend()) {
            *error = QStringLiteral("%1: unknown setting \"%2\"").arg(where, name);
            return false;
        }
        if (!(*setter)(value)) {
            *error = QStringLiteral("%1: bad value for \"%2\"").arg(where, name);
            return false;
        }
        return true;
    };

    if (!file.isEmpty()) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *error = QStringLiteral("cannot read %1: %2").arg(file, in.errorString());
            return false;
        }
        int lineNumber = 0;
        while (!in.atEnd()) {
            // Blank and comment lines count too, so the number matches what an editor shows.
            ++lineNumber;
            QString line = QString::fromUtf8(in.readLine());
            // The cut is made wherever '#' stands, so a value cannot contain one.
            const int hash = line.indexOf(QLatin1Char('#'));
            if (hash >= 0)
                line.truncate(hash);
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            // The first '=' splits the line, so "package_dir = /a=b" gives the value "/a=b"; an
            // index of 0 means the name is missing.
            const int equals = line.indexOf(QLatin1Char('='));
            const QString where = QStringLiteral("%1:%2").arg(file).arg(lineNumber);
            if (equals <= 0) {
                *error = where + QStringLiteral(": expected name = value");
                return false;
            }
            if (!apply(line.left(equals).trimmed(), line.mid(equals + 1).trimmed(), where))
                return false;
        }
    }

    for (auto it = setters.cbegin(); it != setters.cend(); ++it) {
        const QString variable = QStringLiteral("SONORIFT_SERVICE_") + it.key().toUpper();
        // A variable that is set but empty still counts: it clears a text setting and is a bad
        // value for a number.
        if (environment.contains(variable) &&
            !apply(it.key(), environment.value(variable).trimmed(), variable))
            return false;
    }

    const QString keyFromEnvironment =
        environment.value(QStringLiteral("SONORIFT_REQUEST_SIGNING_KEY"));
    // The variable wins, and signing_key_file is then not even opened.
    if (!keyFromEnvironment.isEmpty()) {
        result.signingKey = keyFromEnvironment.toUtf8();
    } else if (!signingKeyFile.isEmpty()) {
        QFile keyFile(signingKeyFile);
        if (!keyFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the signing key file %1").arg(signingKeyFile);
            return false;
        }
        // One line; a trailing newline from an editor is not part of the key.
        result.signingKey = keyFile.readAll();
        // Only line ends go: "abc\r\n" becomes "abc", but a trailing space stays in the key.
        while (result.signingKey.endsWith('\n') || result.signingKey.endsWith('\r'))
            result.signingKey.chop(1);
    }
    if (result.signingKey.isEmpty()) {
        *error =
            QStringLiteral("no signing key: set signing_key_file or SONORIFT_REQUEST_SIGNING_KEY");
        return false;
    }
    // The server turns TLS on by the certificate path alone, so a lone path has to be stopped
    // here.
    if ((result.tlsCertFile.isEmpty()) != (result.tlsKeyFile.isEmpty())) {
        *error = QStringLiteral("tls_cert_file and tls_key_file go together");
        return false;
    }
    // With 512 and 128, 384 connections fit before the reserve is touched; equal numbers would
    // leave none.
    if (result.reservedConnections >= result.maxConnections) {
        *error = QStringLiteral("reserved_connections must be less than max_connections");
        return false;
    }
    // The package address is made by appending "/packages/", so a slash left here would be
    // doubled.
    while (result.publicUrl.endsWith(QLatin1Char('/')))
        result.publicUrl.chop(1);

    *config = result;
    return true;
}
