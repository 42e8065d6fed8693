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

    // The application's loader: made on first use, owned by the application object.
    static CoverLoader *instance();

    // Hands `done` the cover of `address` scaled to kCoverSize, or a null pixmap when the
    // address gave no image, unless `context` is gone by then. A cover already known is
    // handed over before this returns. The fetch gives up after `timeoutMs`.
    void load(const QString &address, int timeoutMs, QObject *context, Delivery done);

    // :/default.jpg, or a drawn placeholder without it; scaled once.
    QPixmap defaultCover();
    static QPixmap scaled(const QPixmap &image);

    bool isLoading(const QString &address) const;
    int loadingCount() const;
    // Forgets the finished covers and the failures; running fetches go on.
    void clearCache();

private:
    explicit CoverLoader(QObject *parent);
    void fetch(const QString &address, int timeoutMs);
    void finish(const QString &address, QNetworkReply *reply);

    struct Waiter
    {
        QPointer<QObject> context;
        Delivery done;
    };

    QNetworkAccessManager *manager = nullptr; // made on the first fetch
    QHash<QString, QList<Waiter>> waiting;    // by address, while its fetch runs
    QCache<QString, QPixmap> covers;          // cost in KiB
    // A failed address is not asked again for a while, or every row made after the failure
    // would ask it once more.
    QCache<QString, QDeadlineTimer> failures;
    QPixmap placeholder;
};
