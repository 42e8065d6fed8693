#pragma once

#include "lists/trackrowdata.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class TrackRowWidget;

// The Converted list: rows are made lazily, a page of 20 at a time, as the user
// scrolls near the bottom, so a long history stays instant.
class TrackListWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;

    explicit TrackListWidget(QWidget *parent = nullptr);

    void setDataSource(const QList<TrackRowData> &records);
    void appendTrack(const TrackRowData &record);
    void clearList();
    void loadMoreData();

    QList<TrackRowWidget *> selectedRows() const;
    void setAllChecked(bool checked);

    int totalCount() const { return allTracks.size(); }
    int loadedCount() const { return loaded; }
    const QList<TrackRowWidget *> &rows() const { return rowWidgets; }
    QScrollArea *scrollArea() const { return scroll; }
    QLabel *loadingLabel() const;

public Q_SLOTS:
    void onScrollValueChanged(int value);
    void onTrackRemoved(TrackRowWidget *widget);

Q_SIGNALS:
    void loadingMoreData();
    void allDataLoaded();
    // A row left the list at the user's request (its file deleted, or cleared).
    void trackRemoved(const QString &filePath);

private:
    void showAllLoaded(QLabel *label);

    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *contentLayout = nullptr;
    QList<TrackRowData> allTracks;
    int loaded = 0;
    int pageSize = kPageSize;
    bool isLoading = false;
    QList<TrackRowWidget *> rowWidgets;
};
