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
    , m_info(track)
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

    m_titleLabel->setText(m_info.title);
    m_artistLabel->setText(m_info.artist);
    loadDefaultCover();
    m_statusText = tr("等待下载…");
    showStatus();

    setCover(m_info.coverUrl);
}

TrackItemWidget::~TrackItemWidget() = default;

void TrackItemWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TrackItemWidget"));
    resize(800, 110);
    setMinimumSize(0, 110);
    setMaximumSize(16777215, 120);

    m_mainLayout = new QHBoxLayout(this);
    m_mainLayout->setObjectName(QStringLiteral("mainLayout"));
    m_mainLayout->setSpacing(16);
    m_mainLayout->setContentsMargins(16, 16, 16, 16);

    m_coverLabel = new QLabel(this);
    m_coverLabel->setObjectName(QStringLiteral("coverLabel"));
    m_coverLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_coverLabel->setMinimumSize(70, 70);
    m_coverLabel->setMaximumSize(70, 70);
    m_coverLabel->setAlignment(Qt::AlignCenter);
    m_mainLayout->addWidget(m_coverLabel);

    m_infoLayout = new QVBoxLayout();
    m_infoLayout->setObjectName(QStringLiteral("infoLayout"));
    m_infoLayout->setSpacing(6);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setLayoutDirection(Qt::LeftToRight);
    m_infoLayout->addWidget(m_titleLabel);

    m_artistLabel = new QLabel(this);
    m_artistLabel->setObjectName(QStringLiteral("artistLabel"));
    m_infoLayout->addWidget(m_artistLabel);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // The row's width comes from the page, never from a long status; see showStatus().
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored,
                                 m_statusLabel->sizePolicy().verticalPolicy());
    m_statusLabel->installEventFilter(this);
    m_infoLayout->addWidget(m_statusLabel);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setMaximumWidth(550);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_infoLayout->addWidget(m_progressBar);

    m_mainLayout->addLayout(m_infoLayout);

    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void TrackItemWidget::retranslateUi()
{
    m_coverLabel->setText(QString());
    m_titleLabel->setText(tr("Song Title"));
    m_artistLabel->setText(tr("Artist Name"));
    m_statusText = tr("Waiting to download...");
    showStatus();
}

void TrackItemWidget::setTitle(const QString &text)
{
    m_titleLabel->setText(text);
    m_info.title = text;
}

void TrackItemWidget::setArtist(const QString &text)
{
    m_artistLabel->setText(text);
    m_info.artist = text;
}

void TrackItemWidget::setCover(const QString &source)
{
    if (!source.isEmpty() && source == m_pendingCover)
        return;
    m_pendingCover.clear();
    if (source == m_shownCover)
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
        m_shownCover = source;
        return;
    }
    m_pendingCover = source;
    const auto show = [this, source](const QPixmap &cover, const QString &) {
        if (m_pendingCover != source)
            return; // another cover was asked for meanwhile
        m_pendingCover.clear();
        if (cover.isNull())
            return; // a failed fetch keeps the cover shown
        m_coverLabel->setPixmap(cover);
        m_shownCover = source;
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
    m_statusText = text;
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
    return m_statusText;
}

bool TrackItemWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The label's width follows the row and the progress bar beside it.
    if (watched == m_statusLabel && event->type() == QEvent::Resize)
        showStatus();
    return QWidget::eventFilter(watched, event);
}

void TrackItemWidget::showStatus()
{
    // A failure reason can be a long line of yt-dlp's: it ends in "…" at the edge of the
    // row and is shown whole as the tooltip.
    const QString line = QString(m_statusText).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = m_statusLabel->fontMetrics().elidedText(
        line, Qt::ElideRight, m_statusLabel->contentsRect().width());
    m_statusLabel->setText(shown);
    m_statusLabel->setToolTip(shown == m_statusText ? QString() : m_statusText);
}

void TrackItemWidget::loadDefaultCover()
{
    m_coverLabel->setPixmap(m_covers->defaultCover());
    m_shownCover.clear();
}
