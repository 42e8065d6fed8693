#include "platform/updatedownloader.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <windows.h>
#include <wininet.h>

#include <vector>

namespace {

constexpr DWORD kMaxReserve = 0x4000000; // 64 MiB
constexpr DWORD kReadBufferBytes = 65536;

struct InternetHandleCloser
{
    void operator()(void *handle) const { InternetCloseHandle(static_cast<HINTERNET>(handle)); }
};
// Declared session first, URL second, so the URL handle closes first on every path.
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

// Must run right after the failed call, before anything can change the last error.
QString formatWinError(const QString &prefix)
{
    const DWORD code = GetLastError();
    if (code == 0)
        return prefix;
    LPWSTR buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString message;
    if (length > 0 && buffer)
        message = QString::fromWCharArray(buffer, static_cast<qsizetype>(length)).trimmed();
    if (buffer)
        LocalFree(buffer);
    return QStringLiteral("%1 (%2%3%4)")
        .arg(prefix, QString::number(code), message.isEmpty() ? QString() : QStringLiteral(": "),
             message);
}

} // namespace

WinInetDownloadResult
UpdateDownloader::download(const QString &url, const std::shared_ptr<std::atomic_bool> &cancelFlag,
                           const std::function<void(int percent)> &progress)
{
    WinInetDownloadResult result;
    const Limits current = limits();

    const InternetHandle session(
        InternetOpenW(L"Sonorift/1.0", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) {
        result.errorMessage = formatWinError(QStringLiteral("InternetOpen failed"));
        return result;
    }
    HINTERNET sessionHandle = static_cast<HINTERNET>(session.get());

    DWORD timeout = static_cast<DWORD>(current.connectSendReceiveMs);
    InternetSetOptionW(sessionHandle, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionW(sessionHandle, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionW(sessionHandle, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof(timeout));

    const QString address = url; // keeps the UTF-16 buffer alive and terminated
    const InternetHandle request(
        InternetOpenUrlW(sessionHandle, reinterpret_cast<LPCWSTR>(address.utf16()), nullptr, 0,
                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                             INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_UI,
                         0));
    if (!request) {
        result.errorMessage = formatWinError(QStringLiteral("InternetOpenUrl failed"));
        return result;
    }
    HINTERNET requestHandle = static_cast<HINTERNET>(request.get());

    DWORD status = 0;
    DWORD size = sizeof(status);
    DWORD index = 0;
    if (HttpQueryInfoW(requestHandle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                       &size, &index) &&
        status >= 400) {
        result.errorMessage = QStringLiteral("HTTP status %1").arg(status);
        return result;
    }

    DWORD length = 0;
    size = sizeof(length);
    index = 0;
    const bool lengthKnown =
        HttpQueryInfoW(requestHandle, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length,
                       &size, &index) &&
        length > 0;
    QByteArray body;
    if (lengthKnown)
        body.reserve(static_cast<qsizetype>(qMin(length, kMaxReserve)));

    std::vector<char> buffer(kReadBufferBytes);
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (cancelFlag && cancelFlag->load()) {
            result.canceled = true;
            return result;
        }
        if (GetTickCount64() - start > static_cast<ULONGLONG>(current.totalMs)) {
            result.errorMessage = QStringLiteral("WinINet download timed out");
            return result;
        }
        DWORD read = 0;
        if (!InternetReadFile(requestHandle, buffer.data(), kReadBufferBytes, &read)) {
            result.errorMessage = formatWinError(QStringLiteral("InternetReadFile failed"));
            return result;
        }
        if (read == 0) {
            result.success = true;
            result.data = std::move(body);
            return result;
        }
        body.append(buffer.data(), static_cast<qsizetype>(read));
        if (lengthKnown && progress)
            progress(static_cast<int>(static_cast<qint64>(body.size()) * 100 / length));
    }
}
