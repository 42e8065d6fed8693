#include "platform/updatedownloader.h"

#include "config/networkrequests.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kReadBufferBytes = 65536;
constexpr auto kWakeInterval = std::chrono::milliseconds(100);

// What the transfer thread and the waiting caller share. The caller returns as soon as a rule
// says so, while the transfer thread may still be blocked inside WinINet: Wine lets a blocking
// call run on after its handle was closed. So this lives as long as either of them.
struct Shared
{
    std::mutex mutex;
    std::condition_variable changed;

    // Written by the transfer thread.
    bool headDone = false;
    DWORD status = 0;  // 0 when the answer had no status line
    qint64 length = 0; // announced body length, 0 when unknown
    Clock::time_point headAt;
    Clock::time_point lastActivity;
    std::deque<QByteArray> chunks; // one per read, taken by the caller
    bool finished = false;
    QString failedStage; // empty when the body ended without a failure
    DWORD failedCode = 0;
    bool tooLarge = false; // reading stopped once the body passed the limit

    // The request handle is closed exactly once: by the caller only while the transfer thread
    // is inside a call on it (to abort that call), else by the transfer thread at its end.
    HINTERNET request = nullptr;
    bool inCall = false;
    bool abandoned = false;
    bool closedByCaller = false;
};

struct Target
{
    QString host;
    INTERNET_PORT port = 0;
    QString object; // path and query
    QString user;
    QString password;
    bool secure = false;
};

// WinINet takes the agent as a wide string.
const std::wstring &makerAgent()
{
    static const std::wstring agent =
        QString::fromLatin1(NetworkRequests::kMakerAgent).toStdWString();
    return agent;
}

QString describe(const QString &prefix, DWORD code)
{
    if (code == 0)
        return prefix;
    // The WinINet codes' texts are in wininet.dll, not in the system table.
    LPWSTR buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
            FORMAT_MESSAGE_ALLOCATE_BUFFER,
        GetModuleHandleW(L"wininet.dll"), code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString message;
    if (length > 0 && buffer)
        message = QString::fromWCharArray(buffer, static_cast<qsizetype>(length)).trimmed();
    if (buffer)
        LocalFree(buffer);
    return QStringLiteral("%1 (%2%3%4)")
        .arg(prefix, QString::number(code), message.isEmpty() ? QString() : QStringLiteral(": "),
             message);
}

// Runs one call on the request handle. False when the caller gave up before or during it:
// the transfer thread must then leave the handle alone.
template <typename Call> bool guarded(Shared &shared, Call &&call, DWORD *error)
{
    {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        if (shared.abandoned)
            return false;
        shared.inCall = true;
    }
    const BOOL ok = call();
    *error = ok ? 0 : GetLastError();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.inCall = false;
    return !shared.abandoned;
}

void fail(Shared &shared, const QString &stage, DWORD code)
{
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.finished = true;
    shared.failedStage = stage;
    shared.failedCode = code;
    shared.changed.notify_all();
}

void runTransfer(Shared &shared, const Target &target, const UpdateDownloader::Limits &limits)
{
    struct InternetHandle
    {
        HINTERNET handle;
        ~InternetHandle()
        {
            if (handle)
                InternetCloseHandle(handle);
        }
    };
    const QString openStage = QStringLiteral("InternetOpenUrl failed");
    const QString readStage = QStringLiteral("InternetReadFile failed");

    const InternetHandle session{
        InternetOpenW(makerAgent().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)};
    if (!session.handle)
        return fail(shared, QStringLiteral("InternetOpen failed"), GetLastError());
    const auto text = [](const QString &value) {
        return value.isEmpty() ? nullptr : reinterpret_cast<LPCWSTR>(value.utf16());
    };
    const InternetHandle connection{InternetConnectW(session.handle, text(target.host), target.port,
                                                     text(target.user), text(target.password),
                                                     INTERNET_SERVICE_HTTP, 0, 0)};
    if (!connection.handle)
        return fail(shared, openStage, GetLastError());
    // Our own rules below end a stalled transfer; WinINet's limits, set later than ours, only
    // free a thread a close could not stop. Wine applies them on this handle, not the session's.
    DWORD backstop = static_cast<DWORD>(
        qMin<qint64>(2LL * limits.connectSendReceiveMs, std::numeric_limits<DWORD>::max() - 1));
    for (const DWORD option :
         {DWORD(INTERNET_OPTION_CONNECT_TIMEOUT), DWORD(INTERNET_OPTION_SEND_TIMEOUT),
          DWORD(INTERNET_OPTION_RECEIVE_TIMEOUT)})
        InternetSetOptionW(connection.handle, option, &backstop, sizeof(backstop));

    LPCWSTR acceptTypes[] = {L"*/*", nullptr};
    const HINTERNET request = HttpOpenRequestW(
        connection.handle, L"GET", reinterpret_cast<LPCWSTR>(target.object.utf16()), nullptr,
        nullptr, acceptTypes,
        INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
            INTERNET_FLAG_NO_UI | (target.secure ? INTERNET_FLAG_SECURE : 0),
        0);
    if (!request)
        return fail(shared, openStage, GetLastError());
    {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        shared.request = request;
    }
    // Closes the request before the connection and session above close.
    struct RequestCloser
    {
        Shared &shared;
        ~RequestCloser()
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            const bool ours = !shared.closedByCaller;
            const HINTERNET handle = shared.request;
            shared.request = nullptr;
            lock.unlock();
            if (ours)
                InternetCloseHandle(handle);
        }
    } closer{shared};

    DWORD error = 0;
    if (!guarded(
            shared, [&] { return HttpSendRequestW(request, nullptr, 0, nullptr, 0); }, &error))
        return;
    if (error != 0)
        return fail(shared, openStage, error);

    DWORD status = 0;
    DWORD size = sizeof(status);
    DWORD index = 0;
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        &index))
        status = 0;
    // As text: a number query stops at 4 GiB.
    qint64 length = 0;
    wchar_t lengthText[32] = {};
    size = sizeof(lengthText) - sizeof(wchar_t);
    index = 0;
    if (HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, lengthText, &size, &index)) {
        bool ok = false;
        const qint64 value = QString::fromWCharArray(lengthText).trimmed().toLongLong(&ok);
        length = ok && value > 0 ? value : 0;
    }
    {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        shared.headDone = true;
        shared.status = status;
        shared.length = length;
        shared.headAt = shared.lastActivity = Clock::now();
        shared.changed.notify_all();
    }
    if (status == 0 || status >= 400 || length > limits.maxBytes)
        return; // the caller ends it

    QByteArray buffer(kReadBufferBytes, Qt::Uninitialized);
    qint64 received = 0;
    for (;;) {
        // A plain read waits until the whole buffer is full: ask what is there and read only that,
        // so every byte counts as activity at once.
        DWORD available = 0;
        if (!guarded(
                shared, [&] { return InternetQueryDataAvailable(request, &available, 0, 0); },
                &error))
            return;
        if (error != 0)
            return fail(shared, readStage, error);
        const DWORD wanted = qBound<DWORD>(1, available, kReadBufferBytes);
        DWORD read = 0;
        if (!guarded(
                shared, [&] { return InternetReadFile(request, buffer.data(), wanted, &read); },
                &error))
            return;
        if (error != 0)
            return fail(shared, readStage, error);
        const std::lock_guard<std::mutex> lock(shared.mutex);
        if (read == 0) {
            shared.finished = true;
            shared.changed.notify_all();
            return;
        }
        received += read;
        if (received > limits.maxBytes) {
            // Nothing more is read, and nothing past the limit handed over.
            shared.tooLarge = true;
            shared.finished = true;
            shared.changed.notify_all();
            return;
        }
        shared.chunks.emplace_back(buffer.constData(), static_cast<qsizetype>(read));
        shared.lastActivity = Clock::now();
        shared.changed.notify_all();
    }
}

// Stops the transfer thread: aborts the call it is blocked in, or makes it stop before the next.
void abandon(Shared &shared)
{
    // Held across the close, so the transfer thread cannot close the parent handles meanwhile.
    const std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.abandoned)
        return;
    shared.abandoned = true;
    if (shared.inCall && shared.request) {
        shared.closedByCaller = true;
        InternetCloseHandle(shared.request);
    }
}

} // namespace

WinInetDownloadResult
UpdateDownloader::download(const QString &url, const Limits &limits, const QString &caFile,
                           const std::shared_ptr<std::atomic_bool> &cancelFlag,
                           const std::function<void(int percent)> &progress)
{
    Q_UNUSED(caFile); // WinINet trusts only the system's certificates
    WinInetDownloadResult result;
    const Limits current = limits;
    const QString openStage = QStringLiteral("InternetOpenUrl failed");
    const QString readStage = QStringLiteral("InternetReadFile failed");

    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()) {
        result.errorMessage = describe(openStage, ERROR_INTERNET_INVALID_URL);
        return result;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        result.errorMessage = describe(openStage, ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return result;
    }
    Target target;
    target.secure = scheme == QLatin1String("https");
    target.host = address.host(QUrl::EncodeUnicode);
    target.port = static_cast<INTERNET_PORT>(
        address.port(target.secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT));
    target.object = QString::fromLatin1(
        address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment));
    if (target.object.isEmpty())
        target.object = QStringLiteral("/");
    target.user = address.userName();
    target.password = address.password();

    const auto shared = std::make_shared<Shared>();
    shared->lastActivity = Clock::now();
    try {
        std::thread([shared, target, current] { runTransfer(*shared, target, current); }).detach();
    } catch (const std::system_error &) {
        result.errorMessage = describe(QStringLiteral("InternetOpen failed"), ERROR_OUTOFMEMORY);
        return result;
    }
    struct Abandon
    {
        Shared &shared;
        ~Abandon() { abandon(shared); }
    } abandonOnReturn{*shared};

    // The same rules, texts and order as the curl transfer: cancel at any time, the stall time
    // since the last byte (in the head or the body), the total time from the head on.
    const auto canceled = [&] { return cancelFlag && cancelFlag->load(); };
    const auto overTotal = [&](Clock::time_point now) {
        return shared->headDone &&
               now - shared->headAt > std::chrono::milliseconds(current.totalMs);
    };
    const auto timeOut = [&](const QString &stage) {
        return describe(stage, ERROR_INTERNET_TIMEOUT);
    };
    // Cancel and the total limit, looked at between the chunks the transfer hands over.
    const auto stopped = [&] {
        if (canceled())
            result.canceled = true;
        else if (overTotal(Clock::now()))
            result.errorMessage = QStringLiteral("WinINet download timed out");
        else
            return false;
        return true;
    };

    QByteArray body;
    bool headSeen = false;
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        if (!headSeen && shared->headDone) {
            headSeen = true;
            if (shared->status == 0) {
                result.errorMessage = describe(openStage, ERROR_INTERNET_CONNECTION_ABORTED);
                return result;
            }
            if (shared->status >= 400) {
                result.errorMessage = QStringLiteral("HTTP status %1").arg(shared->status);
                return result;
            }
            if (shared->length > current.maxBytes) {
                result.errorMessage = tooLargeMessage(current.maxBytes);
                return result;
            }
            if (shared->length > 0)
                body.reserve(static_cast<qsizetype>(shared->length));
        }
        while (!shared->chunks.empty()) {
            if (stopped())
                return result;
            body.append(shared->chunks.front());
            shared->chunks.pop_front();
            const qint64 length = shared->length;
            if (length > 0 && progress) {
                lock.unlock();
                progress(static_cast<int>(static_cast<qint64>(body.size()) * 100 / length));
                lock.lock();
            }
        }
        if (shared->finished && shared->tooLarge) {
            result.errorMessage = tooLargeMessage(current.maxBytes);
            return result;
        }
        if (shared->finished) {
            if (!shared->failedStage.isEmpty()) {
                // Wine hands Winsock's code on for WinINet's own time-out.
                const DWORD code = shared->failedCode == WSAETIMEDOUT
                                       ? DWORD(ERROR_INTERNET_TIMEOUT)
                                       : shared->failedCode;
                result.errorMessage = describe(shared->failedStage, code);
                return result;
            }
            // Looked at once more before the read that reports the end.
            if (stopped())
                return result;
            // WinINet reports a connection closed early as the end of the body.
            if (shared->length > 0 && body.size() < shared->length) {
                result.errorMessage = describe(readStage, ERROR_INTERNET_CONNECTION_ABORTED);
                return result;
            }
            result.success = true;
            result.data = std::move(body);
            return result;
        }
        if (canceled()) {
            result.canceled = true;
            return result;
        }
        const Clock::time_point now = Clock::now();
        if (now - shared->lastActivity > std::chrono::milliseconds(current.connectSendReceiveMs)) {
            result.errorMessage = timeOut(headSeen ? readStage : openStage);
            return result;
        }
        if (overTotal(now)) {
            result.errorMessage = QStringLiteral("WinINet download timed out");
            return result;
        }
        shared->changed.wait_for(lock, kWakeInterval);
    }
}
