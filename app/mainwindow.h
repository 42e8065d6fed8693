#pragma once

#include "app/mainwindowtimings.h"
#include "catalog/linkbatch.h"
#include "catalog/trackinfo.h"
#include "lists/downloadedtrack.h"
#include "pipeline/downloadqueue.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class AppleMusicParser;
class CustomTitleBar;
class AppleMusicTokenManager;
class MainWindowForm;
class QButtonGroup;
class QLabel;
class QTimer;
class TrackItemWidget;
class ProcessRunner;
class TrackListWidget;
class YtDlpUpdater;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    explicit MainWindow(const MainWindowTimings &timings, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The form's widgets, for the classes and tests that drive the window.
    // Starts the program again after a language change; returns whether it started.
    using RestartLauncher =
        std::function<bool(const QString &program, const QStringList &arguments)>;

    MainWindowForm *form() const { return m_ui; }
    QLabel *emptyStateText() const { return m_emptyStateLabel; }
    QLabel *emptyStatePicture() const { return m_emptyIconLabel; }
    int titleBarHeight() const;
    CustomTitleBar *customTitleBar() const { return m_titleBar; }
    YtDlpUpdater *toolUpdater() const { return m_updater; }
    AppleMusicParser *catalogParser() const { return m_parser; }
    AppleMusicTokenManager *catalogTokens() const { return m_tokenManager; }
    QString catalogToken() const { return m_appleMusicToken; }
    TrackListWidget *convertedList() const { return m_trackList; }
    const QList<DownloadedTrack> &finishedTracks() const { return m_downloadedTracks; }

    // The text of the folder field, or the user's music folder when it is empty.
    QString outputDirectory() const;

    // A finished track: kept in this run's history and listed on the Converted page.
    void recordDownloaded(const DownloadedTrack &track);
    void forgetDownloaded(const QString &filePath);
    void refreshDownloadedList();
    void addDownloadedItem(const DownloadedTrack &track);
    void deleteSelectedItems();
    QString updateDownloadedStatus();

public Q_SLOTS:
    void on_btnDownload_clicked();
    void on_btnDownloading_clicked();
    void on_btnDownloaded_clicked();
    void on_btnSettings_clicked();
    void onBrowsePathClicked();
    void onStartDownloadClicked();
    void onAboutClicked();
    void onHelpClicked();
    void onSupportClicked();
    void onLanguageChanged(const QString &language);
    void onTitleBarMinimize();
    void onTitleBarMaximize();
    void onTitleBarClose();

public:
    // Link intake and parse flow.
    static QStringList extractAppleMusicUrls(const QString &text);
    void processLinks(const QString &text);
    void showParsingStatus(bool visible, int linkCount);
    void updateParsingProgress(int current, int total, const QString &entry);
    // The card while a catalogue token is fetched before the links.
    void showTokenProgress(int attempt, int maxAttempts);
    bool isParsing() const;
    // The batch of links being resolved, null when none is.
    LinkBatch *currentLinkBatch() const { return m_linkBatch; }

    // The download queue.
    void startDownloadQueue();
    DownloadQueue *downloadQueue() const { return m_queue; }
    int activeDownloadCount() const { return m_queue->activeCount(); }
    int waitingCount() const { return m_queue->waitingCount(); }
    int concurrencyLimit() const { return m_queue->limit(); }
    // The batch's rows still on the Converting page, in batch order.
    QList<TrackItemWidget *> convertingRows() const;
    QLabel *parsingCard() const { return m_parsingStatusLabel; }
    QLabel *batchSummary() const { return m_batchSummaryLabel; }

    // Lets tests see the restart of a language change without starting a process.
    void setRestartLauncherForTesting(RestartLauncher launcher);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpFrame();
    // Closes this instance, its downloads stopped, and then starts the new one.
    void restartForLanguage();
    // Checks the sidebar button of the page that is shown.
    void highlightShownPage();
    void showUpdateDialog();
    // The update check at start, once.
    void startUpdateCheck();
    void createEmptyState();
    // Shows the empty state of the Converting page while it has no rows and nothing
    // waits, placed by the page's current size.
    void updateEmptyState();

    void onTokenReady(const QString &token);

    bool m_refreshingDownloaded = false;
    AppleMusicTokenManager *m_tokenManager = nullptr;
    QString m_appleMusicToken;
    AppleMusicParser *m_parser = nullptr;
    YtDlpUpdater *m_updater = nullptr;
    bool m_updateCheckStarted = false;
    MainWindowForm *m_ui = nullptr;
    CustomTitleBar *m_titleBar = nullptr;
    QButtonGroup *m_navigationGroup = nullptr;
    TrackListWidget *m_trackList = nullptr;
    QList<DownloadedTrack> m_downloadedTracks;
    void onTrackStarted(int index);
    void onTrackFinished(int index, ProcessRunner::Outcome outcome, const QString &reason,
                         const QString &filePath);
    void onBatchFinished(const DownloadQueue::Summary &summary);
    void makeRows(int count);
    void clearConvertingPage();
    QString parsingCardText(const QString &heading, const QString &line, bool entryLine) const;
    // Back on the Music page with the reason a batch gave no track.
    void reportUnresolvedBatch(const LinkBatch &batch);

    QList<TrackInfo> m_parsedTracks;
    DownloadQueue *m_queue = nullptr;
    // One entry per track of the batch: null until its row is made, and again once the
    // track finished well and its row left.
    QList<TrackItemWidget *> m_downloadRows;
    int m_rowsMade = 0;
    QTimer *m_rowMaker = nullptr; // makes the rows of a big batch a few at a time
    QLabel *m_batchSummaryLabel = nullptr;
    QString m_outputFormat = QStringLiteral("mp3");
    QString m_audioQuality = QStringLiteral("0");
    QLabel *m_parsingStatusLabel = nullptr;
    // A second Start Download while links are still being resolved is refused.
    QPointer<LinkBatch> m_linkBatch;
    QLabel *m_emptyStateLabel = nullptr;
    QLabel *m_emptyIconLabel = nullptr;
    const MainWindowTimings m_timings;
    RestartLauncher m_restartLauncher;
    // The language change has already asked about stopping the downloads.
    bool m_restartApproved = false;
};
