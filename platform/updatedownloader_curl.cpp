/*
 * Fetches one address into memory with a blocking libcurl call and turns the outcome into a
 * WinInetDownloadResult. download() sets up the curl handle and a Transfer on its own stack, then
 * curl calls onHeader, onBody and onTick on that same thread with the Transfer as their user
 * pointer. A callback that wants to end the transfer notes the reason in Transfer::stop and
 * returns a value curl treats as an error. After curl_easy_perform() returns, that reason is
 * turned into the result before curl's own code is considered.
 */
#include "platform/updatedownloader.h"

#include "config/networkrequests.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

// A long because curl_easy_setopt() is variadic and reads this option's argument as one.
constexpr long kReadBufferBytes = 65536;

// One transfer's state, shared by the curl callbacks on the worker thread.
struct Transfer
{
    // Why a callback ended the transfer; None means curl finished or failed by itself.
    enum class Stop
    {
        None,
        Canceled,
        TimedOut,
        Stalled,
        HttpStatus,
        TooLarge,
    };

    // Both pointers refer to download()'s parameters, which stay alive because curl_easy_perform()
    // blocks until the last callback has returned.
    const std::shared_ptr<std::atomic_bool> *cancelFlag = nullptr;
    const std::function<void(int)> *progress = nullptr;
    UpdateDownloader::Limits limits;
    CURL *curl = nullptr;

    Stop stop = Stop::None;
    // Set only for a code of 400 or more, together with Stop::HttpStatus.
    long status = 0;
    bool locationSeen = false;
    bool headDone = false; // the final response's head arrived: reads have begun
    qint64 length = 0;     // announced body length, 0 when unknown
    QByteArray body;
    QElapsedTimer sinceHead;
    QElapsedTimer sinceActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;

    // An empty shared_ptr means the download cannot be canceled.
    bool canceled() const { return *cancelFlag && (*cancelFlag)->load(); }
    // The clock starts with the final head, so connecting and redirects do not count towards
    // totalMs; headDone also guards against reading a timer that was never started.
    bool overTotal() const { return headDone && sinceHead.elapsed() > limits.totalMs; }

    // Returns false when the transfer must end because of the status.
    bool finishHead()
    {
        // Interim 1xx answers leave headDone false, so the head that follows them is judged
        // afresh.
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 100 && code < 200)
            return true;
        if (code >= 400) {
            status = code;
            stop = Stop::HttpStatus;
            return false;
        }
        // curl follows this one; its body never reaches the write callback.
        if (code >= 300 && locationSeen)
            return true;
        // From here on failures are reported as read failures and the total time runs.
        headDone = true;
        sinceHead.start();
        curl_off_t announced = -1;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced > 0) {
            // An unknown length is reported as -1 and leaves length at 0, which turns progress
            // reports off.
            length = announced;
            if (length > limits.maxBytes) {
                stop = Stop::TooLarge;
                return false;
            }
            // Comes after the limit check, so an announced length can reserve at most maxBytes.
            body.reserve(static_cast<qsizetype>(length));
        }
        return true;
    }
};

// Gets one header line per call. A status line starts a new response and forgets the previous
// Location, and the blank line closes the head and has finishHead() judge it. Returning 0 for a
// non-empty line makes curl abort.
size_t onHeader(char *buffer, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    const QByteArray line = QByteArray::fromRawData(buffer, static_cast<qsizetype>(bytes));
    if (line.startsWith("HTTP/")) {
        transfer->locationSeen = false;
    } else if (line.trimmed().isEmpty()) {
        if (!transfer->finishHead())
            return 0;
    } else if (line.size() > 9 && line.first(9).compare("location:", Qt::CaseInsensitive) == 0) {
        transfer->locationSeen = true;
    }
    return bytes;
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (!transfer->headDone && !transfer->finishHead())
        return 0;
    // The checks WinINet makes before each read, in the same order.
    if (transfer->canceled()) {
        transfer->stop = Transfer::Stop::Canceled;
        return 0;
    }
    if (transfer->overTotal()) {
        transfer->stop = Transfer::Stop::TimedOut;
        return 0;
    }
    // Stops before holding a byte more than allowed, whatever the head announced.
    if (transfer->body.size() + static_cast<qint64>(bytes) > transfer->limits.maxBytes) {
        // With the default limit of 67108864 bytes, a body of exactly that size passes and one
        // more byte ends here, with the current chunk not appended.
        transfer->stop = Transfer::Stop::TooLarge;
        return 0;
    }
    // For example, 524288 bytes held of an announced 2097152 are reported as 25 percent.
    transfer->body.append(data, static_cast<qsizetype>(bytes));
    transfer->sinceActivity.restart();
    if (transfer->length > 0 && *transfer->progress)
        (*transfer->progress)(static_cast<int>(transfer->body.size() * 100 / transfer->length));
    return bytes;
}

// Called at least once a second, also while nothing arrives: it stands in for the
// send and receive time-outs and makes a cancel work during a stalled read.
int onTick(void *user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto *transfer = static_cast<Transfer *>(user);
    if (transfer->canceled()) {
        transfer->stop = Transfer::Stop::Canceled;
        return 1;
    }
    // Any change in either counter counts as activity, a drop included.
    if (down != transfer->lastDown || up != transfer->lastUp) {
        transfer->lastDown = down;
        transfer->lastUp = up;
        transfer->sinceActivity.restart();
    } else if (transfer->sinceActivity.elapsed() > transfer->limits.connectSendReceiveMs) {
        transfer->stop = Transfer::Stop::Stalled;
        return 1;
    }
    if (transfer->overTotal()) {
        transfer->stop = Transfer::Stop::TimedOut;
        return 1;
    }
    return 0;
}

// Falls back to curl's general text for the code when detail is empty, as it is for a stall. The
// values go in through one arg() call, so a percent sign in curl's text is not taken for a
// placeholder.
QString curlError(const char *prefix, CURLcode code, const char *detail)
{
    QString text = QString::fromUtf8(detail).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(code));
    return QStringLiteral("%1: curl error %2: %3")
        .arg(QLatin1String(prefix), QString::number(static_cast<int>(code)), text);
}

} // namespace

WinInetDownloadResult
UpdateDownloader::download(const QString &url, const Limits &limits, const QString &caFile,
                           const std::shared_ptr<std::atomic_bool> &cancelFlag,
                           const std::function<void(int percent)> &progress)
{
    // Pool threads may call download() at the same time, and curl's global set-up must run once
    // before the first handle is made.
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    WinInetDownloadResult result;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl) {
        result.errorMessage = curlError("InternetOpen failed", CURLE_FAILED_INIT, "");
        return result;
    }

    Transfer transfer;
    transfer.cancelFlag = &cancelFlag;
    transfer.progress = &progress;
    transfer.limits = limits;
    transfer.curl = curl.get();

    const QUrl address(url);
    const QByteArray encoded = address.toEncoded();
    const QByteArray redirects = allowedRedirectProtocols(address);
    const QByteArray caPath = QFile::encodeName(caFile);
    // Starts zeroed, so curlError() sees an empty text if curl writes no detail.
    char detail[CURL_ERROR_SIZE] = {};

    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, encoded.constData());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, NetworkRequests::kMakerAgent);
    // Keeps curl from using signals for time-outs, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // The start address may use either scheme, while redirects are held to the narrower list. The
    // string options exist from curl 7.85.0; older versions take the bit masks below.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, redirects.constData());
#else
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS,
                     redirects == "https" ? long(CURLPROTO_HTTPS)
                                          : long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    if (!caPath.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caPath.constData());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(transfer.limits.connectSendReceiveMs));
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReadBufferBytes);
    // A proxy's CONNECT answer must not pass for the server's head.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // Without this curl never calls onTick, and a silent server could be neither canceled nor
    // timed out as stalled.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &onTick);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);

    // Must precede the transfer, since onTick may read this timer before any byte has arrived.
    transfer.sinceActivity.start();
    const CURLcode code = curl_easy_perform(handle);
    // Before the final head the failure belongs to opening the address, after it to a read.
    const char *prefix = transfer.headDone ? "InternetReadFile failed" : "InternetOpenUrl failed";

    // Comes before the check of code, because a callback's refusal reaches curl's code only as a
    // general write or abort error.
    switch (transfer.stop) {
    case Transfer::Stop::Canceled:
        result.canceled = true;
        return result;
    case Transfer::Stop::TimedOut:
        result.errorMessage = QStringLiteral("WinINet download timed out");
        return result;
    case Transfer::Stop::HttpStatus:
        result.errorMessage = QStringLiteral("HTTP status %1").arg(transfer.status);
        return result;
    case Transfer::Stop::TooLarge:
        // endedTooLarge() recognises this ending by the start of the text, so it has to come from
        // tooLargeMessage().
        result.errorMessage = tooLargeMessage(transfer.limits.maxBytes);
        return result;
    case Transfer::Stop::Stalled:
        result.errorMessage = curlError(prefix, CURLE_OPERATION_TIMEDOUT, "");
        return result;
    case Transfer::Stop::None:
        break;
    }
    // A connection closed before the announced length was reached also ends here, as curl reports
    // a partial file.
    if (code != CURLE_OK) {
        result.errorMessage = curlError(prefix, code, detail);
        return result;
    }
    // WinINet looks once more before the read that reports the end.
    if (transfer.canceled()) {
        result.canceled = true;
        return result;
    }
    if (transfer.overTotal()) {
        result.errorMessage = QStringLiteral("WinINet download timed out");
        return result;
    }
    result.success = true;
    result.data = std::move(transfer.body);
    return result;
}
