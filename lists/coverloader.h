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

// Fetches the covers of the Converting rows. A batch of thousands of rows mostly shares
// a handful of covers, so there is one network manager for the whole application, an
// address is asked once however many rows wait for it, and a finished cover is kept,
// already scaled to the row's size, for the rows that come later.
class CoverLoader : public QObject
{
    Q_OBJECT

public:
    using Delivery = std::function<void(const QPixmap &cover)>;

    static constexpr int kCoverSize = 60;
    // A cover announced or received beyond this is aborted and counts as no image.
    static constexpr qint64 kMaxCoverBytes = 20 * 1024 * 1024;

    // The application's loader: made on first use, owned by the application object.
    static CoverLoader *instance();

    // Hands `done` the cover of `address` scaled to kCoverSize, or a null pixmap when the
    // address gave no image, unless `context` is gone by then. A cover already known is
    // handed over before this returns. The fetch gives up after `timeoutMs`.
    void load(const QString &address, int timeoutMs, QObject *context, Delivery done);

    // :/default.jpg, or a drawn placeholder without it; scaled once.
    QPixmap defaultCover();
    static QPixmap scaled(const QPixmap &image);

    // Only http and https covers are fetched: another scheme could read local files or
    // resources, or reach a network share.
    static bool isFetchable(const QUrl &address);
    // A cover from a local path, unscaled; null for an address of another kind, a network
    // share, anything but a regular file, a file over the size bound, or no image.
    static QPixmap localCover(const QString &path);
    // Aborts the reply as soon as its announced or received size passes maxCoverBytes().
    static void limitSize(QNetworkReply *reply);
    static bool wasTooLarge(const QNetworkReply *reply);
    static qint64 maxCoverBytes();
    // Tests lower the size bound; 0 restores the default.
    static void setMaxCoverBytesForTesting(qint64 bytes);

    bool isLoading(const QString &address) const;
    int loadingCount() const;
    // Forgets the finished covers and the failures; running fetches go on.
    void clearCache();

private:
    explicit CoverLoader(QObject *parent);
    void fetch(const QString &address, int timeoutMs);
    void finish(const QString &address, QNetworkReply *reply);
    void deliver(const QString &address, const QPixmap &cover);

    struct Waiter
    {
        QPointer<QObject> context;
        Delivery done;
    };

    QNetworkAccessManager *manager = nullptr; // made on the first fetch
    QThreadPool *decoder = nullptr;           // made on the first answer
    QHash<QString, QList<Waiter>> waiting;    // by address, while its fetch runs
    QCache<QString, QPixmap> covers;          // cost in KiB
    // A failed address is not asked again for a while, or every row made after the failure
    // would ask it once more.
    QCache<QString, QDeadlineTimer> failures;
    QPixmap placeholder;
};
