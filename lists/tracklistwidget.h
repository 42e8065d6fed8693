#pragma once

#include "lists/trackrowdata.h"

#include <QCache>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QScrollArea;
class TrackRowWidget;

// The Converted list. Records are taken in a page of 20 at a time as the user scrolls near
// the bottom, but only the rows in view (and a few beyond) are widgets: they stand where a
// box layout would put them in a content widget as tall as every loaded row, and are bound
// to other records as the user scrolls, so a long history costs what one screen of rows
// costs.
class TrackListWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;
    // Rows bound beyond each edge of the view, so that a small scroll binds nothing.
    static constexpr int kSpareRows = 2;

    explicit TrackListWidget(QWidget *parent = nullptr);

    void setDataSource(const QList<TrackRowData> &records);
    void appendTrack(const TrackRowData &record);
    void clearList();
    void loadMoreData();

    // The checked records among the loaded ones, in display order, shown or not.
    QList<TrackRowData> selectedRows() const;
    int selectedCount() const;
    // Checks or unchecks every loaded record.
    void setAllChecked(bool checked);
    // Removes the checked records, each with trackRemoved; returns how many.
    int removeSelected();

    int totalCount() const { return m_allTracks.size(); }
    int loadedCount() const { return m_loaded; }
    // The row widgets bound to records, in display order; only those near the view.
    QList<TrackRowWidget *> rows() const;
    // The record a row widget shows, -1 for none.
    int recordIndexOf(const TrackRowWidget *row) const;
    // Where the record's row begins in the content; for loadedCount(), the end of the rows.
    int rowTop(int index) const { return m_tops.at(index); }
    QScrollArea *scrollArea() const { return m_scroll; }
    QLabel *loadingLabel() const;

public Q_SLOTS:
    void onScrollValueChanged(int value);
    void onTrackRemoved(TrackRowWidget *widget);

Q_SIGNALS:
    void loadingMoreData();
    void allDataLoaded();
    // A row left the list at the user's request (its file deleted, or cleared).
    void trackRemoved(const QString &filePath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Slot
    {
        TrackRowWidget *row = nullptr;
        int index = -1; // the record shown, -1 while unbound
    };

    void showAllLoaded(QLabel *label);
    TrackRowWidget *makeRow();
    void bind(Slot &slot, int index);
    void unbindAll();
    void removeRecord(int index);
    // Sizes the content to the loaded rows, places the label below them and binds the rows
    // in view.
    void relayout();
    void bindVisibleRows();
    void placeRow(const Slot &slot) const;
    int heightOf(const TrackRowData &record);
    int indexAt(int y) const;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_label = nullptr;
    QList<TrackRowData> m_allTracks;
    QList<bool> m_checkedRows; // one for each loaded record
    int m_loaded = 0;
    int m_pageSize = kPageSize;
    bool m_isLoading = false;
    // tops[i] is where row i begins, one more for the end: a long title wraps to more lines
    // and makes its row taller, as in a layout.
    QList<int> m_tops{0};
    QList<Slot> m_pool;
    TrackRowWidget *m_measurer = nullptr; // never shown; sized like a row to read its height
    // Covers as the rows showed them, by source; null for the default cover.
    QCache<QString, QPixmap> m_covers;
};
