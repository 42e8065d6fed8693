#include "lists/coverloader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

// About 580 covers of 60 x 60.
constexpr int kCacheKiB = 8 * 1024;
constexpr int kFailuresKept = 256;
constexpr int kRetryAfterMs = 60 * 1000;

int kibOf(const QPixmap &pixmap)
{
    return qMax(1, int(qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8 / 1024));
}

} // namespace

CoverLoader::CoverLoader(QObject *parent)
    : QObject(parent)
    , covers(kCacheKiB)
    , failures(kFailuresKept)
{
}

CoverLoader *CoverLoader::instance()
{
    // Tied to the application object, so its pixmaps and network manager go before the
    // platform does; a later application object gets a new one.
    static QPointer<CoverLoader> loader;
    if (!loader)
        loader = new CoverLoader(QCoreApplication::instance());
    return loader;
}

QPixmap CoverLoader::scaled(const QPixmap &image)
{
    return image.scaled(kCoverSize, kCoverSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QPixmap CoverLoader::defaultCover()
{
    if (!placeholder.isNull())
        return placeholder;
    QPixmap image(QStringLiteral(":/default.jpg"));
    if (image.isNull()) {
        qDebug().noquote() << "⚠️ 默认封面加载失败，创建占位符";
        image = QPixmap(kCoverSize, kCoverSize);
        image.fill(Qt::lightGray);
        QPainter painter(&image);
        painter.setPen(Qt::gray);
        painter.drawRect(image.rect().adjusted(5, 5, -5, -5));
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("♪"));
    }
    placeholder = scaled(image);
    return placeholder;
}

void CoverLoader::load(const QString &address, int timeoutMs, QObject *context, Delivery done)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (const QPixmap *cover = covers.object(address)) {
        done(*cover);
        return;
    }
    if (const QDeadlineTimer *retry = failures.object(address)) {
        if (!retry->hasExpired()) {
            done(QPixmap());
            return;
        }
        failures.remove(address);
    }
    const bool running = waiting.contains(address);
    waiting[address].append({context, std::move(done)});
    if (!running)
        fetch(address, timeoutMs);
}

void CoverLoader::fetch(const QString &address, int timeoutMs)
{
    if (!manager)
        manager = new QNetworkAccessManager(this);

    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("User-Agent", "Mozilla/5.0");
    QNetworkReply *reply = manager->get(request);

    // The reply is the timer's context, so a released reply never sees it fire.
    QTimer::singleShot(timeoutMs, reply, [reply] {
        if (reply->isRunning()) {
            qDebug().noquote() << "⏱️ 封面下载超时，取消请求";
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, address, reply] { finish(address, reply); });
}

void CoverLoader::finish(const QString &address, QNetworkReply *reply)
{
    reply->deleteLater();
    QPixmap cover;
    if (reply->error() == QNetworkReply::NoError) {
        const QImage image = QImage::fromData(reply->readAll());
        if (!image.isNull())
            cover = scaled(QPixmap::fromImage(image));
    }
    if (cover.isNull()) {
        qDebug().noquote() << "❌ 封面下载失败:"
                           << (reply->error() == QNetworkReply::NoError ? QStringLiteral("no image")
                                                                        : reply->errorString());
        failures.insert(address, new QDeadlineTimer(kRetryAfterMs));
    } else {
        qDebug().noquote() << "✅ 封面加载成功";
        covers.insert(address, new QPixmap(cover), kibOf(cover)); // the cache owns it
    }

    // Taken out first: a delivery may ask for this address again.
    const QList<Waiter> waiters = waiting.take(address);
    for (const Waiter &waiter : waiters)
        if (waiter.context)
            waiter.done(cover);
}

bool CoverLoader::isLoading(const QString &address) const
{
    return waiting.contains(address);
}

int CoverLoader::loadingCount() const
{
    return int(waiting.size());
}

void CoverLoader::clearCache()
{
    covers.clear();
    failures.clear();
}
