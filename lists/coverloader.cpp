#include "lists/coverloader.h"

#include "config/networkrequests.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImage>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

Q_LOGGING_CATEGORY(lcLists, "sonorift.lists")

// About 580 covers of 60 x 60.
constexpr int kCacheKiB = 8 * 1024;
constexpr int kFailuresKept = 256;
constexpr int kRetryAfterMs = 60 * 1000;

const char kTooLarge[] = "sonoriftCoverTooLarge";
// How far past the size bound an answer may be read before it is refused.
constexpr qint64 kReadAhead = 256 * 1024;

int kibOf(const QPixmap &pixmap)
{
    return qMax(1, int(qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8 / 1024));
}

QImage decodeScaled(const QByteArray &data)
{
    const QImage image = QImage::fromData(data);
    if (image.isNull())
        return image;
    return image.scaled(CoverLoader::kCoverSize, CoverLoader::kCoverSize, Qt::KeepAspectRatio,
                        Qt::SmoothTransformation);
}

} // namespace

CoverLoader::CoverLoader(QObject *parent)
    : CoverLoader(Limits(), parent)
{
}

CoverLoader::CoverLoader(const Limits &limits, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
    , m_covers(kCacheKiB)
    , m_failures(kFailuresKept)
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
    if (!m_placeholder.isNull())
        return m_placeholder;
    QPixmap image(QStringLiteral(":/default.jpg"));
    if (image.isNull()) {
        qCDebug(lcLists).noquote() << "⚠️ 默认封面加载失败，创建占位符";
        image = QPixmap(kCoverSize, kCoverSize);
        image.fill(Qt::lightGray);
        QPainter painter(&image);
        painter.setPen(Qt::gray);
        painter.drawRect(image.rect().adjusted(5, 5, -5, -5));
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("♪"));
    }
    m_placeholder = scaled(image);
    return m_placeholder;
}

bool CoverLoader::isFetchable(const QUrl &address)
{
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
            scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
}

QPixmap CoverLoader::localCover(const QString &path) const
{
    // One letter before the colon is a drive ("C:/..."), more is a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    const auto isSlash = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    if (path.isEmpty() || scheme.match(path).hasMatch() ||
        (path.size() >= 2 && isSlash(path.at(0)) && isSlash(path.at(1))))
        return {};
    // A device or a pipe could be read forever, or block the open itself.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.read(m_limits.maxCoverBytes + 1);
    QPixmap image;
    if (data.size() <= m_limits.maxCoverBytes)
        image.loadFromData(data);
    return image;
}

void CoverLoader::limitSize(QNetworkReply *reply) const
{
    const qint64 maxBytes = m_limits.maxCoverBytes;
    // Otherwise Qt takes in the whole answer before a signal here can stop it; with a
    // bounded buffer it stops reading just past the bound.
    reply->setReadBufferSize(maxBytes + kReadAhead);
    // The whole answer may have come in before these signals are seen.
    const auto check = [reply, maxBytes](qint64 bytes) {
        if (bytes <= maxBytes || reply->property(kTooLarge).toBool())
            return;
        reply->setProperty(kTooLarge, true);
        qCDebug(lcLists).noquote() << "❌ 封面超过" << maxBytes << "字节，已中止";
        if (reply->isRunning())
            reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, check] {
        check(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // Progress is reported at intervals; every arrival is seen here. Nothing is read
    // before the end, so what is buffered is all that came.
    connect(reply, &QNetworkReply::readyRead, reply,
            [reply, check] { check(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [check](qint64, qint64 total) { check(total); });
}

bool CoverLoader::wasTooLarge(const QNetworkReply *reply) const
{
    return reply->property(kTooLarge).toBool() || reply->bytesAvailable() > m_limits.maxCoverBytes;
}

void CoverLoader::load(const QString &address, int timeoutMs, QObject *context, Delivery done)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!isFetchable(QUrl(address))) {
        qCDebug(lcLists).noquote() << "❌ 封面地址不是 http(s)，不下载";
        done(QPixmap(), QString());
        return;
    }
    if (const QPixmap *cover = m_covers.object(address)) {
        done(*cover, QString());
        return;
    }
    if (const Failure *failure = m_failures.object(address)) {
        if (!failure->retry.hasExpired()) {
            done(QPixmap(), failure->error);
            return;
        }
        m_failures.remove(address);
    }
    const bool running = m_waiting.contains(address);
    m_waiting[address].append({context, std::move(done)});
    if (!running)
        fetch(address, timeoutMs);
}

void CoverLoader::fetch(const QString &address, int timeoutMs)
{
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);

    QNetworkReply *reply = NetworkRequests::get(
        m_manager, NetworkRequests::make(QUrl(address), NetworkRequests::Agent::Browser), timeoutMs,
        [] { qCDebug(lcLists).noquote() << "⏱️ 封面下载超时，取消请求"; });
    limitSize(reply);
    m_replies.insert(address, reply);
    connect(reply, &QNetworkReply::finished, this,
            [this, address, reply] { finish(address, reply); });
}

void CoverLoader::release(const QString &address, const QObject *context)
{
    const auto found = m_waiting.find(address);
    if (found == m_waiting.end())
        return;
    found->removeIf(
        [context](const Waiter &waiter) { return !waiter.context || waiter.context == context; });
    if (!found->isEmpty())
        return;
    // Once the answer is in, it is decoded and kept for the rows that come later.
    QNetworkReply *reply = m_replies.take(address);
    if (!reply)
        return;
    m_waiting.erase(found);
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void CoverLoader::finish(const QString &address, QNetworkReply *reply)
{
    reply->deleteLater();
    m_replies.remove(address);
    if (reply->error() != QNetworkReply::NoError || wasTooLarge(reply)) {
        qCDebug(lcLists).noquote()
            << "❌ 封面下载失败:"
            << (wasTooLarge(reply) ? QStringLiteral("too large") : reply->errorString());
        deliver(address, QPixmap(),
                reply->error() != QNetworkReply::NoError ? reply->errorString() : QString());
        return;
    }
    // Decoding a picture of some megabytes would stall the window.
    auto *decoding = new QFutureWatcher<QImage>(this);
    connect(decoding, &QFutureWatcherBase::finished, this, [this, address, decoding] {
        decoding->deleteLater();
        const QImage image = decoding->result();
        if (image.isNull())
            qCDebug(lcLists).noquote() << "❌ 封面下载失败: no image";
        deliver(address, image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    });
    if (!m_decoder) {
        // One thread of its own: covers come one after another, and however many rows
        // wait, the decoding never takes more than that.
        m_decoder = new QThreadPool(this);
        m_decoder->setMaxThreadCount(1);
    }
    decoding->setFuture(QtConcurrent::run(m_decoder, decodeScaled, reply->readAll()));
}

void CoverLoader::deliver(const QString &address, const QPixmap &cover, const QString &error)
{
    if (cover.isNull()) {
        m_failures.insert(address, new Failure{QDeadlineTimer(kRetryAfterMs), error}); // owned
    } else {
        qCDebug(lcLists).noquote() << "✅ 封面加载成功";
        m_covers.insert(address, new QPixmap(cover), kibOf(cover)); // the cache owns it
    }

    // Taken out first: a delivery may ask for this address again.
    const QList<Waiter> waiters = m_waiting.take(address);
    for (const Waiter &waiter : waiters)
        if (waiter.context)
            waiter.done(cover, error);
}

bool CoverLoader::isLoading(const QString &address) const
{
    return m_waiting.contains(address);
}

int CoverLoader::loadingCount() const
{
    return int(m_waiting.size());
}

void CoverLoader::clearCache()
{
    m_covers.clear();
    m_failures.clear();
}
