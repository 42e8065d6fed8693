#pragma once

#include "platform/wininetdownloadresult.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

class QByteArray;
class QFile;
class QString;
class QUrl;

// Blocking download of an update package, meant for a pool thread. Windows uses WinINet,
// other platforms libcurl; both keep the same checks, texts, time-outs and cancel points.
class UpdateDownloader
{
public:
    struct Limits
    {
        int connectSendReceiveMs = 20000;
        int totalMs = 120000;
        // A longer body, announced or counted, ends the transfer as a failure.
        qint64 maxBytes = 0x4000000; // 64 MiB
    };

    // progress is called on the calling thread with 0..100 after every read when the
    // server announced a length; cancelFlag is looked at between reads and while waiting.
    // caFile: a PEM file the curl transfer trusts instead of the system bundle, so tests can
    // serve https locally; empty keeps the system's. WinINet ignores it.
    static WinInetDownloadResult download(const QString &url, const Limits &limits,
                                          const QString &caFile,
                                          const std::shared_ptr<std::atomic_bool> &cancelFlag,
                                          const std::function<void(int percent)> &progress);

    // The error text of a transfer ended by maxBytes.
    static QString tooLargeMessage(qint64 maxBytes);
    // A transfer ended because the body passed maxBytes; the caller must not fetch it again.
    static bool endedTooLarge(const WinInetDownloadResult &result);

    // Forces what was written to the open file onto the disk (fsync, FlushFileBuffers), so
    // a power loss after a later rename cannot leave an empty or partial file under the name.
    static bool syncToDisk(QFile &file);

    // Redirects may never leave https for http: "https" for an https start address (and
    // anything unknown), "http,https" for an http one.
    static QByteArray allowedRedirectProtocols(const QUrl &url);
};
