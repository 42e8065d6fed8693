/*
 * Shows a long list of records through a small pool of row widgets that are moved and bound anew
 * as the view scrolls. Loading extends a prefix of the records page by page: m_checkedRows holds
 * one entry for each loaded record and m_tops one more than that, so they must change together
 * with m_loaded. Adding or removing loaded records ends in relayout(), which sets the content's
 * height and lets bindVisibleRows() match the pool to the view. Ticks travel both ways: bind()
 * writes them to a row, and the row's signal writes them back under the index its slot holds at
 * that moment.
 */
#include "lists/tracklistwidget.h"

#include "lists/trackrowwidget.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcLists, "sonorift.lists")

const char kLoadingStyle[] = "color: #999; padding: 20px; font-size: 12px;";
const char kDoneStyle[] = "color: #4CAF50; padding: 20px; font-size: 12px;";

// About 580 covers of 60 x 60.
constexpr int kCoverCacheKiB = 8 * 1024;

// The cost of a cached cover in KiB, computed in 64 bits and rounded down: 60 x 60 at 32 bits is
// 14400 bytes, so 14. The floor of 1 gives a null pixmap, kept for the default cover, a cost too;
// at 0 any number of them could pile up without evicting anything.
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
    , m_covers(kCoverCacheKiB)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    // The content follows the viewport's width, while its height comes from the minimum that
    // relayout() sets; that minimum is what makes the scroll range.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { border: none; background: white; }"));
    outer->addWidget(m_scroll);

    // No layout: rows and the label are placed by hand, at the heights of their records.
    m_content = new QWidget(m_scroll);
    m_label = new QLabel(tr("正在加载更多..."), m_content);
    m_label->setObjectName(QStringLiteral("loadingLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QLatin1String(kLoadingStyle));
    m_label->hide();
    m_scroll->setWidget(m_content);

    m_label->installEventFilter(this);
    m_content->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TrackListWidget::onScrollValueChanged);
}

QLabel *TrackListWidget::loadingLabel() const
{
    return m_label;
}

void TrackListWidget::setDataSource(const QList<TrackRowData> &records)
{
    clearList();
    m_allTracks = records;
    m_loaded = 0;
    qCDebug(lcLists).noquote() << "📚 设置数据源，总数:" << m_allTracks.size();
    // An empty data source comes here too and is reported as fully loaded.
    loadMoreData();
}

// Within the first page a new record is laid out at once. With 20 or more loaded it waits in
// m_allTracks until scrolling near the bottom, or another call of loadMoreData(), takes it.
void TrackListWidget::appendTrack(const TrackRowData &record)
{
    m_allTracks.append(record);
    if (m_loaded < m_pageSize)
        loadMoreData();
}

void TrackListWidget::clearList()
{
    qCDebug(lcLists).noquote() << "🗑️ 清空列表";
    // Unbound before the lists are emptied: a slot that kept its index would make placeRow() read
    // past the shortened m_tops once the content is resized.
    unbindAll();
    m_allTracks.clear();
    m_checkedRows.clear();
    m_tops = {0};
    m_loaded = 0;
    m_isLoading = false;
    m_covers.clear();
    relayout();
}

void TrackListWidget::showAllLoaded(QLabel *doneLabel)
{
    doneLabel->setText(tr("✓ 所有数据已加载"));
    setStyleOnce(doneLabel, kDoneStyle);
    doneLabel->show();
    // The label is the timer's context, so nothing runs if it is destroyed first. Hiding it sends
    // HideToParent, on which eventFilter() takes its height off the scroll range again.
    QTimer::singleShot(3000, doneLabel, &QLabel::hide);
}

void TrackListWidget::loadMoreData()
{
    if (m_isLoading) {
        qCDebug(lcLists).noquote() << "⏳ 正在加载中，跳过";
        return;
    }
    const int total = m_allTracks.size();
    // Reached when a call finds nothing left to take, not when the last page is taken, so
    // allDataLoaded does not accompany that page.
    if (m_loaded >= total) {
        qCDebug(lcLists).noquote() << "✅ 所有数据已加载完毕";
        showAllLoaded(m_label);
        Q_EMIT allDataLoaded();
        return;
    }

    // Set before the label changes and the signal goes out: it keeps eventFilter() from a relayout
    // halfway through, and turns away a loadMoreData() called by a receiver of loadingMoreData.
    m_isLoading = true;
    m_label->setText(tr("⏳ 正在加载更多..."));
    setStyleOnce(m_label, kLoadingStyle);
    m_label->show();
    Q_EMIT loadingMoreData();

    // With 45 records the successive ends are 20, 40 and 45.
    const int end = qMin(m_loaded + m_pageSize, total);
    qCDebug(lcLists).noquote() << "📥 开始加载更多数据，当前已加载:" << m_loaded << "总数:" << total;
    qCDebug(lcLists).noquote() << "🔢 本次加载:" << (end - m_loaded) << "条，从" << m_loaded << "到"
                               << end;

    // A page is only a longer scroll range; rows come when they scroll into view.
    m_checkedRows.resize(end);
    // Each new row appends its end, which is the top of the next: heights of 75, 90 and 75 turn
    // {0} into {0, 75, 165, 240}.
    m_tops.reserve(end + 1);
    for (int i = m_loaded; i < end; ++i)
        m_tops.append(m_tops.last() + heightOf(m_allTracks.at(i)));
    m_loaded = end;
    m_isLoading = false;
    qCDebug(lcLists).noquote() << "✅ 加载完成，已加载:" << m_loaded << "/" << total;

    if (m_loaded < total)
        m_label->hide();
    else
        showAllLoaded(m_label);
    // Needed even though eventFilter() also lays out: if the label's visibility did not change
    // just now, no event was sent for it.
    relayout();
}

QList<TrackRowData> TrackListWidget::selectedRows() const
{
    QList<TrackRowData> selected;
    for (int i = 0; i < m_loaded; ++i) {
        if (m_checkedRows.at(i))
            selected.append(m_allTracks.at(i));
    }
    return selected;
}

int TrackListWidget::selectedCount() const
{
    return int(std::count(m_checkedRows.cbegin(), m_checkedRows.cend(), true));
}

void TrackListWidget::setAllChecked(bool checked)
{
    // The list of ticks also covers records that have no widget at present. The bound rows are set
    // after it, and their signals write the same value back. Pages loaded later start unchecked.
    m_checkedRows.fill(checked);
    for (const Slot &slot : std::as_const(m_pool)) {
        if (slot.index >= 0)
            slot.row->setChecked(checked);
    }
}

// Builds the remaining records and tops in one pass, reusing the measured heights as differences
// between neighbouring tops. With tops {0, 75, 165, 240} and the middle row checked, the kept tops
// are 0, 75 and 75 + (240 - 165) = 150. Records not loaded yet are kept without a top.
int TrackListWidget::removeSelected()
{
    QStringList removed;
    QList<TrackRowData> kept;
    QList<int> keptTops{0};
    kept.reserve(m_allTracks.size());
    for (int i = 0; i < m_allTracks.size(); ++i) {
        if (i < m_loaded && m_checkedRows.at(i)) {
            // Made absolute as TrackRowWidget::setFilePath() does, so trackRemoved carries the
            // same form of path whichever way a row goes.
            removed.append(QFileInfo(m_allTracks.at(i).filePath).absoluteFilePath());
            continue;
        }
        kept.append(m_allTracks.at(i));
        if (i < m_loaded)
            keptTops.append(keptTops.last() + m_tops.at(i + 1) - m_tops.at(i));
    }
    if (removed.isEmpty())
        return 0;
    m_allTracks = kept;
    m_tops = keptTops;
    m_loaded -= int(removed.size());
    m_checkedRows = QList<bool>(m_loaded, false);
    // Slots may hold indexes from before the removal, so all are let go and relayout() binds the
    // view from scratch.
    unbindAll();
    relayout();
    for (const QString &path : std::as_const(removed))
        Q_EMIT trackRemoved(path);
    return int(removed.size());
}

QList<TrackRowWidget *> TrackListWidget::rows() const
{
    // The pool's order says nothing about the display, as slots are reused wherever one is free;
    // hence the sort by record.
    QList<Slot> bound;
    for (const Slot &slot : m_pool) {
        if (slot.index >= 0)
            bound.append(slot);
    }
    std::sort(bound.begin(), bound.end(),
              [](const Slot &a, const Slot &b) { return a.index < b.index; });
    QList<TrackRowWidget *> widgets;
    for (const Slot &slot : std::as_const(bound))
        widgets.append(slot.row);
    return widgets;
}

int TrackListWidget::recordIndexOf(const TrackRowWidget *row) const
{
    for (const Slot &slot : m_pool) {
        if (slot.row == row)
            return slot.index;
    }
    return -1;
}

void TrackListWidget::onScrollValueChanged(int value)
{
    bindVisibleRows();
    const int max = m_scroll->verticalScrollBar()->maximum();
    // A maximum of 0 means that the content fits the view. With a maximum of 900 the next page is
    // taken from value 800 on.
    if (max <= 0 || value < max - 100 || m_isLoading || m_loaded >= m_allTracks.size())
        return;
    qCDebug(lcLists).noquote() << "📜 滚动到底部，触发加载更多";
    loadMoreData();
}

void TrackListWidget::onTrackRemoved(TrackRowWidget *widget)
{
    qCDebug(lcLists).noquote() << "🗑️ 移除track widget";
    const int index = recordIndexOf(widget);
    if (index < 0)
        return;
    // Copied before relayout(), which may bind this same widget to another record and so change
    // its path.
    const QString path = widget->filePath();
    removeRecord(index);
    relayout();
    Q_EMIT trackRemoved(path);
}

bool TrackListWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_label && (type == QEvent::ShowToParent || type == QEvent::HideToParent)) {
        if (!m_isLoading)
            relayout(); // the label is the end of the scroll range while it shows
    } else if (watched == m_content && type == QEvent::Resize) {
        // The tops do not depend on the width, so the rows keep their places and are only
        // stretched.
        for (const Slot &slot : std::as_const(m_pool)) {
            if (slot.index >= 0)
                placeRow(slot);
        }
        m_label->resize(m_content->width(), m_label->height());
        bindVisibleRows();
    } else if (watched == m_scroll->viewport() && type == QEvent::Resize) {
        // A taller view uncovers rows without moving the scroll bar, so valueChanged would not
        // bind them.
        bindVisibleRows();
    }
    return QWidget::eventFilter(watched, event);
}

TrackRowWidget *TrackListWidget::makeRow()
{
    auto *row = new TrackRowWidget(m_content);
    row->hide();
    connect(row, &TrackRowWidget::requestRemoveRow, this, &TrackListWidget::onTrackRemoved);
    connect(row, &TrackRowWidget::checkStateChanged, this, [this, row](bool checked) {
        qCDebug(lcLists).noquote() << "复选框状态变化:" << checked;
        // Looked up when the signal comes, since the row serves different records over time; while
        // it is unbound the tick changes nothing.
        const int index = recordIndexOf(row);
        if (index >= 0)
            m_checkedRows[index] = checked;
    });
    // Scrolling back to a row does not read or fetch its cover again.
    connect(row, &TrackRowWidget::coverResolved, this,
            [this](const QString &source, const QPixmap &cover) {
                m_covers.insert(source, new QPixmap(cover), kibOf(cover)); // the cache owns it
            });
    return row;
}

void TrackListWidget::bind(Slot &slot, int index)
{
    const TrackRowData &record = m_allTracks.at(index);
    TrackRowWidget *row = slot.row;
    dropFocus(row);
    // Must come before setChecked(), whose signal stores the tick under this index. A row going
    // from checked record 3 to unchecked record 9 would otherwise untick record 3.
    slot.index = index;
    row->setTitle(record.title);
    row->setArtist(record.artist);
    row->setAlbum(record.album);
    row->setDuration(record.duration);
    // A cached null pixmap is a hit as well and shows the default cover. The pointer stays valid
    // during the call because setCoverPixmap() sends no coverResolved, so nothing is inserted that
    // could evict the entry.
    if (const QPixmap *cover = m_covers.object(record.coverUrl))
        row->setCoverPixmap(*cover);
    else
        row->setCoverUrl(record.coverUrl);
    row->setFilePath(record.filePath);
    row->setSaveDir(record.saveDir);
    row->setChecked(m_checkedRows.at(index));
    placeRow(slot);
    if (row->isHidden())
        row->show();
}

void TrackListWidget::unbindAll()
{
    for (Slot &slot : m_pool) {
        slot.index = -1;
        dropFocus(slot.row);
        slot.row->hide();
    }
}

// Takes a loaded record out and closes the gap; the caller runs relayout() afterwards. Removing
// record 1 from tops {0, 75, 165, 240} drops the 165 and takes its height of 90 off what follows,
// leaving {0, 75, 150}.
void TrackListWidget::removeRecord(int index)
{
    const int height = m_tops.at(index + 1) - m_tops.at(index);
    m_allTracks.removeAt(index);
    m_checkedRows.removeAt(index);
    m_tops.removeAt(index + 1);
    for (int i = index + 1; i < m_tops.size(); ++i)
        m_tops[i] -= height;
    --m_loaded;
    // The rows below move up with their records; the removed one is bound anew.
    for (Slot &slot : m_pool) {
        if (slot.index == index) {
            slot.index = -1;
        } else if (slot.index > index) {
            --slot.index;
            placeRow(slot);
        }
    }
}

// The slot must be bound: an index of -1 is no position in m_tops.
void TrackListWidget::placeRow(const Slot &slot) const
{
    slot.row->setGeometry(0, m_tops.at(slot.index), m_content->width(),
                          m_tops.at(slot.index + 1) - m_tops.at(slot.index));
}

int TrackListWidget::heightOf(const TrackRowData &record)
{
    // The title column keeps its minimum width at any list width, so the height follows
    // from the texts alone and stays right when the list is resized.
    if (!m_measurer) {
        // Made with the first record, not at start: a row's fonts cost the first frame.
        m_measurer = new TrackRowWidget(this);
        m_measurer->hide();
        // A widget that was never shown is not polished yet, and the sheet's fonts and padding
        // would be missing from its sizes.
        m_measurer->ensurePolished();
        m_content->setMinimumWidth(m_measurer->minimumSizeHint().width());
    }
    m_measurer->setTitle(record.title);
    m_measurer->setArtist(record.artist);
    m_measurer->setAlbum(record.album);
    m_measurer->setDuration(record.duration);
    const int width = qMax(m_content->width(), m_content->minimumWidth());
    return qMax(m_measurer->minimumHeight(), m_measurer->heightForWidth(width));
}

int TrackListWidget::indexAt(int y) const
{
    // The row whose span holds y; past the end, the last row.
    const auto end = m_tops.cbegin() + m_loaded + 1;
    // upper_bound() finds the first top beyond y, and the row before it holds y. With tops {0, 75,
    // 165, 240}, 74 gives 0, 75 gives 1, and 300 gives 3, cut to 2. An empty list gives 0, which
    // is no record, so callers must still check against m_loaded.
    const int index = int(std::upper_bound(m_tops.cbegin(), end, y) - m_tops.cbegin()) - 1;
    return qBound(0, index, qMax(0, m_loaded - 1));
}

void TrackListWidget::relayout()
{
    int height = m_tops.at(m_loaded);
    // isHidden() tells the label's own state, so its height counts even while the whole list is
    // not on screen.
    if (!m_label->isHidden()) {
        m_label->ensurePolished();
        const int labelHeight = m_label->sizeHint().height();
        m_label->setGeometry(0, height, m_content->width(), labelHeight);
        height += labelHeight;
    }
    m_content->setMinimumHeight(height);
    // Called directly as well, since a change of records that leaves the height as it was sends no
    // resize.
    bindVisibleRows();
}

void TrackListWidget::bindVisibleRows()
{
    const int top = m_scroll->verticalScrollBar()->value();
    // The range is first to last - 1. With rows of 75 in a view of 600 scrolled to 750, indexAt()
    // gives 10 and 18, so records 8 to 20 are bound if that many are loaded.
    const int first = qMax(0, indexAt(top) - kSpareRows);
    const int last = qMin(m_loaded, indexAt(top + m_scroll->viewport()->height()) + 1 + kSpareRows);

    QList<bool> present(qMax(0, last - first), false);
    QList<int> spare;
    for (int i = 0; i < m_pool.size(); ++i) {
        Slot &slot = m_pool[i];
        if (slot.index >= first && slot.index < last)
            present[slot.index - first] = true;
        else
            spare.append(i);
    }
    for (int index = first; index < last; ++index) {
        if (present.at(index - first))
            continue;
        if (spare.isEmpty()) {
            // The pool grows when no slot is free and is not shrunk, so it ends up as large as the
            // fullest view needed.
            m_pool.append({makeRow(), -1});
            spare.append(int(m_pool.size()) - 1);
        }
        bind(m_pool[spare.takeLast()], index);
    }
    for (int i : std::as_const(spare)) {
        m_pool[i].index = -1;
        if (!m_pool[i].row->isHidden()) {
            dropFocus(m_pool[i].row);
            m_pool[i].row->hide();
        }
    }
}
