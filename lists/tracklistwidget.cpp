/*
 * Shows a list of records through a pool of recycled row widgets, so the number of widgets follows
 * the height of the view and not the length of the list. Records wait in allTracks until
 * loadMoreData() measures a page of them and raises `loaded`. From then on checkedRows holds one
 * mark per loaded record and tops one offset more than that, record i reaching from tops[i] to
 * tops[i + 1]. These must change together, before relayout() sizes the content and
 * bindVisibleRows() turns the scroll position into indexes and binds rows to them.
 */
#include "lists/tracklistwidget.h"

#include "lists/trackrowwidget.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kLoadingStyle[] = "color: #999; padding: 20px; font-size: 12px;";
const char kDoneStyle[] = "color: #4CAF50; padding: 20px; font-size: 12px;";

// About 580 covers of 60 x 60.
constexpr int kCoverCacheKiB = 8 * 1024;

// The cache cost of a pixmap in KiB: 60 x 60 at 32 bits is 14400 bytes, so 14. Anything under 1
// KiB, a null pixmap too, costs 1, as entries of cost 0 would never fill the cache. The product is
// taken in 64 bits so that a large image cannot overflow it.
int kibOf(const QPixmap &pixmap)
{
    return qMax(1, int(qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8 / 1024));
}

// A row that leaves its record gives up the keyboard focus: hidden, Qt would pass the focus
// on and the view would scroll to it; bound anew, the key would act on another record.
void dropFocus(QWidget *row)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && row->isAncestorOf(focus))
        focus->clearFocus();
}

void setStyleOnce(QWidget *widget, const char *style)
{
    // Setting a sheet polishes again even when it is the same one.
    if (widget->styleSheet() != QLatin1String(style))
        widget->setStyleSheet(QLatin1String(style));
}

} // namespace

TrackListWidget::TrackListWidget(QWidget *parent)
    : QWidget(parent)
    , covers(kCoverCacheKiB)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    scroll = new QScrollArea(this);
    // The content takes the viewport's width but never less than its own minimum height, so the
    // minimum that relayout() sets is what makes the scroll range.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { border: none; background: white; }"));
    outer->addWidget(scroll);

    // No layout: rows and the label are placed by hand, at the heights of their records.
    content = new QWidget(scroll);
    label = new QLabel(tr("正在加载更多..."), content);
    label->setObjectName(QStringLiteral("loadingLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QLatin1String(kLoadingStyle));
    label->hide();
    scroll->setWidget(content);

    // The label counts in the scroll range and the rows are placed by hand, so eventFilter() has
    // to follow the label's showing and hiding and both size changes.
    label->installEventFilter(this);
    content->installEventFilter(this);
    scroll->viewport()->installEventFilter(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TrackListWidget::onScrollValueChanged);
}

QLabel *TrackListWidget::loadingLabel() const
{
    return label;
}

// An empty list of records also goes through loadMoreData(), which then shows the end label and
// emits allDataLoaded().
void TrackListWidget::setDataSource(const QList<TrackRowData> &records)
{
    clearList();
    allTracks = records;
    loaded = 0;
    qDebug().noquote() << "📚 设置数据源，总数:" << allTracks.size();
    loadMoreData();
}

// Only a first page that is not full takes the record in at once; after that it waits in allTracks
// for the user to scroll to the end.
void TrackListWidget::appendTrack(const TrackRowData &record)
{
    allTracks.append(record);
    if (loaded < pageSize)
        loadMoreData();
}

void TrackListWidget::clearList()
{
    qDebug().noquote() << "🗑️ 清空列表";
    // Before tops shrinks: relayout() can resize the content, and eventFilter() then places the
    // bound rows by their indexes, which would lie beyond the new end.
    unbindAll();
    allTracks.clear();
    checkedRows.clear();
    tops = {0};
    loaded = 0;
    isLoading = false;
    covers.clear();
    relayout();
}

void TrackListWidget::showAllLoaded(QLabel *doneLabel)
{
    doneLabel->setText(tr("✓ 所有数据已加载"));
    setStyleOnce(doneLabel, kDoneStyle);
    doneLabel->show();
    // The label is the timer's context, so nothing runs if it is destroyed within the three
    // seconds. Hiding it brings eventFilter() to relayout(), which takes its height off the scroll
    // range.
    QTimer::singleShot(3000, doneLabel, &QLabel::hide);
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
        showAllLoaded(label);
        Q_EMIT allDataLoaded();
        return;
    }

    // While this is set, a slot of loadingMoreData() that asks for more is turned away, and
    // showing the label causes no relayout of a half-loaded page.
    isLoading = true;
    label->setText(tr("⏳ 正在加载更多..."));
    setStyleOnce(label, kLoadingStyle);
    label->show();
    Q_EMIT loadingMoreData();

    const int end = qMin(loaded + pageSize, total);
    qDebug().noquote() << "📥 开始加载更多数据，当前已加载:" << loaded << "总数:" << total;
    qDebug().noquote() << "🔢 本次加载:" << (end - loaded) << "条，从" << loaded << "到" << end;

    // A page is only a longer scroll range; rows come when they scroll into view.
    checkedRows.resize(end);
    tops.reserve(end + 1);
    for (int i = loaded; i < end; ++i)
        tops.append(tops.last() + heightOf(allTracks.at(i)));
    // Raised only once tops and checkedRows cover the page: measuring the first record can resize
    // the content and so run bindVisibleRows(), which trusts `loaded`.
    loaded = end;
    isLoading = false;
    qDebug().noquote() << "✅ 加载完成，已加载:" << loaded << "/" << total;

    if (loaded < total)
        label->hide();
    else
        showAllLoaded(label);
    relayout();
}

QList<TrackRowData> TrackListWidget::selectedRows() const
{
    QList<TrackRowData> selected;
    for (int i = 0; i < loaded; ++i) {
        if (checkedRows.at(i))
            selected.append(allTracks.at(i));
    }
    return selected;
}

int TrackListWidget::selectedCount() const
{
    return int(std::count(checkedRows.cbegin(), checkedRows.cend(), true));
}

// Reaches the loaded records only; those of later pages still arrive unchecked. The marks live in
// checkedRows, and the bound rows are merely brought in line with them.
void TrackListWidget::setAllChecked(bool checked)
{
    checkedRows.fill(checked);
    for (const Slot &slot : std::as_const(pool)) {
        if (slot.index >= 0)
            slot.row->setChecked(checked);
    }
}

// Rebuilds the list in one pass, adding up the heights of the kept records. With tops {0, 70, 150,
// 220} and record 1 checked, the new tops are {0, 70, 140}. Records not loaded yet are kept. With
// nothing checked it returns 0 and leaves the list and its rows alone.
int TrackListWidget::removeSelected()
{
    QStringList removed;
    QList<TrackRowData> kept;
    QList<int> keptTops{0};
    kept.reserve(allTracks.size());
    for (int i = 0; i < allTracks.size(); ++i) {
        if (i < loaded && checkedRows.at(i)) {
            removed.append(QFileInfo(allTracks.at(i).filePath).absoluteFilePath());
            continue;
        }
        kept.append(allTracks.at(i));
        if (i < loaded)
            keptTops.append(keptTops.last() + tops.at(i + 1) - tops.at(i));
    }
    if (removed.isEmpty())
        return 0;
    allTracks = kept;
    tops = keptTops;
    loaded -= int(removed.size());
    checkedRows = QList<bool>(loaded, false);
    // The indexes in the pool still count the removed records, so they must go before relayout()
    // can place a row by them.
    unbindAll();
    relayout();
    // Emitted last, so that a slot which looks at the list finds it complete without the removed
    // records.
    for (const QString &path : std::as_const(removed))
        Q_EMIT trackRemoved(path);
    return int(removed.size());
}

QList<TrackRowWidget *> TrackListWidget::rows() const
{
    QList<Slot> bound;
    for (const Slot &slot : pool) {
        if (slot.index >= 0)
            bound.append(slot);
    }
    // Recycling leaves the pool in no useful order; sorted by index, the rows come out from top to
    // bottom, including the spare ones just outside the view.
    std::sort(bound.begin(), bound.end(),
              [](const Slot &a, const Slot &b) { return a.index < b.index; });
    QList<TrackRowWidget *> widgets;
    for (const Slot &slot : std::as_const(bound))
        widgets.append(slot.row);
    return widgets;
}

// -1 stands both for a row that is not in the pool and for one that is bound to no record.
int TrackListWidget::recordIndexOf(const TrackRowWidget *row) const
{
    for (const Slot &slot : pool) {
        if (slot.row == row)
            return slot.index;
    }
    return -1;
}

void TrackListWidget::onScrollValueChanged(int value)
{
    bindVisibleRows();
    const int max = scroll->verticalScrollBar()->maximum();
    // Loading starts within 100 pixels of the end: with a maximum of 5000, from 4900 on. A maximum
    // of 0 means that there is nothing to scroll.
    if (max <= 0 || value < max - 100 || isLoading || loaded >= allTracks.size())
        return;
    qDebug().noquote() << "📜 滚动到底部，触发加载更多";
    loadMoreData();
}

void TrackListWidget::onTrackRemoved(TrackRowWidget *widget)
{
    qDebug().noquote() << "🗑️ 移除track widget";
    const int index = recordIndexOf(widget);
    if (index < 0)
        return;
    // Read before relayout(), which may bind this very widget to another record.
    const QString path = widget->filePath();
    removeRecord(index);
    relayout();
    Q_EMIT trackRemoved(path);
}

bool TrackListWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == label && (type == QEvent::ShowToParent || type == QEvent::HideToParent)) {
        // loadMoreData() shows the label before its page is measured and calls relayout() itself
        // at the end.
        if (!isLoading)
            relayout(); // the label is the end of the scroll range while it shows
    } else if (watched == content && type == QEvent::Resize) {
        // Only the width is new here; offsets and heights still come from tops.
        for (const Slot &slot : std::as_const(pool)) {
            if (slot.index >= 0)
                placeRow(slot);
        }
        label->resize(content->width(), label->height());
        bindVisibleRows();
    } else if (watched == scroll->viewport() && type == QEvent::Resize) {
        bindVisibleRows();
    }
    return QWidget::eventFilter(watched, event);
}

TrackRowWidget *TrackListWidget::makeRow()
{
    auto *row = new TrackRowWidget(content);
    row->hide();
    connect(row, &TrackRowWidget::requestRemoveRow, this, &TrackListWidget::onTrackRemoved);
    connect(row, &TrackRowWidget::checkStateChanged, this, [this, row](bool checked) {
        qDebug().noquote() << "复选框状态变化:" << checked;
        // Looked up at the time of the signal, as the row shows different records over its life.
        const int index = recordIndexOf(row);
        if (index >= 0)
            checkedRows[index] = checked;
    });
    // Scrolling back to a row does not read or fetch its cover again.
    connect(row, &TrackRowWidget::coverResolved, this,
            [this](const QString &source, const QPixmap &cover) {
                covers.insert(source, new QPixmap(cover), kibOf(cover)); // the cache owns it
            });
    return row;
}

void TrackListWidget::bind(Slot &slot, int index)
{
    const TrackRowData &record = allTracks.at(index);
    TrackRowWidget *row = slot.row;
    dropFocus(row);
    // Set ahead of the setters: a checkStateChanged raised by setChecked() finds its record
    // through this index, and the old one would put the mark on the record shown before.
    slot.index = index;
    row->setTitle(record.title);
    row->setArtist(record.artist);
    row->setAlbum(record.album);
    row->setDuration(record.duration);
    if (const QPixmap *cover = covers.object(record.coverUrl))
        row->setCoverPixmap(*cover);
    else
        row->setCoverUrl(record.coverUrl);
    row->setFilePath(record.filePath);
    row->setSaveDir(record.saveDir);
    row->setChecked(checkedRows.at(index));
    placeRow(slot);
    if (row->isHidden())
        row->show();
}

void TrackListWidget::unbindAll()
{
    for (Slot &slot : pool) {
        slot.index = -1;
        dropFocus(slot.row);
        slot.row->hide();
    }
}

// Needs an index below `loaded`, and a relayout() afterwards, which reuses or hides the row left
// without a record. Removing record 1 from tops {0, 70, 150, 220} drops the 150 and takes its
// height of 80 off the rest, giving {0, 70, 140}.
void TrackListWidget::removeRecord(int index)
{
    const int height = tops.at(index + 1) - tops.at(index);
    allTracks.removeAt(index);
    checkedRows.removeAt(index);
    tops.removeAt(index + 1);
    for (int i = index + 1; i < tops.size(); ++i)
        tops[i] -= height;
    --loaded;
    // The rows below move up with their records; the removed one is bound anew.
    for (Slot &slot : pool) {
        if (slot.index == index) {
            slot.index = -1;
        } else if (slot.index > index) {
            --slot.index;
            placeRow(slot);
        }
    }
}

void TrackListWidget::placeRow(const Slot &slot) const
{
    slot.row->setGeometry(0, tops.at(slot.index), content->width(),
                          tops.at(slot.index + 1) - tops.at(slot.index));
}

int TrackListWidget::heightOf(const TrackRowData &record)
{
    // The title column keeps its minimum width at any list width, so the height follows
    // from the texts alone and stays right when the list is resized.
    if (!measurer) {
        // Made with the first record, not at start: a row's fonts cost the first frame.
        measurer = new TrackRowWidget(this);
        measurer->hide();
        measurer->ensurePolished();
        content->setMinimumWidth(measurer->minimumSizeHint().width());
    }
    measurer->setTitle(record.title);
    measurer->setArtist(record.artist);
    measurer->setAlbum(record.album);
    measurer->setDuration(record.duration);
    // The content may not have been laid out yet and be narrower than its minimum, which would
    // give too great a height.
    const int width = qMax(content->width(), content->minimumWidth());
    return qMax(measurer->minimumHeight(), measurer->heightForWidth(width));
}

int TrackListWidget::indexAt(int y) const
{
    // The row whose span holds y; past the end, the last row.
    const auto end = tops.cbegin() + loaded + 1;
    // upper_bound finds the first offset beyond y, and the row before it holds y. With tops {0,
    // 70, 150}, 69 gives row 0 and 70 gives row 1, while 200 would give 2 and is held to 1. An
    // empty list gives 0.
    const int index = int(std::upper_bound(tops.cbegin(), end, y) - tops.cbegin()) - 1;
    return qBound(0, index, qMax(0, loaded - 1));
}

void TrackListWidget::relayout()
{
    int height = tops.at(loaded);
    // isHidden() tells whether the label itself was hidden, so its height also counts while the
    // whole list is not on screen yet.
    if (!label->isHidden()) {
        label->ensurePolished();
        const int labelHeight = label->sizeHint().height();
        label->setGeometry(0, height, content->width(), labelHeight);
        height += labelHeight;
    }
    content->setMinimumHeight(height);
    // Called outright, since a content height that stays the same brings no resize event although
    // the records may have changed.
    bindVisibleRows();
}

// Rows whose record is still in range keep it, so a short scroll binds only the records that came
// in. The others become spare, serve the missing indexes first and are hidden if left over. The
// pool grows when the spares run out.
void TrackListWidget::bindVisibleRows()
{
    const int top = scroll->verticalScrollBar()->value();
    const int first = qMax(0, indexAt(top) - kSpareRows);
    // One past the last record to bind. Without loaded records both ends are 0, and all rows
    // become spare.
    const int last = qMin(loaded, indexAt(top + scroll->viewport()->height()) + 1 + kSpareRows);

    QList<bool> present(qMax(0, last - first), false);
    // Positions in the pool rather than pointers, because appending a slot below can move the
    // others in memory.
    QList<int> spare;
    for (int i = 0; i < pool.size(); ++i) {
        Slot &slot = pool[i];
        if (slot.index >= first && slot.index < last)
            present[slot.index - first] = true;
        else
            spare.append(i);
    }
    for (int index = first; index < last; ++index) {
        if (present.at(index - first))
            continue;
        if (spare.isEmpty()) {
            pool.append({makeRow(), -1});
            spare.append(int(pool.size()) - 1);
        }
        bind(pool[spare.takeLast()], index);
    }
    for (int i : std::as_const(spare)) {
        pool[i].index = -1;
        if (!pool[i].row->isHidden()) {
            dropFocus(pool[i].row);
            pool[i].row->hide();
        }
    }
}
