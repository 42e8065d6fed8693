#include "lists/trackitemwidget.h"

#include "lists/coverloader.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// One sheet for the row and its children, set before they exist: a sheet of their own
// would be parsed for each child, and a sheet set on the row afterwards polishes them all
// again. With thousands of rows that was most of the cost of making one.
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
QLabel#coverLabel {
    border: 1px solid #e5e7eb;
    border-radius: 8px;
}
QLabel#titleLabel {
    font-size: 12px;
    font-weight: bold;
    color: #24292f;
}
QProgressBar#progressBar {
    background-color: #e5e7eb;
    border: none;
    border-radius: 3px;
    max-height: 10px;
}
QProgressBar#progressBar::chunk {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6366f1, stop:1 #8b5cf6);
    border-radius: 3px;
}
)";

const QString &rowStyle()
{
    static const QString style = QString::fromLatin1(kRowStyle);
    return style;
}

} // namespace

TrackItemWidget::TrackItemWidget(const TrackInfo &track, QWidget *parent)
    : TrackItemWidget(track, Timing(), parent)
{
}

TrackItemWidget::TrackItemWidget(const TrackInfo &track, const Timing &timing, QWidget *parent)
    : TrackItemWidget(track, timing, CoverLoader::instance(), parent)
{
}

TrackItemWidget::TrackItemWidget(const TrackInfo &track, const Timing &timing, CoverLoader *covers,
                                 QWidget *parent)
    : QWidget(parent)
    , m_timing(timing)
    , m_covers(covers)
    , info(track)
{
    setObjectName(QStringLiteral("TrackItemWidget"));
    setStyleSheet(rowStyle());
    setupUi();

    m_progressBar->setFixedHeight(10);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setVisible(true);

    // Together with the form's maximum of 120 this pins the row's height.
    setMinimumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A QWidget subclass paints its style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);

    titleLabel->setText(info.title);
    artistLabel->setText(info.artist);
    loadDefaultCover();
    statusText = tr("等待下载…");
    showStatus();

    setCover(info.coverUrl);
}

TrackItemWidget::~TrackItemWidget() = default;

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
    m_coverLabel->setAlignment(Qt::AlignCenter);
    mainLayout->addWidget(m_coverLabel);

    infoLayout = new QVBoxLayout();
    infoLayout->setObjectName(QStringLiteral("infoLayout"));
    infoLayout->setSpacing(6);

    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setLayoutDirection(Qt::LeftToRight);
    infoLayout->addWidget(titleLabel);

    artistLabel = new QLabel(this);
    artistLabel->setObjectName(QStringLiteral("artistLabel"));
    infoLayout->addWidget(artistLabel);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // The row's width comes from the page, never from a long status; see showStatus().
    statusLabel->setSizePolicy(QSizePolicy::Ignored, statusLabel->sizePolicy().verticalPolicy());
    statusLabel->installEventFilter(this);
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
    statusText = tr("Waiting to download...");
    showStatus();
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
    if (!source.isEmpty() && source == pendingCover)
        return;
    pendingCover.clear();
    if (source == shownCover)
        return;
    if (source.isEmpty()) {
        loadDefaultCover();
        return;
    }
    if (!source.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        const QPixmap image = m_covers->localCover(source);
        if (image.isNull()) {
            loadDefaultCover();
            return;
        }
        m_coverLabel->setPixmap(CoverLoader::scaled(image));
        shownCover = source;
        return;
    }
    pendingCover = source;
    const auto show = [this, source](const QPixmap &cover, const QString &) {
        if (pendingCover != source)
            return; // another cover was asked for meanwhile
        pendingCover.clear();
        if (cover.isNull())
            return; // a failed fetch keeps the cover shown
        m_coverLabel->setPixmap(cover);
        shownCover = source;
    };
    // The row is the context: a row gone before the answer is never reached.
    m_covers->load(source, m_timing.coverTimeoutMs, this, show);
}

void TrackItemWidget::setProgress(int percent)
{
    const int value = qBound(0, percent, 100);
    m_progressBar->setValue(value);
    m_progressBar->setVisible(value < 100);
}

void TrackItemWidget::setStatus(const QString &text)
{
    statusText = text;
    showStatus();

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
    return statusText;
}

bool TrackItemWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The label's width follows the row and the progress bar beside it.
    if (watched == statusLabel && event->type() == QEvent::Resize)
        showStatus();
    return QWidget::eventFilter(watched, event);
}

void TrackItemWidget::showStatus()
{
    // A failure reason can be a long line of yt-dlp's: it ends in "…" at the edge of the
    // row and is shown whole as the tooltip.
    const QString line = QString(statusText).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = statusLabel->fontMetrics().elidedText(
        line, Qt::ElideRight, statusLabel->contentsRect().width());
    statusLabel->setText(shown);
    statusLabel->setToolTip(shown == statusText ? QString() : statusText);
}

void TrackItemWidget::loadDefaultCover()
{
    m_coverLabel->setPixmap(m_covers->defaultCover());
    shownCover.clear();
}
