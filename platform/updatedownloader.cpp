#include "platform/updatedownloader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

// What both transfers share; each platform's source holds only its transfer.
namespace {
const QLatin1String kTooLargePrefix("Update package larger than ");
} // namespace

QString UpdateDownloader::tooLargeMessage(qint64 maxBytes)
{
    return kTooLargePrefix + QString::number(maxBytes) + QLatin1String(" bytes");
}

bool UpdateDownloader::endedTooLarge(const WinInetDownloadResult &result)
{
    // The failure kind travels only in the text, so the prefix must match that of
    // tooLargeMessage(), which gives "Update package larger than 100 bytes" for 100.
    return !result.success && !result.canceled && result.errorMessage.startsWith(kTooLargePrefix);
}

bool UpdateDownloader::syncToDisk(QFile &file)
{
    // QFile's own buffer goes to the system first; syncing the descriptor alone would miss it.
    if (!file.isOpen() || !file.flush())
        return false;
#ifdef Q_OS_WIN
    const intptr_t handle = _get_osfhandle(file.handle());
    return handle != -1 && FlushFileBuffers(reinterpret_cast<HANDLE>(handle));
#else
    return ::fsync(file.handle()) == 0;
#endif
}

QByteArray UpdateDownloader::allowedRedirectProtocols(const QUrl &url)
{
    // WinINet refuses https to http redirects unless told otherwise; curl is told the same.
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return QByteArrayLiteral("http,https");
    // An address without a scheme lands here too and gets the stricter list.
    return QByteArrayLiteral("https");
}
