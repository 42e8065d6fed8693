#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string &homePath()
{
    static std::string path;
    return path;
}

void removeHome()
{
    if (!homePath().empty())
        QDir(QString::fromStdString(homePath())).removeRecursively();
}

} // namespace

void TestEnvironment::isolate()
{
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    std::string pattern = base.toStdString() + "/sonorift-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        qFatal("cannot create a test home folder");
    homePath() = pattern;
    std::atexit(removeHome);

    const QByteArray home = QByteArray::fromStdString(pattern);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
    qputenv("XDG_RUNTIME_DIR", home + "/.runtime");
    QDir().mkpath(QString::fromUtf8(home + "/.runtime"));
    QFile::setPermissions(QString::fromUtf8(home + "/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Keep results independent of the developer's own configuration.
    qunsetenv("SONORIFT_API_ORIGIN");
    qunsetenv("SONORIFT_TOKEN_ENDPOINT_URL");
    qunsetenv("SONORIFT_REQUEST_SIGNING_KEY");
    qunsetenv("SONORIFT_UPDATE_CHECK_URL");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QByteArray TestEnvironment::home()
{
    return QByteArray::fromStdString(homePath());
}
