#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdlib>
#include <string>

#ifdef Q_OS_WIN
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <windows.h>
#else
#include <unistd.h>
#endif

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

#ifdef Q_OS_WIN
// Windows keeps settings in the registry and per-user data in known folders, which no
// environment variable moves. Tests therefore run only in a profile of their own (a private
// Wine prefix, see `make test-windows`), and each test starts with Sonorift's key and
// per-user folder cleared there.
void clearPrivateProfile()
{
    if (qEnvironmentVariableIsEmpty("SONORIFT_TEST_PRIVATE_PROFILE"))
        qFatal("Windows tests change the user's registry and data folders: run them in a "
               "private profile (make test-windows)");
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Quillon"), QSettings::NativeFormat)
        .remove(QStringLiteral("Sonorift"));
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    if (!localAppData.isEmpty())
        QDir(localAppData + QStringLiteral("/Programs/Sonorift")).removeRecursively();
}
#endif

void TestEnvironment::isolate()
{
#ifdef Q_OS_WIN
    clearPrivateProfile();
    QTemporaryDir *folder =
        new QTemporaryDir(QDir::tempPath() + QStringLiteral("/sonorift-test-XXXXXX"));
    if (!folder->isValid())
        qFatal("cannot create a test home folder");
    folder->setAutoRemove(false); // removed at exit, after the test's own objects
    std::string pattern = QDir::toNativeSeparators(folder->path()).toStdString();
    delete folder;
#else
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    std::string pattern = base.toStdString() + "/sonorift-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        qFatal("cannot create a test home folder");
#endif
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
    qunsetenv("SONORIFT_UPDATE_PUBLIC_KEY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QByteArray TestEnvironment::home()
{
    return QByteArray::fromStdString(homePath());
}

int TestEnvironment::finish(int result)
{
#ifdef Q_OS_WIN
    // Under Wine a program that ran processes from a worker thread can hang for good in the
    // MinGW runtime's process-exit code (most likely a lock left held by a thread-pool thread
    // that Wine ended), and now and then already while the application object is destroyed.
    // Everything of the test has ended once qExec() returns, so the process ends right there.
    removeHome();
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), UINT(result));
#endif
    return result;
}
