#include "lists/tracklistwidget.h"

#include "lists/trackrowwidget.h"

#include <QDebug>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kLoadingStyle[] = "color: #999; padding: 20px; font-size: 12px;";
const char kDoneStyle[] = "color: #4CAF50; padding: 20px; font-size: 12px;";

} // namespace

TrackListWidget::TrackListWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { border: none; background: white; }"));
    outer->addWidget(scroll);

    content = new QWidget(scroll);
    contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->setAlignment(Qt::AlignTop);

    auto *label = new QLabel(tr("正在加载更多..."), content);
    label->setObjectName(QStringLiteral("loadingLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QLatin1String(kLoadingStyle));
    label->hide();
    contentLayout->addWidget(label);
    contentLayout->addStretch();
    scroll->setWidget(content);

    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TrackListWidget::onScrollValueChanged);
}

QLabel *TrackListWidget::loadingLabel() const
{
    return content->findChild<QLabel *>(QStringLiteral("loadingLabel"));
}

void TrackListWidget::setDataSource(const QList<TrackRowData> &records)
{
    clearList();
    allTracks = records;
    loaded = 0;
    qDebug().noquote() << "📚 设置数据源，总数:" << allTracks.size();
    loadMoreData();
}

void TrackListWidget::appendTrack(const TrackRowData &record)
{
    allTracks.append(record);
    if (loaded < pageSize)
        loadMoreData();
}

void TrackListWidget::clearList()
{
    qDebug().noquote() << "🗑️ 清空列表";
    for (TrackRowWidget *row : std::as_const(rowWidgets)) {
        contentLayout->removeWidget(row);
        row->deleteLater();
    }
    rowWidgets.clear();
    allTracks.clear();
    loaded = 0;
    isLoading = false;
}

void TrackListWidget::showAllLoaded(QLabel *label)
{
    label->setText(tr("✓ 所有数据已加载"));
    label->setStyleSheet(QLatin1String(kDoneStyle));
    label->show();
    QTimer::singleShot(3000, label, &QLabel::hide);
}

void TrackListWidget::loadMoreData()
{
    if (isLoading) {
        qDebug().noquote() << "⏳ 正在加载中，跳过";
        return;
    }
    const int total = allTracks.size();
    if (loaded >= total) {
        qDebug().noquote() << "✅ 所有数据已加载完毕";
        if (QLabel *label = loadingLabel())
            showAllLoaded(label);
        Q_EMIT allDataLoaded();
        return;
    }

    isLoading = true;
    QLabel *label = loadingLabel();
    if (label) {
        label->setText(tr("⏳ 正在加载更多..."));
        label->setStyleSheet(QLatin1String(kLoadingStyle));
        label->show();
    }
    Q_EMIT loadingMoreData();

    const int end = qMin(loaded + pageSize, total);
    qDebug().noquote() << "📥 开始加载更多数据，当前已加载:" << loaded << "总数:" << total;
    qDebug().noquote() << "🔢 本次加载:" << (end - loaded) << "条，从" << loaded << "到" << end;

    // Rows go above the loading label and the stretch: take both out, add, put back.
    QLayoutItem *stretch =
        contentLayout->count() > 0 ? contentLayout->takeAt(contentLayout->count() - 1) : nullptr;
    QLayoutItem *labelItem = (contentLayout->count() > 0 && label)
                                 ? contentLayout->takeAt(contentLayout->count() - 1)
                                 : nullptr;

    for (int i = loaded; i < end; ++i) {
        const TrackRowData &record = allTracks.at(i);
        auto *row = new TrackRowWidget(content);
        row->setTitle(record.title);
        row->setArtist(record.artist);
        row->setAlbum(record.album);
        row->setDuration(record.duration);
        row->setCoverUrl(record.coverUrl);
        row->setFilePath(record.filePath);
        row->setSaveDir(record.saveDir);
        connect(row, &TrackRowWidget::requestRemoveRow, this, &TrackListWidget::onTrackRemoved);
        connect(row, &TrackRowWidget::checkStateChanged, this,
                [](bool checked) { qDebug().noquote() << "复选框状态变化:" << checked; });
        contentLayout->addWidget(row);
        rowWidgets.append(row);
    }

    if (labelItem && label) {
        contentLayout->addWidget(label);
        delete labelItem;
    }
    if (stretch)
        contentLayout->addItem(stretch);
    else
        contentLayout->addStretch();

    loaded = end;
    isLoading = false;
    qDebug().noquote() << "✅ 加载完成，已加载:" << loaded << "/" << total;

    if (label) {
        if (loaded < total)
            label->hide();
        else
            showAllLoaded(label);
    }
}

QList<TrackRowWidget *> TrackListWidget::selectedRows() const
{
    QList<TrackRowWidget *> selected;
    for (TrackRowWidget *row : rowWidgets) {
        if (row->isChecked())
            selected.append(row);
    }
    return selected;
}

void TrackListWidget::setAllChecked(bool checked)
{
    for (TrackRowWidget *row : std::as_const(rowWidgets))
        row->setChecked(checked);
}

void TrackListWidget::onScrollValueChanged(int value)
{
    const int max = scroll->verticalScrollBar()->maximum();
    if (max <= 0 || value < max - 100 || isLoading || loaded >= allTracks.size())
        return;
    qDebug().noquote() << "📜 滚动到底部，触发加载更多";
    loadMoreData();
}

void TrackListWidget::onTrackRemoved(TrackRowWidget *widget)
{
    qDebug().noquote() << "🗑️ 移除track widget";
    rowWidgets.removeOne(widget);
    contentLayout->removeWidget(widget);
    widget->deleteLater();

    const QString path = widget->filePath();
    for (int i = 0; i < allTracks.size(); ++i) {
        if (allTracks.at(i).filePath == path) {
            allTracks.removeAt(i);
            if (i < loaded)
                --loaded;
            break;
        }
    }
    Q_EMIT trackRemoved(path);
}
