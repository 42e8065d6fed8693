/*
 * Ties the whole application together: it builds the frameless window, resolves pasted links to
 * tracks, hands them to the download queue and shows their progress. A batch runs from
 * onStartDownloadClicked() through processLinks() and startDownloadQueue(); the queue's signals
 * then update one row per track, and finished tracks move to the downloaded list. m_parsedTracks,
 * m_downloadRows and the queue share the same track index. Several steps wait in nested event
 * loops, during which the window can be closed or deleted, so code after such a wait checks what
 * still exists.
 */
#include "app/mainwindow.h"

#include "app/customtitlebar.h"
#include "app/frameborder.h"
#include "app/frameresizer.h"
#include "app/mainwindowform.h"
#include "catalog/applemusicparser.h"
#include "catalog/applemusictokenmanager.h"
#include "catalog/linkbatch.h"
#include "catalog/trackinfo.h"
#include "links/linkmanager.h"
#include "links/linkopener.h"
#include "lists/trackitemwidget.h"
#include "lists/tracklistwidget.h"
#include "lists/trackrowdata.h"
#include "lists/trackrowwidget.h"
#include "pipeline/formatdialog.h"
#include "pipeline/processrunner.h"
#include "pipeline/settingsdialog.h"
#include "pipeline/toolpaths.h"
#include "pipeline/workfolder.h"
#include "platform/windowframe.h"
#include "resources/resourcepaths.h"
#include "updater/ytdlpupdatedialog.h"
#include "updater/ytdlpupdater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcMainWindow, "sonorift.mainwindow")

const char kNavigationButtonStyle[] = R"(
QToolButton {
    background: transparent;
    border: none;
    border-radius: 8px;
    padding: 12px 16px;
    text-align: left;
    font-size: 14px;
    color: #4b5563;
}
QToolButton:hover { background: rgba(99, 102, 241, 0.1); color: #4f46e5; }
QToolButton:checked { background: rgba(99, 102, 241, 0.15); color: #4f46e5; font-weight: 600; }
)";

const char kStartDownloadStyle[] = R"(
QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6366f1, stop:1 #8b5cf6);
    color: #ffffff;
    font-size: 14px;
    font-weight: 600;
    border: none;
    border-radius: 8px;
    padding: 12px 32px;
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #4f46e5, stop:1 #7c3aed);
}
QPushButton:pressed {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #4338ca, stop:1 #6d28d9);
}
)";

const char kBrowsePathStyle[] = R"(
QPushButton {
    background: #f3f4f6;
    color: #374151;
    border: 1px solid #d1d5db;
    border-radius: 8px;
    padding: 8px 24px;
    font-size: 12px;
    font-weight: 500;
}
QPushButton:hover { background: #e5e7eb; border-color: #9ca3af; }
QPushButton:pressed { background: #d1d5db; }
)";

const char kLinkInputStyle[] = R"(
QTextEdit {
    background: #ffffff;
    border: 1px solid #d1d5db;
    border-radius: 12px;
    padding: 12px;
    font-size: 11px;
    color: #374151;
}
QTextEdit:focus { border: 2px solid #6366f1; }
)";

// The Converting page with the window's rounded bottom-right corner; set by the frame and
// again whenever a batch fills the page.
const char kConvertingPageStyle[] =
    "QWidget#downloadingpage { background: #ffffff; border-bottom-right-radius: 10px; }";
// The 10 px radius here and in the page styles matches FrameBorder::kCornerRadius, which cuts the
// window's own shape. A change to one needs the same change to the others, or the page's curve and
// the border's arc no longer meet.
const char kTrackScrollStyle[] =
    "QScrollArea#scrollTrackList { border: none; background: #ffffff; "
    "border-bottom-right-radius: 10px; }"
    "QWidget#scrollAreaWidgetContents { background: #ffffff; border-bottom-right-radius: 10px; }";

const char kAboutStyle[] = R"(
QMessageBox { background: #ffffff; }
QMessageBox QLabel { color: #333333; font-size: 13px; }
QMessageBox QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #4f46e5, stop:1 #6366f1);
    color: #ffffff;
    font-size: 13px;
    border: none;
    border-radius: 6px;
    padding: 8px 24px;
    min-width: 80px;
}
QMessageBox QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #4338ca, stop:1 #4f46e5);
}
)";

// Rows made at once when a batch starts, and then on each turn of the event loop.
constexpr int kRowsAtOnce = 40;
// A batch of 100 tracks gets 40 rows before the queue starts and the other 60 in three turns of
// 20.
constexpr int kRowsPerTurn = 20;

// The longest the update check waits for the window's first frame.
constexpr int kFirstFrameWaitMs = 2000;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(MainWindowTimings(), parent)
{
}

// The order of the steps matters. The queue comes first because updateEmptyState(), reached from
// createEmptyState(), asks it for waiting tracks. The form follows, then the frame, which wraps
// the form's central widget. The rest fills in and connects what those steps created.
MainWindow::MainWindow(const MainWindowTimings &timings, QWidget *parent)
    : QMainWindow(parent)
    , m_ui(new MainWindowForm)
    , m_timings(timings)
    , m_restartLauncher([](const QString &program, const QStringList &arguments) {
        // A detached process is not tied to this one, so the new instance lives on after this one
        // quits.
        return QProcess::startDetached(program, arguments);
    })
{
    m_queue = new DownloadQueue(timings.downloads, timings.conversions, this);
    m_ui->setupUi(this);

    const QString navigationStyle = QLatin1String(kNavigationButtonStyle);
    for (QToolButton *button :
         {m_ui->btnDownload, m_ui->btnDownloading, m_ui->btnDownloaded, m_ui->btnSettings})
        button->setStyleSheet(navigationStyle);
    m_ui->btnStartDownload->setStyleSheet(QLatin1String(kStartDownloadStyle));

    // Needs the finished form: it moves the form's central widget into a container below the title
    // bar and styles the pages by name.
    setUpFrame();

    m_ui->editLinkInput->setLineWrapMode(QTextEdit::NoWrap);
    m_ui->editLinkInput->setWordWrapMode(QTextOption::NoWrap);
    m_ui->editLinkInput->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ui->editLinkInput->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ui->btnBrowsePath->setStyleSheet(QLatin1String(kBrowsePathStyle));
    m_ui->editLinkInput->setStyleSheet(QLatin1String(kLinkInputStyle));
    m_ui->editLinkInput->setPlaceholderText(
        tr("Paste Apple music link(s) here...") +
        QStringLiteral("\nhttps://music.apple.com/us/song/..."
                       "\nhttps://music.apple.com/us/playlist/..."
                       "\nhttps://music.apple.com/us/album/..."
                       "\nhttps://music.apple.com/us/artist/..."));

    createEmptyState();
    m_ui->stackedWidget->setCurrentWidget(m_ui->homepage);
    setWindowIcon(QIcon(ResourcePaths::logoIcon()));

    m_parser = new AppleMusicParser(timings.catalog, this);
    m_tokenManager = new AppleMusicTokenManager(timings.tokens, this);
    connect(m_tokenManager, &AppleMusicTokenManager::tokenReady, this, &MainWindow::onTokenReady);
    // Requested after the connection above, so a token that is delivered immediately still reaches
    // onTokenReady().
    m_tokenManager->fetchToken();

    m_ui->editSavePath->setText(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    // Work folders of a run that crashed or was killed; never one a running instance uses.
    WorkFolder::removeAbandoned(outputDirectory());
    m_ui->editSavePath->setPlaceholderText(tr("Select output folder..."));
    // The Browse button sits on the field's right end: its text stops short of it, so the
    // end of a long path stays in view.
    const int underButton = m_ui->editSavePath->geometry().right() - m_ui->btnBrowsePath->x() + 1;
    // A field whose right edge is at x 499 under a button starting at x 420 gives 80 covered
    // pixels, and the margin becomes 88. Zero or less means that the two do not overlap and the
    // field keeps its margins.
    if (underButton > 0)
        m_ui->editSavePath->setTextMargins(0, 0, underButton + 8, 0);

    m_navigationGroup = new QButtonGroup(this);
    // In an exclusive group, checking one button unchecks the others. The rest of the class relies
    // on that and checks just the button of the page it switches to.
    m_navigationGroup->setExclusive(true);
    for (QToolButton *button :
         {m_ui->btnDownload, m_ui->btnDownloading, m_ui->btnDownloaded, m_ui->btnSettings}) {
        button->setCheckable(true);
        m_navigationGroup->addButton(button);
    }
    m_ui->btnDownload->setChecked(true);
    connect(m_ui->btnDownload, &QToolButton::clicked, this, &MainWindow::on_btnDownload_clicked);
    connect(m_ui->btnDownloading, &QToolButton::clicked, this,
            &MainWindow::on_btnDownloading_clicked);
    connect(m_ui->btnDownloaded, &QToolButton::clicked, this,
            &MainWindow::on_btnDownloaded_clicked);
    connect(m_ui->btnSettings, &QToolButton::clicked, this, &MainWindow::on_btnSettings_clicked);

    // The first use of the link catalogue creates and loads it.
    connect(LinkManager::instance(), &LinkManager::languageChanged, this,
            &MainWindow::onLanguageChanged);

    m_trackList = new TrackListWidget(this);
    m_ui->scrollArea->setWidget(m_trackList); // deletes the form's placeholder contents
    // The form still pointed at the contents that setWidget() has just deleted, so the pointers
    // are cleared instead of left dangling.
    m_ui->downloadListContents = nullptr;
    m_ui->verticalLayout_2 = nullptr;
    m_ui->scrollArea->setWidgetResizable(true);
    m_ui->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_trackList, &TrackListWidget::loadingMoreData, this, [this] {
        qCDebug(lcMainWindow).noquote() << "📥 正在加载更多数据...";
        updateDownloadedStatus();
    });
    connect(m_trackList, &TrackListWidget::allDataLoaded, this, [this] {
        qCDebug(lcMainWindow).noquote() << "✅ 所有数据已加载完成";
        updateDownloadedStatus();
    });
    const auto onSelectAll = [this](int state) {
        // Anything but the fully checked state counts as unchecked, so clearing the box unticks
        // the rows as well. deleteSelectedItems() reaches this handler too when it clears a ticked
        // box.
        const bool checked = state == Qt::Checked;
        qCDebug(lcMainWindow).noquote() << "🔄 全选状态改变:" << checked;
        m_trackList->setAllChecked(checked);
    };
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    connect(ui->checkBoxSelectAll, &QCheckBox::checkStateChanged, this,
            [onSelectAll](Qt::CheckState state) { onSelectAll(state); });
#else
    connect(m_ui->checkBoxSelectAll, &QCheckBox::stateChanged, this, onSelectAll);
#endif
    connect(m_ui->btnClearAll, &QPushButton::clicked, this, &MainWindow::deleteSelectedItems);
    // Keeps the history in step with the list. refreshDownloadedList() rebuilds the rows from
    // m_downloadedTracks, so a record left there would bring a removed row back on the next visit
    // to the page.
    connect(m_trackList, &TrackListWidget::trackRemoved, this, &MainWindow::forgetDownloaded);

    QWidget *trackList = m_ui->widgetTrackList;
    if (!trackList->layout())
        new QVBoxLayout(trackList);
    m_ui->scrollTrackList->setWidgetResizable(true);
    m_ui->scrollTrackList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    trackList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // Scoped by selector: an unscoped rule would also override the colours that the
    // window's style sheet gives to the pages' children.
    trackList->setStyleSheet(
        QStringLiteral("QWidget#widgetTrackList { background: transparent; }"));
    m_ui->scrollTrackList->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    m_ui->stackedWidget->setStyleSheet(
        QStringLiteral("QStackedWidget#stackedWidget { background: transparent; }"));
    // Replaces the style that setUpFrame() gave this area. startDownloadQueue() puts the opaque
    // one back when a batch fills the page.
    m_ui->scrollTrackList->setStyleSheet(
        QStringLiteral("QScrollArea#scrollTrackList { background: transparent; border: none; }"));

    TrackInfo::registerMetaType();

    m_updater = new YtDlpUpdater(timings.updates, this);
    connect(m_updater, &YtDlpUpdater::updateStarted, this, &MainWindow::showUpdateDialog);
    // The check runs yt-dlp for its version, a start-up that would compete with the first
    // frame: it starts once that frame is painted (paintEvent). A window that is not shown by
    // the first turn of the event loop starts it then, one shown but never painted (started
    // minimised) after a while.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            startUpdateCheck();
        else
            QTimer::singleShot(kFirstFrameWaitMs, this, &MainWindow::startUpdateCheck);
    });

    // Passed as a function and not as a path, so the queue gets what the save field holds at the
    // moment it asks.
    m_queue->setFolderSource([this] { return outputDirectory(); });
    connect(m_queue, &DownloadQueue::trackStarted, this, &MainWindow::onTrackStarted);
    // value() gives a null pointer for an index outside the list, and the list itself holds null
    // for a row that is not made yet or already gone. Progress for such a track is dropped.
    connect(m_queue, &DownloadQueue::trackProgress, this, [this](int index, int percent) {
        if (TrackItemWidget *row = m_downloadRows.value(index))
            row->setProgress(percent);
    });
    connect(m_queue, &DownloadQueue::trackFinished, this, &MainWindow::onTrackFinished);
    connect(m_queue, &DownloadQueue::batchFinished, this, &MainWindow::onBatchFinished);
    m_rowMaker = new QTimer(this);
    // With an interval of zero the timer fires once per turn of the event loop, after pending
    // events are handled. Painting and clicks therefore get their turn between two groups of rows.
    m_rowMaker->setInterval(0);
    connect(m_rowMaker, &QTimer::timeout, this, [this] { makeRows(kRowsPerTurn); });

    connect(m_ui->btnStartDownload, &QPushButton::clicked, this,
            &MainWindow::onStartDownloadClicked);
    connect(m_ui->btnBrowsePath, &QPushButton::clicked, this, &MainWindow::onBrowsePathClicked);

    setMinimumSize(1000, 680);
    resize(1000, 680);
    qCDebug(lcMainWindow).noquote() << "MainWindow 初始化完成（带自定义标题栏）";
}

MainWindow::~MainWindow()
{
    delete m_ui;
}

void MainWindow::onTokenReady(const QString &token)
{
    m_appleMusicToken = token;
    m_parser->setToken(token);
    qCDebug(lcMainWindow).noquote() << "[MainWindow] Apple Music token ready";
}

void MainWindow::on_btnDownload_clicked()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->homepage);
}

void MainWindow::on_btnDownloading_clicked()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->downloadingpage);
}

// The list is rebuilt from the records kept in memory on each visit; the folder on disk is not
// scanned.
void MainWindow::on_btnDownloaded_clicked()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->downloadedpage);
    refreshDownloadedList();
}

QString MainWindow::outputDirectory() const
{
    const QString chosen = m_ui->editSavePath->text();
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MusicLocation)
                            : chosen;
}

// Rebuilds the downloaded list from m_downloadedTracks. The flag stays set for 100 ms after the
// rebuild, so a second click on the sidebar button within that time is skipped and does not clear
// and refill the list again.
void MainWindow::refreshDownloadedList()
{
    if (m_refreshingDownloaded) {
        qCDebug(lcMainWindow).noquote() << "⏭️ 跳过重复刷新";
        return;
    }
    m_refreshingDownloaded = true;
    m_trackList->clearList();

    const QString saveDir = outputDirectory();
    QList<TrackRowData> records;
    records.reserve(m_downloadedTracks.size());
    for (const DownloadedTrack &track : std::as_const(m_downloadedTracks)) {
        records.append(TrackRowData::fromDownloaded(track, saveDir));
    }
    m_trackList->setDataSource(records);
    qCDebug(lcMainWindow).noquote() << "🔄 刷新下载列表，共" << records.size() << "项";
    QTimer::singleShot(100, this, [this] { m_refreshingDownloaded = false; });
}

// Removes the first record with this path and stops. If two records share a path, one signal takes
// away one of them, which matches one removed row.
void MainWindow::forgetDownloaded(const QString &filePath)
{
    // A row the user removed, by its trash button or by Clear All, is not listed again; a
    // later download under the same path is a new record and is.
    for (int i = 0; i < m_downloadedTracks.size(); ++i) {
        if (m_downloadedTracks.at(i).filePath == filePath) {
            m_downloadedTracks.removeAt(i);
            return;
        }
    }
}

// Stores the track twice on purpose: the record in the history survives a rebuild of the list, and
// the appended row makes the track appear without one.
void MainWindow::recordDownloaded(const DownloadedTrack &track)
{
    m_downloadedTracks.append(track);
    addDownloadedItem(track);
}

void MainWindow::addDownloadedItem(const DownloadedTrack &track)
{
    m_trackList->appendTrack(TrackRowData::fromDownloaded(track, outputDirectory()));
    qCDebug(lcMainWindow).noquote() << "✅ 添加下载完成项到列表:" << track.title;
}

void MainWindow::deleteSelectedItems()
{
    // The selection is counted before the question, so the user sees how many rows will go and an
    // empty selection never gets as far as the confirmation.
    const int selected = m_trackList->selectedCount();
    if (selected == 0) {
        QMessageBox::information(this, tr("Notice"), tr("请至少选择一项！"), QMessageBox::Ok);
        return;
    }
    const auto answer =
        QMessageBox::question(this, tr("清空所有"), tr("确定要删除 %1 个选中项吗？").arg(selected),
                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    // Each removal also drops the record from the history (forgetDownloaded).
    const int removed = m_trackList->removeSelected();
    updateDownloadedStatus();
    // Clears the header box after the removal, so it does not stay ticked over rows that were not
    // selected.
    m_ui->checkBoxSelectAll->setChecked(false);
    qCDebug(lcMainWindow).noquote() << "🗑️ 已删除" << removed << "个选中项";
}

QString MainWindow::updateDownloadedStatus()
{
    const QString summary = tr("总共: %1 | 已加载: %2 | 已选: %3")
                                .arg(m_trackList->totalCount())
                                .arg(m_trackList->loadedCount())
                                .arg(m_trackList->selectedCount());
    qCDebug(lcMainWindow).noquote() << summary;
    return summary;
}

void MainWindow::on_btnSettings_clicked()
{
    // The dialog opens with the queue's present limit, and a changed value reaches the queue only
    // when the dialog is accepted.
    SettingsDialog dialog(m_queue->limit(), this);
    const int result = dialog.exec();
    // Settings is a dialog, not a page: the sidebar goes back to the page that shows.
    highlightShownPage();
    if (result != QDialog::Accepted)
        return;
    m_queue->setLimit(dialog.maxConcurrent());
    qCDebug(lcMainWindow).noquote() << "✅ 设置已更新为:" << m_queue->limit();
}

// Clicking Settings has already moved the check mark to that button, because the group is
// exclusive. The mark is put back by looking at the page on show; a page that is neither the
// converting nor the downloaded one counts as the home page.
void MainWindow::highlightShownPage()
{
    QWidget *page = m_ui->stackedWidget->currentWidget();
    QToolButton *button = page == m_ui->downloadingpage  ? m_ui->btnDownloading
                          : page == m_ui->downloadedpage ? m_ui->btnDownloaded
                                                         : m_ui->btnDownload;
    button->setChecked(true);
}

void MainWindow::onBrowsePathClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("选择保存路径"), QString(),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns an empty string, and the folder chosen earlier then stays.
    if (!folder.isEmpty())
        m_ui->editSavePath->setText(folder);
}

// Checks everything a batch needs before anything is changed: no other batch being resolved, some
// text, a folder, consent to replace running downloads, and a format. Each check can end the call
// early, and the links and the running downloads are then as they were. Only after the last one
// does processLinks() begin.
void MainWindow::onStartDownloadClicked()
{
    if (isParsing()) {
        // The nested event loops of the catalogue client let this button be pressed again
        // while a batch is still being resolved; that batch's tracks must stay its own.
        QMessageBox::information(this, tr("Attention"),
                                 tr("Links are still being resolved. Please wait until the "
                                    "current batch has started."));
        return;
    }
    const QString links = m_ui->editLinkInput->toPlainText().trimmed();
    const QString path = m_ui->editSavePath->text().trimmed();
    if (links.isEmpty()) {
        QMessageBox::warning(this, tr("Attention"), tr("请输入歌曲或播放列表 URL！"),
                             QMessageBox::Ok);
        m_ui->editLinkInput->setFocus();
        return;
    }
    // outputDirectory() would fall back to the music folder for an empty field, but a batch is not
    // started until the field names a place the user can see.
    if (path.isEmpty()) {
        QMessageBox::warning(this, tr("Attention"), tr("请选择保存位置！"), QMessageBox::Ok);
        m_ui->editSavePath->setFocus();
        return;
    }

    // A new batch replaces the running one once its links are resolved; ask first, as
    // closing does.
    const QPointer<MainWindow> self(this);
    // Saying Yes cancels nothing yet. The running batch goes on while the new links are being
    // resolved, and it survives if none of them gives a track, because the queue is restarted in
    // startDownloadQueue().
    if (m_queue->isRunning()) {
        const auto answer = QMessageBox::question(
            this, tr("Downloads in Progress"),
            tr("Tracks still converting or waiting: %1.\n\nStart the new batch anyway? They "
               "will be cancelled when it starts.")
                .arg(m_queue->unfinishedCount()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // The question runs its own event loop, in which the window may be deleted. The pointer is
        // tested first, so no member is touched after that.
        if (!self || answer != QMessageBox::Yes)
            return;
    }

    // On the heap: the window may be deleted while the dialog runs, and the dialog with
    // it; a dialog on this stack would then be freed twice.
    QPointer<FormatDialog> dialog = new FormatDialog(this);
    const int result = dialog->exec();
    // The dialog is a child of the window and goes with it. Either pointer being null means there
    // is nothing left to read or delete.
    if (!self || !dialog)
        return;
    // The selection is copied before the dialog is deleted. After a cancel the format and quality
    // of the previous batch are kept.
    if (result == QDialog::Accepted) {
        m_outputFormat = dialog->selectedFormat();
        m_audioQuality = dialog->selectedQuality();
    }
    delete dialog;
    if (result != QDialog::Accepted)
        return;
    qCDebug(lcMainWindow).noquote() << "📀 输出格式:" << m_outputFormat;
    qCDebug(lcMainWindow).noquote() << "🎚️ 音频质量:" << m_audioQuality;
    processLinks(links);
}

QStringList MainWindow::extractAppleMusicUrls(const QString &text)
{
    return LinkBatch::extractLinks(text);
}

// True from the moment processLinks() starts a batch until its run has ended. Other handlers use
// it to refuse a second batch and to leave the converting page in view.
bool MainWindow::isParsing() const
{
    return m_linkBatch && m_linkBatch->isActive();
}

// Turns the pasted text into tracks and starts the queue with them. While the batch runs, the
// converting page shows a card that its signals keep up to date. There are four ways out: the
// window is gone, the batch was deleted or aborted, it was resolved and the downloads start, or
// the user is told why nothing was found.
void MainWindow::processLinks(const QString &text)
{
    const QStringList entries = extractAppleMusicUrls(text);
    if (entries.isEmpty()) {
        QMessageBox::warning(this, tr("无效的 URL"),
                             tr("未找到有效的 Apple music URL！请检查您的 URL。"), QMessageBox::Ok);
        return;
    }
    const int count = entries.size();
    qCDebug(lcMainWindow).noquote() << "找到" << count << "个有效的Spotify URL";

    auto *batch = new LinkBatch(m_parser, m_tokenManager, this);
    m_linkBatch = batch;
    // Connected before run(), which does its work during the call; signals sent from inside it
    // would otherwise be lost.
    connect(batch, &LinkBatch::tokenAttempt, this, &MainWindow::showTokenProgress);
    connect(batch, &LinkBatch::linkStarted, this, &MainWindow::updateParsingProgress);

    m_ui->stackedWidget->setCurrentWidget(m_ui->downloadingpage);
    m_ui->btnDownloading->setChecked(true);
    showParsingStatus(true, count);
    m_parsedTracks.clear();

    // Waits in nested event loops; the window may be closed or deleted meanwhile, which
    // the batch survives (see LinkBatch).
    const QPointer<MainWindow> self(this);
    const LinkBatch::Outcome outcome = batch->run(entries);
    if (!self)
        return;
    showParsingStatus(false, 0);
    if (!m_linkBatch) { // deleted by a handler meanwhile
        updateEmptyState();
        return;
    }
    // Cleared before the downloads start, so isParsing() is false again and the handlers for the
    // queue's signals may switch pages.
    m_linkBatch = nullptr;
    // Deferred deletion waits until control is back in the event loop that is current now. Message
    // boxes opened further down run nested loops that do not trigger it, so the batch can still be
    // read for its tracks and for the report.
    batch->deleteLater();
    if (outcome == LinkBatch::Outcome::Aborted) {
        qCDebug(lcMainWindow).noquote() << "⏹️ 窗口已关闭，不再开始下载";
        updateEmptyState();
        return;
    }

    // Taken over by the window, because the batch object does not outlive this turn of the event
    // loop while makeRows() needs the tracks for longer.
    if (outcome == LinkBatch::Outcome::Resolved) {
        m_parsedTracks = batch->tracks();
        qCDebug(lcMainWindow).noquote() << "✅ 解析完成！共解析到" << m_parsedTracks.size()
                                        << "首歌曲，来自" << count << "个URL";
        qCDebug(lcMainWindow).noquote() << "🚀 开始下载流程...";
        startDownloadQueue();
        return;
    }
    updateEmptyState();
    reportUnresolvedBatch(*batch);
}

// Goes back to the home page, where the links can be edited and tried again, and picks a message
// by the outcome. The first two cases mean the catalogue was never asked, so they do not blame the
// links; the rest falls through to the message about links that gave no track.
void MainWindow::reportUnresolvedBatch(const LinkBatch &batch)
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->homepage);
    m_ui->btnDownload->setChecked(true);
    switch (batch.outcome()) {
    case LinkBatch::Outcome::NoTokenEndpoint:
        QMessageBox::warning(
            this, tr("Catalogue unavailable"),
            tr("This build of Sonorift has no token endpoint configured, so it cannot reach the "
               "Apple Music catalogue.\n\nTo configure one, set SONORIFT_TOKEN_ENDPOINT_URL and "
               "SONORIFT_REQUEST_SIGNING_KEY as described in the section \"Build settings\" of "
               "the README."),
            QMessageBox::Ok);
        return;
    case LinkBatch::Outcome::TokenUnavailable:
        QMessageBox::warning(
            this, tr("Catalogue unavailable"),
            tr("The Apple Music catalogue service could not be reached, so no link was "
               "resolved. Your links were not checked.\n\nReason: %1\n\nCheck your internet "
               "connection and press Start Download again.")
                .arg(batch.tokenFailure()),
            QMessageBox::Ok);
        return;
    default:
        break;
    }
    QMessageBox::warning(this, tr("解析失败"),
                         tr("无法从 %1 个 URL 解析任何歌曲。\n\n可能的原因：\n• 歌曲受 DRM 保护\n"
                            "• URL 无效或已过期\n• 请尝试其他歌曲或检查您的链接。")
                             .arg(batch.linkCount()),
                         QMessageBox::Ok);
}

void MainWindow::showTokenProgress(int attempt, int maxAttempts)
{
    // isVisible() is false while another page is in front as well as when the card is hidden, so
    // the text is left alone in both cases.
    if (!m_parsingStatusLabel || !m_parsingStatusLabel->isVisible())
        return;
    m_parsingStatusLabel->setText(parsingCardText(
        tr("Connecting to the catalogue service"),
        tr("Getting access to the catalogue, attempt %1 of %2...").arg(attempt).arg(maxAttempts),
        false));
}

// Builds the card's rich text. Both strings are escaped, since the second may be text the user
// pasted: an entry such as "<b>" is shown as typed and not read as markup. entryLine selects a
// small monospaced style for a link, as opposed to a sentence.
QString MainWindow::parsingCardText(const QString &heading, const QString &line,
                                    bool entryLine) const
{
    const QString lineStyle =
        entryLine ? QStringLiteral("font-size: 12px; color: #95a5a6; "
                                   "font-family: monospace; margin-bottom: 50px;")
                  : QStringLiteral("font-size: 14px; color: #7f8c8d; margin-bottom: 50px;");
    // All three values go in with one arg() call. Chained calls would search the inserted text
    // again, and a link containing "%20" could be mistaken for a marker.
    return QStringLiteral("<div align=\"center\">"
                          "<p style=\"font-size: 36px; margin-bottom: 20px;\">🔍</p>"
                          "<p style=\"font-size: 20px; font-weight: bold; color: #4f46e5; "
                          "margin-bottom: 10px;\">%1</p>"
                          "<p style=\"%2\">%3</p></div>")
        .arg(heading.toHtmlEscaped(), lineStyle, line.toHtmlEscaped());
}

// Shows or hides the card that covers the converting page while links are resolved. The label and
// its bar are made on first use and then reused. When hiding, the empty-state labels are not
// restored here; the callers do that through updateEmptyState() once they know whether rows will
// follow.
void MainWindow::showParsingStatus(bool visible, int linkCount)
{
    if (!visible) {
        if (m_parsingStatusLabel) {
            m_parsingStatusLabel->hide();
            if (auto *bar = m_parsingStatusLabel->findChild<QProgressBar *>(
                    QStringLiteral("parseProgressBar")))
                bar->hide();
        }
        return;
    }
    if (!m_parsingStatusLabel) {
        m_parsingStatusLabel = new QLabel(m_ui->downloadingpage);
        m_parsingStatusLabel->setObjectName(QStringLiteral("parsingStatusInDownloadingPage"));
        m_parsingStatusLabel->setAlignment(Qt::AlignCenter);
        m_parsingStatusLabel->setWordWrap(true);
        m_parsingStatusLabel->setStyleSheet(QStringLiteral(
            "QLabel#parsingStatusInDownloadingPage { background: #ffffff; border-radius: 16px; "
            "border: 1px solid #e1e8ed; padding: 50px 40px; }"));
    }
    // The bar has no member of its own; it is found by its object name under the label, here and
    // in updateParsingProgress().
    auto *bar = m_parsingStatusLabel->findChild<QProgressBar *>(QStringLiteral("parseProgressBar"));
    if (!bar) {
        bar = new QProgressBar(m_parsingStatusLabel);
        bar->setObjectName(QStringLiteral("parseProgressBar"));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(true);
        bar->setFormat(QStringLiteral("%p%"));
        bar->setFixedHeight(20);
        bar->setStyleSheet(QStringLiteral(
            "QProgressBar { background: #f0f4f8; border-radius: 10px; border: none; "
            "text-align: center; font-weight: bold; color: white; font-size: 10px; }"
            "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
            "stop:0 #4f46e5, stop:1 #7c3aed); border-radius: 10px; }"));
    }
    m_parsingStatusLabel->setTextFormat(Qt::RichText);
    m_parsingStatusLabel->setText(
        parsingCardText(tr("正在解析 URL"), tr("正在分析 %1 个音乐源").arg(linkCount), false));
    m_parsingStatusLabel->show();
    m_parsingStatusLabel->raise();
    const int w = m_ui->downloadingpage->width();
    const int h = m_ui->downloadingpage->height();
    // Places the card by hand, since the page has no layout for it. On a page of 780 by 640 it
    // sits at (110, 120); the bar, 360 wide in a card of 560, gets 100 px on both sides.
    m_parsingStatusLabel->setGeometry(w / 2 - 280, h / 2 - 200, 560, 280);
    bar->setGeometry(100, 210, 360, 20);
    bar->show();
    m_emptyStateLabel->hide();
    m_emptyIconLabel->hide();
}

void MainWindow::updateParsingProgress(int current, int total, const QString &entry)
{
    if (!m_parsingStatusLabel || !m_parsingStatusLabel->isVisible())
        return;
    QString shown = entry;
    // Longer entries are cut to 52 characters plus three dots, so a link of 80 characters is shown
    // with 55 and the line keeps to the card's width.
    if (shown.size() > 55)
        shown = shown.left(52) + QStringLiteral("...");
    if (shown.startsWith(QStringLiteral("• ")))
        shown = shown.mid(2);
    // Whole-number division: link 3 of 8 gives 37. The total is at least 1, because processLinks()
    // returns before starting a batch without entries.
    const int percent = current * 100 / total;
    m_parsingStatusLabel->setText(
        parsingCardText(tr("正在解析 URL %1/%2").arg(current).arg(total), shown, true));
    if (auto *bar =
            m_parsingStatusLabel->findChild<QProgressBar *>(QStringLiteral("parseProgressBar")))
        bar->setValue(percent);
    // Lets the new text be painted before the next link is worked on. Clicks and a close request
    // can be handled in here too, so this stays the last statement and nothing relies on the
    // window's state after it.
    QCoreApplication::processEvents();
}

// Empties the converting page and forgets its rows. The row timer is stopped first, so it cannot
// add rows to a page being cleared. With m_downloadRows empty, late signals from the queue find no
// row and have no effect on the page.
void MainWindow::clearConvertingPage()
{
    if (m_rowMaker)
        m_rowMaker->stop();
    QLayout *layout = m_ui->widgetTrackList->layout();
    // takeAt() hands over the layout item but not its widget, so both are disposed of. The widgets
    // go through deleteLater(), as this can run while a signal is still being handled; the stretch
    // at the end has no widget.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The label was one of the layout's widgets and is now on its way out, so the pointer must not
    // be kept.
    m_batchSummaryLabel = nullptr;
    m_downloadRows.clear();
    m_rowsMade = 0;
}

// Leaves out the null places, which stand for rows that are not made yet or whose track has
// finished, so an empty result means no row is on the page.
QList<TrackItemWidget *> MainWindow::convertingRows() const
{
    QList<TrackItemWidget *> rows;
    for (TrackItemWidget *row : m_downloadRows)
        if (row)
            rows.append(row);
    return rows;
}

// Prepares the converting page for m_parsedTracks and starts the queue with them. The old rows are
// cleared, a null place is reserved per track, the first rows are made, and the timer makes the
// rest if there are more.
void MainWindow::startDownloadQueue()
{
    if (m_parsingStatusLabel)
        m_parsingStatusLabel->hide();
    m_ui->downloadingpage->setStyleSheet(QLatin1String(kConvertingPageStyle));
    m_ui->scrollTrackList->setStyleSheet(QLatin1String(kTrackScrollStyle));
    m_ui->widgetTrackList->setStyleSheet(
        QStringLiteral("QWidget#widgetTrackList { background: transparent; }"));
    m_ui->scrollTrackList->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));

    auto *layout = qobject_cast<QVBoxLayout *>(m_ui->widgetTrackList->layout());
    if (!layout)
        layout = new QVBoxLayout(m_ui->widgetTrackList);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The rows of an earlier batch go, and its jobs end with the new start below.
    clearConvertingPage();
    // The stretch goes in before any row. makeRows() inserts above it, which keeps a short list at
    // the top of the page.
    layout->addStretch();
    // Full length from the start, so a track's index is valid here even before its row exists.
    m_downloadRows = QList<TrackItemWidget *>(m_parsedTracks.size(), nullptr);

    // The first rows at once, so the running tracks show; a big batch gets the rest a few
    // at a time, so the window keeps painting.
    makeRows(kRowsAtOnce);
    // Called after the first rows are made, so tracks that begin at once find a row for their
    // status. Starting also ends the jobs of a batch that is still running.
    m_queue->start(m_parsedTracks, m_outputFormat, m_audioQuality);
    updateEmptyState();
    if (m_rowsMade < m_downloadRows.size())
        m_rowMaker->start();
}

// Makes up to count further rows, going on from m_rowsMade, and stops the timer when none are
// left. It is used for the first rows, for each turn of the timer, and for the remainder when a
// batch ends with failures.
void MainWindow::makeRows(int count)
{
    auto *layout = qobject_cast<QVBoxLayout *>(m_ui->widgetTrackList->layout());
    const bool started = m_queue->size() == m_downloadRows.size();
    // A track that is skipped advances m_rowsMade but does not use up count, so count limits the
    // widgets built and not the tracks looked at.
    for (; count > 0 && m_rowsMade < m_downloadRows.size(); ++m_rowsMade) {
        const int index = m_rowsMade;
        const TrackInfo &track = m_parsedTracks.at(index);
        // A row made after the start may have missed the signals for its track. Its text is
        // therefore read from the queue: waiting, downloading, or the reason it failed.
        QString status = tr("Waiting to download...");
        if (started && m_queue->hasStarted(index)) {
            const ProcessRunner::Outcome outcome = m_queue->outcome(index);
            if (ProcessRunner::succeeded(outcome))
                continue; // finished before its row was made
            if (outcome != ProcessRunner::Outcome::Running)
                status = m_queue->reason(index);
            else
                status = tr("Downloading...");
        }
        auto *row = new TrackItemWidget(track, m_timings.rows, m_ui->widgetTrackList);
        row->setTitle(track.title);
        row->setArtist(track.artist);
        row->setCover(track.coverUrl);
        row->setProgress(0);
        row->setStatus(status);
        // A track that ended without success has no progress to show. As in onTrackFinished(), the
        // bar is hidden after the status is set, because setting the status can bring it back.
        if (started && m_queue->hasStarted(index) &&
            m_queue->outcome(index) != ProcessRunner::Outcome::Running)
            row->setProgressVisible(false);
        // The last item of the layout is the stretch, so the position before it is the end of the
        // rows.
        layout->insertWidget(layout->count() - 1, row);
        m_downloadRows[index] = row;
        --count;
    }
    if (m_rowsMade >= m_downloadRows.size() && m_rowMaker)
        m_rowMaker->stop();
}

void MainWindow::onTrackStarted(int index)
{
    // A track whose row is not made yet is passed over; makeRows() gives that row the right status
    // when its turn comes.
    if (TrackItemWidget *row = m_downloadRows.value(index)) {
        row->setStatus(tr("Downloading..."));
        row->setProgressVisible(true);
    }
}

// A converted track leaves the converting page and enters the downloaded list; a failed one keeps
// its row with the reason. The record is made whether or not a row existed, because in a large
// batch a track can finish before its row is made.
void MainWindow::onTrackFinished(int index, ProcessRunner::Outcome outcome, const QString &reason,
                                 const QString &filePath)
{
    const TrackInfo &track = m_queue->track(index);
    TrackItemWidget *row = m_downloadRows.value(index);
    if (ProcessRunner::succeeded(outcome)) {
        if (row) {
            row->setStatus(tr("Download completed"));
            row->deleteLater();
            // Cleared right away, although the widget itself goes later. convertingRows() then no
            // longer counts it, and no further signal reaches it.
            m_downloadRows[index] = nullptr;
        }
        qCDebug(lcMainWindow).noquote()
            << "[Download finished] file exists:" << QFileInfo::exists(filePath);
        recordDownloaded(
            {track.title, track.artist, track.album, track.duration, track.coverUrl, filePath});
    } else if (row) {
        row->setStatus(reason.isEmpty() ? tr("Download failed") : reason);
        // After the status: its text must not bring the bar back.
        row->setProgressVisible(false);
    }
    // Brings the placeholder back when this was the last row and nothing is waiting.
    updateEmptyState();
}

// Ends a batch in one of two ways. Without failures the page is cleared and the downloaded page
// comes up; with failures the page stays, headed by a summary. In both cases the page is not
// switched while new links are being resolved, so the user keeps seeing their progress.
void MainWindow::onBatchFinished(const DownloadQueue::Summary &summary)
{
    if (summary.failed == 0) {
        clearConvertingPage();
        updateEmptyState();
        // The links of a new batch are being resolved on the Converting page: stay there.
        if (isParsing())
            return;
        m_ui->stackedWidget->setCurrentWidget(m_ui->downloadedpage);
        m_ui->btnDownloaded->setChecked(true);
        return;
    }
    // The failed rows stay, with their reasons, until the next batch; the summary heads them.
    if (m_rowMaker->isActive()) {
        m_rowMaker->stop();
        // Makes the remaining rows in one go, so that the failures of tracks without a row are
        // listed too. The size is just an upper limit: converted tracks are skipped inside.
        makeRows(int(m_downloadRows.size()));
    }
    auto *layout = qobject_cast<QVBoxLayout *>(m_ui->widgetTrackList->layout());
    m_batchSummaryLabel = new QLabel(tr("%1 of %2 tracks converted; %3 failed")
                                         .arg(summary.converted)
                                         .arg(summary.total)
                                         .arg(summary.failed),
                                     m_ui->widgetTrackList);
    m_batchSummaryLabel->setObjectName(QStringLiteral("batchSummaryLabel"));
    m_batchSummaryLabel->setWordWrap(true);
    m_batchSummaryLabel->setStyleSheet(QStringLiteral(
        "QLabel#batchSummaryLabel { background: #fef2f2; color: #991b1b; border: 1px solid "
        "#fecaca; border-radius: 8px; padding: 10px 14px; font-size: 13px; font-weight: 600; }"));
    // Position 0 puts the summary above the rows; the stretch remains last.
    layout->insertWidget(0, m_batchSummaryLabel);
    m_batchSummaryLabel->show();
    qCDebug(lcMainWindow).noquote()
        << "⚠️ 批次结束，有失败:" << summary.failed << "/" << summary.total;
    if (isParsing())
        return;
    m_ui->stackedWidget->setCurrentWidget(m_ui->downloadingpage);
    m_ui->btnDownloading->setChecked(true);
}

// Asks before running downloads are lost, unless a restart has already been agreed to. A refusal
// leaves everything running, including links being resolved, since the batch is aborted further
// down, after the decision. Cancelling comes before the base class accepts the close.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_queue->isRunning()) {
        const int count = m_queue->unfinishedCount();
        const auto answer =
            m_restartApproved
                ? QMessageBox::Yes
                : QMessageBox::question(this, tr("Downloads in Progress"),
                                        tr("There are %1 downloads in progress.\n\nAre you sure "
                                           "you want to quit?\nAll active "
                                           "downloads will be cancelled.")
                                            .arg(count),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        // Ends every tool and waits for every conversion.
        m_queue->cancelAll();
        // The rows belong to jobs that have just been ended, so they must not reappear if the
        // window is shown again.
        clearConvertingPage();
        QCoreApplication::processEvents();
    }
    // A batch still resolving must not start downloads once the window is gone.
    if (m_linkBatch)
        m_linkBatch->abort();
    QMainWindow::closeEvent(event);
}

void MainWindow::onAboutClicked()
{
    QMessageBox box(this);
    box.setWindowTitle(tr("About Sonorift"));
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<h3>Quillon Sonorift - Apple Music Converter</h3><p>%1</p>"
                               "<p>%2<br>%3</p>")
                    .arg(tr("Version %1").arg(QStringLiteral(SONORIFT_VERSION)),
                         tr("Convert your entire music collection with one click!"),
                         tr("Easily convert any audio format, unlock high-quality sound.")));
    if (QFile::exists(ResourcePaths::logoIcon())) {
        const QPixmap logo(ResourcePaths::logoIcon());
        box.setIconPixmap(logo.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    box.setStyleSheet(QLatin1String(kAboutStyle));
    box.exec();
}

// Makes the labels shown when there is nothing to convert. They are children of the page without a
// layout, so updateEmptyState() places them, and the event filter calls it again when the page
// changes its size.
void MainWindow::createEmptyState()
{
    m_emptyStateLabel =
        new QLabel(tr("No conversion task\n\nAdd some music URLs starting from the music page"),
                   m_ui->downloadingpage);
    m_emptyStateLabel->setObjectName(QStringLiteral("emptyStateLabel"));
    m_emptyStateLabel->setAlignment(Qt::AlignCenter);
    m_emptyStateLabel->setWordWrap(true);

    m_emptyIconLabel = new QLabel(m_ui->downloadingpage);
    m_emptyIconLabel->setObjectName(QStringLiteral("emptyIconLabel"));
    m_emptyIconLabel->setAlignment(Qt::AlignCenter);
    m_emptyIconLabel->setPixmap(QIcon(ResourcePaths::convertingPicture()).pixmap(64, 64));

    // The page has no final size until the window is laid out; place the labels
    // again whenever it changes.
    m_ui->downloadingpage->installEventFilter(this);
    updateEmptyState();
}

// Shows the placeholder when no parsing card, no row and no waiting track is there. It is called
// after each step that may change one of these, and works out the answer afresh, so extra calls do
// no harm.
void MainWindow::updateEmptyState()
{
    // isHidden() tells whether the card itself was hidden. isVisible() would also be false while
    // another page is in front, and the placeholder would then be shown beneath the card.
    const bool cardShown = m_parsingStatusLabel && !m_parsingStatusLabel->isHidden();
    if (cardShown || !convertingRows().isEmpty() || m_queue->waitingCount() > 0) {
        m_emptyStateLabel->hide();
        m_emptyIconLabel->hide();
        return;
    }
    const QRect page = m_ui->downloadingpage->rect();
    const int halfWidth = page.width() / 2;
    const int halfHeight = page.height() / 2;
    // On a page of 780 by 640 the icon gets (358, 240) and the text (240, 310), both centred
    // across the page with the icon above.
    m_emptyIconLabel->setGeometry(halfWidth - 32, halfHeight - 80, 64, 64);
    m_emptyStateLabel->setGeometry(halfWidth - 150, halfHeight - 10, 300, 100);
    m_emptyIconLabel->show();
    m_emptyStateLabel->show();
}

// Several paints may come before the first timer fires and each then sets another one.
// startUpdateCheck() lets one of them through and ignores the rest.
void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // Once the frame being painted is on screen.
    if (!m_updateCheckStarted)
        QTimer::singleShot(0, this, &MainWindow::startUpdateCheck);
}

// Reached from the first paint, from the start of the event loop for a window not shown, and from
// the waiting timer. The flag is set before the check begins, so whichever comes first runs it and
// the others return.
void MainWindow::startUpdateCheck()
{
    if (m_updateCheckStarted)
        return;
    m_updateCheckStarted = true;
    m_updater->checkForUpdates(QDir::toNativeSeparators(ToolPaths::perUserToolPath()),
                               QDir::toNativeSeparators(ToolPaths::appToolPath()));
}

// Watches the converting page for size changes while its placeholder is in use. The event is
// passed on in any case, so the page still handles its own resize.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->downloadingpage && event->type() == QEvent::Resize &&
        !m_emptyStateLabel->isHidden())
        updateEmptyState();
    return QMainWindow::eventFilter(watched, event);
}

// Zero as long as there is no title bar, which lets resizeEvent() run before setUpFrame() has made
// one.
int MainWindow::titleBarHeight() const
{
    return m_titleBar ? m_titleBar->height() : 0;
}

// Replaces the system's frame with the application's own. It puts the title bar above the form's
// central widget, connects the bar's signals, rounds the pages' outer corners and adds the border
// and resize helpers.
void MainWindow::setUpFrame()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_NativeWindow, true);

    m_titleBar = new CustomTitleBar(this);
    m_titleBar->setTitle(QStringLiteral("Quillon Apple Music Converter"));
    if (QFile::exists(ResourcePaths::logoIcon()))
        m_titleBar->setLogo(QPixmap(ResourcePaths::logoIcon()));

    if (QWidget *oldCentral = centralWidget()) {
        auto *container = new QWidget(this);
        container->setObjectName(QStringLiteral("mainContainer"));
        // Scoped: an unscoped background here would override every child's colours.
        container->setStyleSheet(QStringLiteral("QWidget#mainContainer { background: #ffffff; }"));
        auto *layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_titleBar, 0);
        // Takes the old central widget out first. setCentralWidget() deletes the widget it
        // replaces, and the pages inside would be lost with it.
        takeCentralWidget();
        oldCentral->setParent(container);
        oldCentral->setStyleSheet(
            QStringLiteral("QWidget#centralwidget { background: transparent; }"));
        layout->addWidget(oldCentral, 1);
        setCentralWidget(container);
    }
    m_ui->topBar->hide();
    m_ui->bg_left->hide();

    connect(m_titleBar, &CustomTitleBar::minimizeClicked, this, &MainWindow::onTitleBarMinimize);
    connect(m_titleBar, &CustomTitleBar::maximizeClicked, this, &MainWindow::onTitleBarMaximize);
    connect(m_titleBar, &CustomTitleBar::closeClicked, this, &MainWindow::onTitleBarClose);
    connect(m_titleBar, &CustomTitleBar::aboutClicked, this, &MainWindow::onAboutClicked);
    connect(m_titleBar, &CustomTitleBar::helpClicked, this, &MainWindow::onHelpClicked);
    connect(m_titleBar, &CustomTitleBar::supportClicked, this, &MainWindow::onSupportClicked);
    connect(m_titleBar, &CustomTitleBar::languageChanged, this, &MainWindow::onLanguageChanged);
    connect(m_titleBar, &CustomTitleBar::restartRequested, this, &MainWindow::restartForLanguage);
    // The count is given while the queue runs and is zero otherwise, so a language change asks
    // about downloads that would really be stopped.
    m_titleBar->setUnfinishedTracksSource(
        [this] { return m_queue->isRunning() ? m_queue->unfinishedCount() : 0; });
    qCDebug(lcMainWindow).noquote() << "自定义标题栏设置完成";

    // Rounded bottom corners of the window.
    for (QWidget *page :
         {m_ui->leftPanel, m_ui->homepage, m_ui->downloadingpage, m_ui->downloadedpage})
        page->setAttribute(Qt::WA_StyledBackground);
    // The radius is set on the corner each part touches: the left panel has the window's bottom
    // left, the pages have its bottom right.
    m_ui->leftPanel->setStyleSheet(QStringLiteral(
        "QWidget#leftPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e8eeff, "
        "stop:1 #dfe5fb); border-right: 1px solid #c5d1f5; border-bottom-left-radius: 10px; }"));
    const QString pageGradient = QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #f8fafc, stop:1 #eff6ff); "
        "border-bottom-right-radius: 10px;");
    m_ui->homepage->setStyleSheet(QStringLiteral("QWidget#homepage { %1 }").arg(pageGradient));
    m_ui->downloadedpage->setStyleSheet(
        QStringLiteral("QWidget#downloadedpage { %1 }").arg(pageGradient));
    m_ui->downloadingpage->setStyleSheet(QLatin1String(kConvertingPageStyle));
    m_ui->scrollTrackList->setStyleSheet(QLatin1String(kTrackScrollStyle));

    new FrameBorder(this); // owned by the window
    WindowFrame::applyNativeFrame(this);
#ifndef Q_OS_WIN
    new FrameResizer(this); // owned by the window
#endif
}

// Runs when the updater reports that an update has begun, so a check that leads to no update opens
// no dialog. The dialog is connected each time it is made, and Qt drops those connections when it
// is destroyed. show() does not block, so the window stays usable during the update.
void MainWindow::showUpdateDialog()
{
    auto *dialog = new YtDlpUpdateDialog(this); // deletes itself when closed
    connect(m_updater, &YtDlpUpdater::updateProgress, dialog, &YtDlpUpdateDialog::setProgress);
    connect(m_updater, &YtDlpUpdater::updateFinished, dialog, &YtDlpUpdateDialog::onFinished);
    connect(m_updater, &YtDlpUpdater::updateFailed, dialog, &YtDlpUpdateDialog::onFailed);
    connect(dialog, &YtDlpUpdateDialog::cancelRequested, m_updater, &YtDlpUpdater::cancelUpdate);
    dialog->show();
}

void MainWindow::onTitleBarMinimize()
{
    showMinimized();
}

// Switches between maximised and normal; the button, a double click on the bar and a drag from the
// maximised state all end here. The bar is told at once and not just through changeEvent(),
// because a drag reads that state again on its next mouse move.
void MainWindow::onTitleBarMaximize()
{
    if (isMaximized()) {
        showNormal();
        m_titleBar->setMaximized(false);
    } else {
        showMaximized();
        m_titleBar->setMaximized(true);
    }
}

void MainWindow::onTitleBarClose()
{
    close();
}

// Lets a test receive the program path and arguments without a second process being started.
void MainWindow::setRestartLauncherForTesting(RestartLauncher launcher)
{
    m_restartLauncher = std::move(launcher);
}

// Closes this instance and then starts a new one, which reads the language stored by the title
// bar.
void MainWindow::restartForLanguage()
{
    // The new instance starts once this one has closed, its tools ended and its work
    // folders gone, so the two never download side by side. The close must not end the
    // event loop before the new instance has started.
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Set just for the duration of close(), so a later ordinary close asks about running downloads
    // again.
    m_restartApproved = true;
    const bool closed = close();
    m_restartApproved = false;
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    // The close was refused, so this instance keeps running and no second one is started.
    if (!closed)
        return;

    // arguments() begins with the program's own name. mid(1) drops it, as the launcher takes the
    // program separately; "app --x" is passed on as "--x".
    if (!m_restartLauncher(QCoreApplication::applicationFilePath(),
                           QCoreApplication::arguments().mid(1))) {
        qCWarning(lcMainWindow).noquote() << "Restart failed: the new instance did not start";
        QMessageBox::warning(nullptr, tr("Restart Failed"),
                             tr("Sonorift could not start again. Please start it yourself: it "
                                "will open in the language you chose."));
    }
    // Closing the window did not end the event loop, since quitting on the last window was
    // switched off at that time. The loop is ended here, also after a failed start, because no
    // window is left to return to.
    QCoreApplication::quit();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The window system maximises and restores too (keyboard, snapping, its own menu).
    if (event->type() == QEvent::WindowStateChange && m_titleBar)
        m_titleBar->setMaximized(isMaximized());
}

void MainWindow::onHelpClicked()
{
    LinkOpener::open(*LinkManager::instance(), QStringLiteral("support"), QStringLiteral("help"),
                     this);
}

void MainWindow::onSupportClicked()
{
    LinkOpener::open(*LinkManager::instance(), QStringLiteral("support"), QStringLiteral("contact"),
                     this);
}

// Writes a log line and changes no text on screen; the interface appears in the new language after
// the restart. Both the title bar and LinkManager are connected to it.
void MainWindow::onLanguageChanged(const QString &language)
{
    qCDebug(lcMainWindow).noquote() << "[MainWindow] 语言已切换为:" << language;
}

// Offers each native message to WindowFrame first. True tells Qt that the message is dealt with
// and that result holds the answer; the rest goes to the base class.
bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (WindowFrame::handleNativeEvent(this, eventType, message, result))
        return true;
    return QMainWindow::nativeEvent(eventType, message, result);
}

// Lays out the form by hand, as its parts have fixed positions and no layout. The guard covers
// resize events that arrive before there is a central widget.
void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!centralWidget())
        return;
    // The pages begin below the title bar. A window of 1000 by 680 with a bar of 40 leaves 640 for
    // them: the side panel gets 220 by 640 and the pages 780 by 640.
    const int h = height() - titleBarHeight();
    const int w = width();
    m_ui->leftPanel->setGeometry(0, 0, 220, h);
    m_ui->stackedWidget->setGeometry(220, 0, w - 220, h);
    // The positions are relative to the page, not the window. 258 is the panel's 220 plus a margin
    // of 19 on both sides, so at a width of 1000 the list is 742 wide and ends 19 px before the
    // page's edge.
    m_ui->scrollTrackList->setGeometry(19, 20, w - 258, h - 40);
    m_ui->header_bg->setGeometry(19, 10, w - 258, 41);
    m_ui->scrollArea->setGeometry(19, 60, w - 258, h - 120);
    // Tied to the bottom edge: at a height of 640 the list above ends at 580 and the button takes
    // 580 to 615.
    m_ui->btnClearAll->setGeometry(30, h - 60, 110, 35);
}
