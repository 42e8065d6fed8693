#pragma once

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QThreadPool;
class QUrl;

// Fetches the covers of both track lists under one set of rules. A batch of thousands of
// rows mostly shares a handful of covers, so there is one network manager for the whole
// application, an address is asked once however many rows wait for it, and a finished
// cover is kept, already scaled to the rows' size, for the rows that come later.
class CoverLoader : public QObject
{
    Q_OBJECT

public:
    // `error` is the reply's error text when the fetch failed on the network, also for a
    // failure remembered from an earlier fetch; empty otherwise.
    using Delivery = std::function<void(const QPixmap &cover, const QString &error)>;

    struct Limits
    {
        // A cover announced or received beyond this is aborted and counts as no image.
        qint64 maxCoverBytes = 20 * 1024 * 1024;
    };

    // Both lists show their covers at this size.
    static constexpr int kCoverSize = 60;
    // How long a row waits for its cover unless it says otherwise.
    static constexpr int kDefaultTimeoutMs = 10000;

    explicit CoverLoader(QObject *parent = nullptr);
    CoverLoader(const Limits &limits, QObject *parent);

    // The application's loader, with the default limits: made on first use, owned by the
    // application object.
    static CoverLoader *instance();

    // Hands `done` the cover of `address` scaled to kCoverSize, or a null pixmap when the
    // address gave no image, unless `context` is gone by then. A cover already known is
    // handed over before this returns. The fetch gives up after `timeoutMs`.
    void load(const QString &address, int timeoutMs, QObject *context, Delivery done);
    // `context` no longer waits for `address`. A fetch that nobody waits for any more is
    // aborted, and not remembered as a failure.
    void release(const QString &address, const QObject *context);

    // :/default.jpg, or a drawn placeholder without it; scaled once.
    QPixmap defaultCover();
    static QPixmap scaled(const QPixmap &image);

    // Only http and https covers are fetched: another scheme could read local files or
    // resources, or reach a network share.
    static bool isFetchable(const QUrl &address);
    // A cover from a local path, unscaled; null for an address of another kind, a network
    // share, anything but a regular file, a file over the size bound, or no image.
    QPixmap localCover(const QString &path) const;

    Limits limits() const { return m_limits; }
    bool isLoading(const QString &address) const;
    int loadingCount() const;
    // Forgets the finished covers and the failures; running fetches go on.
    void clearCache();

private:
    struct Waiter
    {
        QPointer<QObject> context;
        Delivery done;
    };
    struct Failure
    {
        QDeadlineTimer retry;
        QString error;
    };

    void fetch(const QString &address, int timeoutMs);
    // Aborts the reply as soon as its announced or received size passes the bound.
    void limitSize(QNetworkReply *reply) const;
    bool wasTooLarge(const QNetworkReply *reply) const;
    void finish(const QString &address, QNetworkReply *reply);
    void deliver(const QString &address, const QPixmap &cover, const QString &error = {});

    const Limits m_limits;
    QNetworkAccessManager *m_manager = nullptr; // made on the first fetch
    QThreadPool *m_decoder = nullptr;           // made on the first answer
    QHash<QString, QList<Waiter>> m_waiting;    // by address, while its fetch runs
    QHash<QString, QNetworkReply *> m_replies;  // by address, until its answer is in
    QCache<QString, QPixmap> m_covers;          // cost in KiB
    // A failed address is not asked again for a while, or every row made after the failure
    // would ask it once more.
    QCache<QString, Failure> m_failures;
    QPixmap m_placeholder;
};
