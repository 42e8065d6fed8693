#pragma once

#include "lists/downloadedtrack.h"

#include <QList>
#include <QMainWindow>
#include <QSet>

class AppleMusicParser;
class AppleMusicTokenManager;
class MainWindowForm;
class QButtonGroup;
class QLabel;
class TrackItemWidget;
class TrackListWidget;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The form's widgets, for the classes and tests that drive the window.
    MainWindowForm *form() const { return ui; }
    QLabel *emptyStateText() const { return emptyStateLabel; }
    QLabel *emptyStatePicture() const { return emptyIconLabel; }
    int titleBarHeight() const;
    AppleMusicParser *catalogParser() const { return parser; }
    QString catalogToken() const { return appleMusicToken; }
    TrackListWidget *convertedList() const { return trackList; }
    const QList<DownloadedTrack> &finishedTracks() const { return downloadedTracks; }

    // The text of the folder field, or the user's music folder when it is empty.
    QString outputDirectory() const;

    // A finished track: kept in this run's history and listed on the Converted page.
    void recordDownloaded(const DownloadedTrack &track);
    void refreshDownloadedList();
    void addDownloadedItem(const DownloadedTrack &track);
    void deleteSelectedItems();
    QString updateDownloadedStatus();

public Q_SLOTS:
    void on_btnDownload_clicked();
    void on_btnDownloading_clicked();
    void on_btnDownloaded_clicked();
    void on_btnSettings_clicked();
    void onAboutClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createEmptyState();
    // Shows the empty state of the Converting page while it has no rows and nothing
    // waits, placed by the page's current size.
    void updateEmptyState();

    void onTokenReady(const QString &token);

    bool refreshingDownloaded = false;
    AppleMusicTokenManager *tokenManager = nullptr;
    QString appleMusicToken;
    AppleMusicParser *parser = nullptr;
    MainWindowForm *ui = nullptr;
    QButtonGroup *navigationGroup = nullptr;
    TrackListWidget *trackList = nullptr;
    QList<DownloadedTrack> downloadedTracks;
    QSet<QString> deletedPaths;
    QList<TrackItemWidget *> downloadRows;
    QLabel *emptyStateLabel = nullptr;
    QLabel *emptyIconLabel = nullptr;
};
