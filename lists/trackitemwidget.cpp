#include "lists/trackitemwidget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

int coverTimeoutMs = 10000;

constexpr int kCoverSize = 60;

const char kProgressStyle[] = R"(
QProgressBar {
    background-color: #e5e7eb;
    border: none;
    border-radius: 3px;
    max-height: 10px;
}
QProgressBar::chunk {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6366f1, stop:1 #8b5cf6);
    border-radius: 3px;
}
)";

const char kRowStyle[] = R"(
QWidget#TrackItemWidget {
    background-color: white;
    border-radius: 6px;
    margin: 4px 8px;
    padding: 12px;
    border: 1px solid #e1e4e8;
}
QWidget#TrackItemWidget:hover {
    background-color: #f6f8fa;
    border: 1px solid #d0d7de;
}
)";

} // namespace

TrackItemWidget::TrackItemWidget(const TrackInfo &track, QWidget *parent)
    : QWidget(parent)
    , info(track)
{
    setupUi();

    m_progressBar->setFixedHeight(10);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setVisible(true);
    m_progressBar->setStyleSheet(QLatin1String(kProgressStyle));

    // Together with the form's maximum of 120 this pins the row's height.
    setMinimumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("TrackItemWidget"));
    // A QWidget subclass paints its style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(kRowStyle));

    titleLabel->setText(info.title);
    artistLabel->setText(info.artist);
    loadDefaultCover();
    statusLabel->setText(tr("等待下载…"));

    if (!info.coverUrl.isEmpty())
        loadCoverFromUrl(info.coverUrl);
}

TrackItemWidget::~TrackItemWidget()
{
    if (coverManager) {
        // Replies still running die with the manager after this row's labels are gone;
        // none of them may reach back into the row.
        const auto replies = coverManager->findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies)
            disconnect(reply, nullptr, this, nullptr);
        coverManager->deleteLater();
    }
}

void TrackItemWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TrackItemWidget"));
    resize(800, 110);
    setMinimumSize(0, 110);
    setMaximumSize(16777215, 120);

    mainLayout = new QHBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setSpacing(16);
    mainLayout->setContentsMargins(16, 16, 16, 16);

    m_coverLabel = new QLabel(this);
    m_coverLabel->setObjectName(QStringLiteral("coverLabel"));
    m_coverLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_coverLabel->setMinimumSize(70, 70);
    m_coverLabel->setMaximumSize(70, 70);
    m_coverLabel->setStyleSheet(QStringLiteral("border: 1px solid #e5e7eb;\nborder-radius: 8px;"));
    m_coverLabel->setAlignment(Qt::AlignCenter);
    mainLayout->addWidget(m_coverLabel);

    infoLayout = new QVBoxLayout();
    infoLayout->setObjectName(QStringLiteral("infoLayout"));
    infoLayout->setSpacing(6);

    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setLayoutDirection(Qt::LeftToRight);
    titleLabel->setStyleSheet(
        QStringLiteral("font-size: 12px;\nfont-weight: bold;\ncolor: #24292f;"));
    infoLayout->addWidget(titleLabel);

    artistLabel = new QLabel(this);
    artistLabel->setObjectName(QStringLiteral("artistLabel"));
    infoLayout->addWidget(artistLabel);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    infoLayout->addWidget(statusLabel);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setMaximumWidth(550);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    infoLayout->addWidget(m_progressBar);

    mainLayout->addLayout(infoLayout);

    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void TrackItemWidget::retranslateUi()
{
    m_coverLabel->setText(QString());
    titleLabel->setText(tr("Song Title"));
    artistLabel->setText(tr("Artist Name"));
    statusLabel->setText(tr("Waiting to download..."));
}

void TrackItemWidget::setTitle(const QString &text)
{
    titleLabel->setText(text);
    info.title = text;
}

void TrackItemWidget::setArtist(const QString &text)
{
    artistLabel->setText(text);
    info.artist = text;
}

void TrackItemWidget::setCover(const QString &source)
{
    if (source.isEmpty()) {
        loadDefaultCover();
        return;
    }
    if (source.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        loadCoverFromUrl(source);
        return;
    }
    const QPixmap image(source);
    if (image.isNull())
        loadDefaultCover();
    else
        showCover(image);
}

void TrackItemWidget::setProgress(int percent)
{
    const int value = qBound(0, percent, 100);
    m_progressBar->setValue(value);
    m_progressBar->setVisible(value < 100);
}

void TrackItemWidget::setStatus(const QString &text)
{
    statusLabel->setText(text);

    // Looked up on every call so that the rules follow a language change.
    if (text == tr("下载完成") || text == tr("下载失败") || text.contains(tr("失败")) ||
        text.contains(tr("错误"))) {
        m_progressBar->setVisible(false);
        return;
    }
    if (text == tr("下载中…") || text == tr("等待下载…") || text.contains(tr("下载")) ||
        text.contains(tr("等待")))
        m_progressBar->setVisible(true);
}

void TrackItemWidget::setProgressVisible(bool visible)
{
    m_progressBar->setVisible(visible);
}

QString TrackItemWidget::status() const
{
    return statusLabel->text();
}

int TrackItemWidget::coverTimeout()
{
    return coverTimeoutMs;
}

void TrackItemWidget::setCoverTimeoutForTesting(int ms)
{
    coverTimeoutMs = ms;
}

void TrackItemWidget::loadDefaultCover()
{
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
    showCover(image);
}

void TrackItemWidget::loadCoverFromUrl(const QString &address)
{
    if (!coverManager)
        coverManager = new QNetworkAccessManager(this);

    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("User-Agent", "Mozilla/5.0");
    QNetworkReply *reply = coverManager->get(request);

    // The reply is the timer's context, so a released reply never sees it fire.
    QTimer::singleShot(coverTimeoutMs, reply, [reply] {
        if (reply->isRunning()) {
            qDebug().noquote() << "⏱️ 封面下载超时，取消请求";
            reply->abort();
        }
    });

    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply->error() == QNetworkReply::NoError) {
            const QPixmap image = QPixmap::fromImage(QImage::fromData(reply->readAll()));
            if (!image.isNull()) {
                showCover(image);
                qDebug().noquote() << "✅ 封面加载成功";
            }
        }
        reply->deleteLater();
    });
}

void TrackItemWidget::showCover(const QPixmap &image)
{
    m_coverLabel->setPixmap(
        image.scaled(kCoverSize, kCoverSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
