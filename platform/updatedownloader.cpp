#include "platform/updatedownloader.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QUrl>

// What both transfers share; each platform's source holds only its transfer.
namespace {
QMutex limitsMutex;
UpdateDownloader::Limits currentLimits;
QString currentCaFile;
} // namespace

UpdateDownloader::Limits UpdateDownloader::limits()
{
    QMutexLocker locker(&limitsMutex);
    return currentLimits;
}

void UpdateDownloader::setLimitsForTesting(const Limits &limits)
{
    QMutexLocker locker(&limitsMutex);
    currentLimits = limits;
}

QString UpdateDownloader::caFileForTesting()
{
    QMutexLocker locker(&limitsMutex);
    return currentCaFile;
}

void UpdateDownloader::setCaFileForTesting(const QString &path)
{
    QMutexLocker locker(&limitsMutex);
    currentCaFile = path;
}

QByteArray UpdateDownloader::allowedRedirectProtocols(const QUrl &url)
{
    // WinINet refuses https to http redirects unless told otherwise; curl is told the same.
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return QByteArrayLiteral("http,https");
    return QByteArrayLiteral("https");
}
