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
constexpr int kRowsPerTurn = 20;

// The longest the update check waits for the window's first frame.
constexpr int kFirstFrameWaitMs = 2000;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(MainWindowTimings(), parent)
{
}

MainWindow::MainWindow(const MainWindowTimings &timings, QWidget *parent)
    : QMainWindow(parent)
    , ui(new MainWindowForm)
    , timings(timings)
    , restartLauncher([](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    })
{
    queue = new DownloadQueue(timings.downloads, timings.conversions, this);
    ui->setupUi(this);

    const QString navigationStyle = QLatin1String(kNavigationButtonStyle);
    for (QToolButton *button :
         {ui->btnDownload, ui->btnDownloading, ui->btnDownloaded, ui->btnSettings})
        button->setStyleSheet(navigationStyle);
    ui->btnStartDownload->setStyleSheet(QLatin1String(kStartDownloadStyle));

    setUpFrame();

    ui->editLinkInput->setLineWrapMode(QTextEdit::NoWrap);
    ui->editLinkInput->setWordWrapMode(QTextOption::NoWrap);
    ui->editLinkInput->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->editLinkInput->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->btnBrowsePath->setStyleSheet(QLatin1String(kBrowsePathStyle));
    ui->editLinkInput->setStyleSheet(QLatin1String(kLinkInputStyle));
    ui->editLinkInput->setPlaceholderText(
        tr("Paste Apple music link(s) here...") +
        QStringLiteral("\nhttps://music.apple.com/us/song/..."
                       "\nhttps://music.apple.com/us/playlist/..."
                       "\nhttps://music.apple.com/us/album/..."
                       "\nhttps://music.apple.com/us/artist/..."));

    createEmptyState();
    ui->stackedWidget->setCurrentWidget(ui->homepage);
    setWindowIcon(QIcon(ResourcePaths::logoIcon()));

    parser = new AppleMusicParser(timings.catalog, this);
    tokenManager = new AppleMusicTokenManager(timings.tokens, this);
    connect(tokenManager, &AppleMusicTokenManager::tokenReady, this, &MainWindow::onTokenReady);
    tokenManager->fetchToken();

    ui->editSavePath->setText(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    // Work folders of a run that crashed or was killed; never one a running instance uses.
    WorkFolder::removeAbandoned(outputDirectory());
    ui->editSavePath->setPlaceholderText(tr("Select output folder..."));
    // The Browse button sits on the field's right end: its text stops short of it, so the
    // end of a long path stays in view.
    const int underButton = ui->editSavePath->geometry().right() - ui->btnBrowsePath->x() + 1;
    if (underButton > 0)
        ui->editSavePath->setTextMargins(0, 0, underButton + 8, 0);

    navigationGroup = new QButtonGroup(this);
    navigationGroup->setExclusive(true);
    for (QToolButton *button :
         {ui->btnDownload, ui->btnDownloading, ui->btnDownloaded, ui->btnSettings}) {
        button->setCheckable(true);
        navigationGroup->addButton(button);
    }
    ui->btnDownload->setChecked(true);
    connect(ui->btnDownload, &QToolButton::clicked, this, &MainWindow::on_btnDownload_clicked);
    connect(ui->btnDownloading, &QToolButton::clicked, this,
            &MainWindow::on_btnDownloading_clicked);
    connect(ui->btnDownloaded, &QToolButton::clicked, this, &MainWindow::on_btnDownloaded_clicked);
    connect(ui->btnSettings, &QToolButton::clicked, this, &MainWindow::on_btnSettings_clicked);

    // The first use of the link catalogue creates and loads it.
    connect(LinkManager::instance(), &LinkManager::languageChanged, this,
            &MainWindow::onLanguageChanged);

    trackList = new TrackListWidget(this);
    ui->scrollArea->setWidget(trackList); // deletes the form's placeholder contents
    ui->downloadListContents = nullptr;
    ui->verticalLayout_2 = nullptr;
    ui->scrollArea->setWidgetResizable(true);
    ui->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(trackList, &TrackListWidget::loadingMoreData, this, [this] {
        qDebug().noquote() << "📥 正在加载更多数据...";
        updateDownloadedStatus();
    });
    connect(trackList, &TrackListWidget::allDataLoaded, this, [this] {
        qDebug().noquote() << "✅ 所有数据已加载完成";
        updateDownloadedStatus();
    });
    const auto onSelectAll = [this](int state) {
        const bool checked = state == Qt::Checked;
        qDebug().noquote() << "🔄 全选状态改变:" << checked;
        trackList->setAllChecked(checked);
    };
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    connect(ui->checkBoxSelectAll, &QCheckBox::checkStateChanged, this,
            [onSelectAll](Qt::CheckState state) { onSelectAll(state); });
#else
    connect(ui->checkBoxSelectAll, &QCheckBox::stateChanged, this, onSelectAll);
#endif
    connect(ui->btnClearAll, &QPushButton::clicked, this, &MainWindow::deleteSelectedItems);
    connect(trackList, &TrackListWidget::trackRemoved, this, &MainWindow::forgetDownloaded);

    QWidget *trackList = ui->widgetTrackList;
    if (!trackList->layout())
        new QVBoxLayout(trackList);
    ui->scrollTrackList->setWidgetResizable(true);
    ui->scrollTrackList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    trackList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // Scoped by selector: an unscoped rule would also override the colours that the
    // window's style sheet gives to the pages' children.
    trackList->setStyleSheet(
        QStringLiteral("QWidget#widgetTrackList { background: transparent; }"));
    ui->scrollTrackList->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    ui->stackedWidget->setStyleSheet(
        QStringLiteral("QStackedWidget#stackedWidget { background: transparent; }"));
    ui->scrollTrackList->setStyleSheet(
        QStringLiteral("QScrollArea#scrollTrackList { background: transparent; border: none; }"));

    TrackInfo::registerMetaType();

    updater = new YtDlpUpdater(timings.updates, this);
    connect(updater, &YtDlpUpdater::updateStarted, this, &MainWindow::showUpdateDialog);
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

    queue->setFolderSource([this] { return outputDirectory(); });
    connect(queue, &DownloadQueue::trackStarted, this, &MainWindow::onTrackStarted);
    connect(queue, &DownloadQueue::trackProgress, this, [this](int index, int percent) {
        if (TrackItemWidget *row = downloadRows.value(index))
            row->setProgress(percent);
    });
    connect(queue, &DownloadQueue::trackFinished, this, &MainWindow::onTrackFinished);
    connect(queue, &DownloadQueue::batchFinished, this, &MainWindow::onBatchFinished);
    rowMaker = new QTimer(this);
    rowMaker->setInterval(0);
    connect(rowMaker, &QTimer::timeout, this, [this] { makeRows(kRowsPerTurn); });

    connect(ui->btnStartDownload, &QPushButton::clicked, this, &MainWindow::onStartDownloadClicked);
    connect(ui->btnBrowsePath, &QPushButton::clicked, this, &MainWindow::onBrowsePathClicked);

    setMinimumSize(1000, 680);
    resize(1000, 680);
    qDebug().noquote() << "MainWindow 初始化完成（带自定义标题栏）";
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::onTokenReady(const QString &token)
{
    appleMusicToken = token;
    parser->setToken(token);
    qDebug().noquote() << "[MainWindow] Apple Music token ready";
}

void MainWindow::on_btnDownload_clicked()
{
    ui->stackedWidget->setCurrentWidget(ui->homepage);
}

void MainWindow::on_btnDownloading_clicked()
{
    ui->stackedWidget->setCurrentWidget(ui->downloadingpage);
}

void MainWindow::on_btnDownloaded_clicked()
{
    ui->stackedWidget->setCurrentWidget(ui->downloadedpage);
    refreshDownloadedList();
}

QString MainWindow::outputDirectory() const
{
    const QString chosen = ui->editSavePath->text();
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MusicLocation)
                            : chosen;
}

void MainWindow::refreshDownloadedList()
{
    if (refreshingDownloaded) {
        qDebug().noquote() << "⏭️ 跳过重复刷新";
        return;
    }
    refreshingDownloaded = true;
    trackList->clearList();

    const QString saveDir = outputDirectory();
    QList<TrackRowData> records;
    records.reserve(downloadedTracks.size());
    for (const DownloadedTrack &track : std::as_const(downloadedTracks)) {
        records.append(TrackRowData::fromDownloaded(track, saveDir));
    }
    trackList->setDataSource(records);
    qDebug().noquote() << "🔄 刷新下载列表，共" << records.size() << "项";
    QTimer::singleShot(100, this, [this] { refreshingDownloaded = false; });
}

void MainWindow::forgetDownloaded(const QString &filePath)
{
    // A row the user removed, by its trash button or by Clear All, is not listed again; a
    // later download under the same path is a new record and is.
    for (int i = 0; i < downloadedTracks.size(); ++i) {
        if (downloadedTracks.at(i).filePath == filePath) {
            downloadedTracks.removeAt(i);
            return;
        }
    }
}

void MainWindow::recordDownloaded(const DownloadedTrack &track)
{
    downloadedTracks.append(track);
    addDownloadedItem(track);
}

void MainWindow::addDownloadedItem(const DownloadedTrack &track)
{
    trackList->appendTrack(TrackRowData::fromDownloaded(track, outputDirectory()));
    qDebug().noquote() << "✅ 添加下载完成项到列表:" << track.title;
}

void MainWindow::deleteSelectedItems()
{
    const int selected = trackList->selectedCount();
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
    const int removed = trackList->removeSelected();
    updateDownloadedStatus();
    ui->checkBoxSelectAll->setChecked(false);
    qDebug().noquote() << "🗑️ 已删除" << removed << "个选中项";
}

QString MainWindow::updateDownloadedStatus()
{
    const QString summary = tr("总共: %1 | 已加载: %2 | 已选: %3")
                                .arg(trackList->totalCount())
                                .arg(trackList->loadedCount())
                                .arg(trackList->selectedCount());
    qDebug().noquote() << summary;
    return summary;
}

void MainWindow::on_btnSettings_clicked()
{
    SettingsDialog dialog(queue->limit(), this);
    const int result = dialog.exec();
    // Settings is a dialog, not a page: the sidebar goes back to the page that shows.
    highlightShownPage();
    if (result != QDialog::Accepted)
        return;
    queue->setLimit(dialog.maxConcurrent());
    qDebug().noquote() << "✅ 设置已更新为:" << queue->limit();
}

void MainWindow::highlightShownPage()
{
    QWidget *page = ui->stackedWidget->currentWidget();
    QToolButton *button = page == ui->downloadingpage  ? ui->btnDownloading
                          : page == ui->downloadedpage ? ui->btnDownloaded
                                                       : ui->btnDownload;
    button->setChecked(true);
}

void MainWindow::onBrowsePathClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("选择保存路径"), QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        ui->editSavePath->setText(folder);
}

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
    const QString links = ui->editLinkInput->toPlainText().trimmed();
    const QString path = ui->editSavePath->text().trimmed();
    if (links.isEmpty()) {
        QMessageBox::warning(this, tr("Attention"), tr("请输入歌曲或播放列表 URL！"),
                             QMessageBox::Ok);
        ui->editLinkInput->setFocus();
        return;
    }
    if (path.isEmpty()) {
        QMessageBox::warning(this, tr("Attention"), tr("请选择保存位置！"), QMessageBox::Ok);
        ui->editSavePath->setFocus();
        return;
    }

    // A new batch replaces the running one once its links are resolved; ask first, as
    // closing does.
    const QPointer<MainWindow> self(this);
    if (queue->isRunning()) {
        const auto answer = QMessageBox::question(
            this, tr("Downloads in Progress"),
            tr("Tracks still converting or waiting: %1.\n\nStart the new batch anyway? They "
               "will be cancelled when it starts.")
                .arg(queue->unfinishedCount()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (!self || answer != QMessageBox::Yes)
            return;
    }

    // On the heap: the window may be deleted while the dialog runs, and the dialog with
    // it; a dialog on this stack would then be freed twice.
    QPointer<FormatDialog> dialog = new FormatDialog(this);
    const int result = dialog->exec();
    if (!self || !dialog)
        return;
    if (result == QDialog::Accepted) {
        outputFormat = dialog->selectedFormat();
        audioQuality = dialog->selectedQuality();
    }
    delete dialog;
    if (result != QDialog::Accepted)
        return;
    qDebug().noquote() << "📀 输出格式:" << outputFormat;
    qDebug().noquote() << "🎚️ 音频质量:" << audioQuality;
    processLinks(links);
}

QStringList MainWindow::extractAppleMusicUrls(const QString &text)
{
    return LinkBatch::extractLinks(text);
}

bool MainWindow::isParsing() const
{
    return linkBatch && linkBatch->isActive();
}

void MainWindow::processLinks(const QString &text)
{
    const QStringList entries = extractAppleMusicUrls(text);
    if (entries.isEmpty()) {
        QMessageBox::warning(this, tr("无效的 URL"),
                             tr("未找到有效的 Apple music URL！请检查您的 URL。"), QMessageBox::Ok);
        return;
    }
    const int count = entries.size();
    qDebug().noquote() << "找到" << count << "个有效的Spotify URL";

    auto *batch = new LinkBatch(parser, tokenManager, this);
    linkBatch = batch;
    connect(batch, &LinkBatch::tokenAttempt, this, &MainWindow::showTokenProgress);
    connect(batch, &LinkBatch::linkStarted, this, &MainWindow::updateParsingProgress);

    ui->stackedWidget->setCurrentWidget(ui->downloadingpage);
    ui->btnDownloading->setChecked(true);
    showParsingStatus(true, count);
    parsedTracks.clear();

    // Waits in nested event loops; the window may be closed or deleted meanwhile, which
    // the batch survives (see LinkBatch).
    const QPointer<MainWindow> self(this);
    const LinkBatch::Outcome outcome = batch->run(entries);
    if (!self)
        return;
    showParsingStatus(false, 0);
    if (!linkBatch) { // deleted by a handler meanwhile
        updateEmptyState();
        return;
    }
    linkBatch = nullptr;
    batch->deleteLater();
    if (outcome == LinkBatch::Outcome::Aborted) {
        qDebug().noquote() << "⏹️ 窗口已关闭，不再开始下载";
        updateEmptyState();
        return;
    }

    if (outcome == LinkBatch::Outcome::Resolved) {
        parsedTracks = batch->tracks();
        qDebug().noquote() << "✅ 解析完成！共解析到" << parsedTracks.size() << "首歌曲，来自"
                           << count << "个URL";
        qDebug().noquote() << "🚀 开始下载流程...";
        startDownloadQueue();
        return;
    }
    updateEmptyState();
    reportUnresolvedBatch(*batch);
}

void MainWindow::reportUnresolvedBatch(const LinkBatch &batch)
{
    ui->stackedWidget->setCurrentWidget(ui->homepage);
    ui->btnDownload->setChecked(true);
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
    if (!parsingStatusLabel || !parsingStatusLabel->isVisible())
        return;
    parsingStatusLabel->setText(parsingCardText(
        tr("Connecting to the catalogue service"),
        tr("Getting access to the catalogue, attempt %1 of %2...").arg(attempt).arg(maxAttempts),
        false));
}

QString MainWindow::parsingCardText(const QString &heading, const QString &line,
                                    bool entryLine) const
{
    const QString lineStyle =
        entryLine ? QStringLiteral("font-size: 12px; color: #95a5a6; "
                                   "font-family: monospace; margin-bottom: 50px;")
                  : QStringLiteral("font-size: 14px; color: #7f8c8d; margin-bottom: 50px;");
    return QStringLiteral("<div align=\"center\">"
                          "<p style=\"font-size: 36px; margin-bottom: 20px;\">🔍</p>"
                          "<p style=\"font-size: 20px; font-weight: bold; color: #4f46e5; "
                          "margin-bottom: 10px;\">%1</p>"
                          "<p style=\"%2\">%3</p></div>")
        .arg(heading.toHtmlEscaped(), lineStyle, line.toHtmlEscaped());
}

void MainWindow::showParsingStatus(bool visible, int linkCount)
{
    if (!visible) {
        if (parsingStatusLabel) {
            parsingStatusLabel->hide();
            if (auto *bar = parsingStatusLabel->findChild<QProgressBar *>(
                    QStringLiteral("parseProgressBar")))
                bar->hide();
        }
        return;
    }
    if (!parsingStatusLabel) {
        parsingStatusLabel = new QLabel(ui->downloadingpage);
        parsingStatusLabel->setObjectName(QStringLiteral("parsingStatusInDownloadingPage"));
        parsingStatusLabel->setAlignment(Qt::AlignCenter);
        parsingStatusLabel->setWordWrap(true);
        parsingStatusLabel->setStyleSheet(QStringLiteral(
            "QLabel#parsingStatusInDownloadingPage { background: #ffffff; border-radius: 16px; "
            "border: 1px solid #e1e8ed; padding: 50px 40px; }"));
    }
    auto *bar = parsingStatusLabel->findChild<QProgressBar *>(QStringLiteral("parseProgressBar"));
    if (!bar) {
        bar = new QProgressBar(parsingStatusLabel);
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
    parsingStatusLabel->setTextFormat(Qt::RichText);
    parsingStatusLabel->setText(
        parsingCardText(tr("正在解析 URL"), tr("正在分析 %1 个音乐源").arg(linkCount), false));
    parsingStatusLabel->show();
    parsingStatusLabel->raise();
    const int w = ui->downloadingpage->width();
    const int h = ui->downloadingpage->height();
    parsingStatusLabel->setGeometry(w / 2 - 280, h / 2 - 200, 560, 280);
    bar->setGeometry(100, 210, 360, 20);
    bar->show();
    emptyStateLabel->hide();
    emptyIconLabel->hide();
}

void MainWindow::updateParsingProgress(int current, int total, const QString &entry)
{
    if (!parsingStatusLabel || !parsingStatusLabel->isVisible())
        return;
    QString shown = entry;
    if (shown.size() > 55)
        shown = shown.left(52) + QStringLiteral("...");
    if (shown.startsWith(QStringLiteral("• ")))
        shown = shown.mid(2);
    const int percent = current * 100 / total;
    parsingStatusLabel->setText(
        parsingCardText(tr("正在解析 URL %1/%2").arg(current).arg(total), shown, true));
    if (auto *bar =
            parsingStatusLabel->findChild<QProgressBar *>(QStringLiteral("parseProgressBar")))
        bar->setValue(percent);
    QCoreApplication::processEvents();
}

void MainWindow::clearConvertingPage()
{
    if (rowMaker)
        rowMaker->stop();
    QLayout *layout = ui->widgetTrackList->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    batchSummaryLabel = nullptr;
    downloadRows.clear();
    rowsMade = 0;
}

QList<TrackItemWidget *> MainWindow::convertingRows() const
{
    QList<TrackItemWidget *> rows;
    for (TrackItemWidget *row : downloadRows)
        if (row)
            rows.append(row);
    return rows;
}

void MainWindow::startDownloadQueue()
{
    if (parsingStatusLabel)
        parsingStatusLabel->hide();
    ui->downloadingpage->setStyleSheet(QLatin1String(kConvertingPageStyle));
    ui->scrollTrackList->setStyleSheet(QLatin1String(kTrackScrollStyle));
    ui->widgetTrackList->setStyleSheet(
        QStringLiteral("QWidget#widgetTrackList { background: transparent; }"));
    ui->scrollTrackList->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));

    auto *layout = qobject_cast<QVBoxLayout *>(ui->widgetTrackList->layout());
    if (!layout)
        layout = new QVBoxLayout(ui->widgetTrackList);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The rows of an earlier batch go, and its jobs end with the new start below.
    clearConvertingPage();
    layout->addStretch();
    downloadRows = QList<TrackItemWidget *>(parsedTracks.size(), nullptr);

    // The first rows at once, so the running tracks show; a big batch gets the rest a few
    // at a time, so the window keeps painting.
    makeRows(kRowsAtOnce);
    queue->start(parsedTracks, outputFormat, audioQuality);
    updateEmptyState();
    if (rowsMade < downloadRows.size())
        rowMaker->start();
}

void MainWindow::makeRows(int count)
{
    auto *layout = qobject_cast<QVBoxLayout *>(ui->widgetTrackList->layout());
    const bool started = queue->size() == downloadRows.size();
    for (; count > 0 && rowsMade < downloadRows.size(); ++rowsMade) {
        const int index = rowsMade;
        const TrackInfo &track = parsedTracks.at(index);
        QString status = tr("Waiting to download...");
        if (started && queue->hasStarted(index)) {
            const ProcessRunner::Outcome outcome = queue->outcome(index);
            if (ProcessRunner::succeeded(outcome))
                continue; // finished before its row was made
            if (outcome != ProcessRunner::Outcome::Running)
                status = queue->reason(index);
            else
                status = tr("Downloading...");
        }
        auto *row = new TrackItemWidget(track, timings.rows, ui->widgetTrackList);
        row->setTitle(track.title);
        row->setArtist(track.artist);
        row->setCover(track.coverUrl);
        row->setProgress(0);
        row->setStatus(status);
        if (started && queue->hasStarted(index) &&
            queue->outcome(index) != ProcessRunner::Outcome::Running)
            row->setProgressVisible(false);
        layout->insertWidget(layout->count() - 1, row);
        downloadRows[index] = row;
        --count;
    }
    if (rowsMade >= downloadRows.size() && rowMaker)
        rowMaker->stop();
}

void MainWindow::onTrackStarted(int index)
{
    if (TrackItemWidget *row = downloadRows.value(index)) {
        row->setStatus(tr("Downloading..."));
        row->setProgressVisible(true);
    }
}

void MainWindow::onTrackFinished(int index, ProcessRunner::Outcome outcome, const QString &reason,
                                 const QString &filePath)
{
    const TrackInfo &track = queue->track(index);
    TrackItemWidget *row = downloadRows.value(index);
    if (ProcessRunner::succeeded(outcome)) {
        if (row) {
            row->setStatus(tr("Download completed"));
            row->deleteLater();
            downloadRows[index] = nullptr;
        }
        qDebug().noquote() << "[Download finished] file exists:" << QFileInfo::exists(filePath);
        recordDownloaded(
            {track.title, track.artist, track.album, track.duration, track.coverUrl, filePath});
    } else if (row) {
        row->setStatus(reason.isEmpty() ? tr("Download failed") : reason);
        // After the status: its text must not bring the bar back.
        row->setProgressVisible(false);
    }
    updateEmptyState();
}

void MainWindow::onBatchFinished(const DownloadQueue::Summary &summary)
{
    if (summary.failed == 0) {
        clearConvertingPage();
        updateEmptyState();
        // The links of a new batch are being resolved on the Converting page: stay there.
        if (isParsing())
            return;
        ui->stackedWidget->setCurrentWidget(ui->downloadedpage);
        ui->btnDownloaded->setChecked(true);
        return;
    }
    // The failed rows stay, with their reasons, until the next batch; the summary heads them.
    if (rowMaker->isActive()) {
        rowMaker->stop();
        makeRows(int(downloadRows.size()));
    }
    auto *layout = qobject_cast<QVBoxLayout *>(ui->widgetTrackList->layout());
    batchSummaryLabel = new QLabel(tr("%1 of %2 tracks converted; %3 failed")
                                       .arg(summary.converted)
                                       .arg(summary.total)
                                       .arg(summary.failed),
                                   ui->widgetTrackList);
    batchSummaryLabel->setObjectName(QStringLiteral("batchSummaryLabel"));
    batchSummaryLabel->setWordWrap(true);
    batchSummaryLabel->setStyleSheet(QStringLiteral(
        "QLabel#batchSummaryLabel { background: #fef2f2; color: #991b1b; border: 1px solid "
        "#fecaca; border-radius: 8px; padding: 10px 14px; font-size: 13px; font-weight: 600; }"));
    layout->insertWidget(0, batchSummaryLabel);
    batchSummaryLabel->show();
    qDebug().noquote() << "⚠️ 批次结束，有失败:" << summary.failed << "/"
                       << summary.total;
    if (isParsing())
        return;
    ui->stackedWidget->setCurrentWidget(ui->downloadingpage);
    ui->btnDownloading->setChecked(true);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (queue->isRunning()) {
        const int count = queue->unfinishedCount();
        const auto answer =
            restartApproved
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
        queue->cancelAll();
        clearConvertingPage();
        QCoreApplication::processEvents();
    }
    // A batch still resolving must not start downloads once the window is gone.
    if (linkBatch)
        linkBatch->abort();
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

void MainWindow::createEmptyState()
{
    emptyStateLabel =
        new QLabel(tr("No conversion task\n\nAdd some music URLs starting from the music page"),
                   ui->downloadingpage);
    emptyStateLabel->setObjectName(QStringLiteral("emptyStateLabel"));
    emptyStateLabel->setAlignment(Qt::AlignCenter);
    emptyStateLabel->setWordWrap(true);

    emptyIconLabel = new QLabel(ui->downloadingpage);
    emptyIconLabel->setObjectName(QStringLiteral("emptyIconLabel"));
    emptyIconLabel->setAlignment(Qt::AlignCenter);
    emptyIconLabel->setPixmap(QIcon(ResourcePaths::convertingPicture()).pixmap(64, 64));

    // The page has no final size until the window is laid out; place the labels
    // again whenever it changes.
    ui->downloadingpage->installEventFilter(this);
    updateEmptyState();
}

void MainWindow::updateEmptyState()
{
    const bool cardShown = parsingStatusLabel && !parsingStatusLabel->isHidden();
    if (cardShown || !convertingRows().isEmpty() || queue->waitingCount() > 0) {
        emptyStateLabel->hide();
        emptyIconLabel->hide();
        return;
    }
    const QRect page = ui->downloadingpage->rect();
    const int halfWidth = page.width() / 2;
    const int halfHeight = page.height() / 2;
    emptyIconLabel->setGeometry(halfWidth - 32, halfHeight - 80, 64, 64);
    emptyStateLabel->setGeometry(halfWidth - 150, halfHeight - 10, 300, 100);
    emptyIconLabel->show();
    emptyStateLabel->show();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // Once the frame being painted is on screen.
    if (!updateCheckStarted)
        QTimer::singleShot(0, this, &MainWindow::startUpdateCheck);
}

void MainWindow::startUpdateCheck()
{
    if (updateCheckStarted)
        return;
    updateCheckStarted = true;
    updater->checkForUpdates(QDir::toNativeSeparators(ToolPaths::perUserToolPath()),
                             QDir::toNativeSeparators(ToolPaths::appToolPath()));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->downloadingpage && event->type() == QEvent::Resize &&
        !emptyStateLabel->isHidden())
        updateEmptyState();
    return QMainWindow::eventFilter(watched, event);
}

int MainWindow::titleBarHeight() const
{
    return titleBar ? titleBar->height() : 0;
}

void MainWindow::setUpFrame()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_NativeWindow, true);

    titleBar = new CustomTitleBar(this);
    titleBar->setTitle(QStringLiteral("Quillon Apple Music Converter"));
    if (QFile::exists(ResourcePaths::logoIcon()))
        titleBar->setLogo(QPixmap(ResourcePaths::logoIcon()));

    if (QWidget *oldCentral = centralWidget()) {
        auto *container = new QWidget(this);
        container->setObjectName(QStringLiteral("mainContainer"));
        // Scoped: an unscoped background here would override every child's colours.
        container->setStyleSheet(QStringLiteral("QWidget#mainContainer { background: #ffffff; }"));
        auto *layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(titleBar, 0);
        takeCentralWidget();
        oldCentral->setParent(container);
        oldCentral->setStyleSheet(
            QStringLiteral("QWidget#centralwidget { background: transparent; }"));
        layout->addWidget(oldCentral, 1);
        setCentralWidget(container);
    }
    ui->topBar->hide();
    ui->bg_left->hide();

    connect(titleBar, &CustomTitleBar::minimizeClicked, this, &MainWindow::onTitleBarMinimize);
    connect(titleBar, &CustomTitleBar::maximizeClicked, this, &MainWindow::onTitleBarMaximize);
    connect(titleBar, &CustomTitleBar::closeClicked, this, &MainWindow::onTitleBarClose);
    connect(titleBar, &CustomTitleBar::aboutClicked, this, &MainWindow::onAboutClicked);
    connect(titleBar, &CustomTitleBar::helpClicked, this, &MainWindow::onHelpClicked);
    connect(titleBar, &CustomTitleBar::supportClicked, this, &MainWindow::onSupportClicked);
    connect(titleBar, &CustomTitleBar::languageChanged, this, &MainWindow::onLanguageChanged);
    connect(titleBar, &CustomTitleBar::restartRequested, this, &MainWindow::restartForLanguage);
    titleBar->setUnfinishedTracksSource(
        [this] { return queue->isRunning() ? queue->unfinishedCount() : 0; });
    qDebug().noquote() << "自定义标题栏设置完成";

    // Rounded bottom corners of the window.
    for (QWidget *page : {ui->leftPanel, ui->homepage, ui->downloadingpage, ui->downloadedpage})
        page->setAttribute(Qt::WA_StyledBackground);
    ui->leftPanel->setStyleSheet(QStringLiteral(
        "QWidget#leftPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e8eeff, "
        "stop:1 #dfe5fb); border-right: 1px solid #c5d1f5; border-bottom-left-radius: 10px; }"));
    const QString pageGradient = QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #f8fafc, stop:1 #eff6ff); "
        "border-bottom-right-radius: 10px;");
    ui->homepage->setStyleSheet(QStringLiteral("QWidget#homepage { %1 }").arg(pageGradient));
    ui->downloadedpage->setStyleSheet(
        QStringLiteral("QWidget#downloadedpage { %1 }").arg(pageGradient));
    ui->downloadingpage->setStyleSheet(QLatin1String(kConvertingPageStyle));
    ui->scrollTrackList->setStyleSheet(QLatin1String(kTrackScrollStyle));

    new FrameBorder(this); // owned by the window
    WindowFrame::applyNativeFrame(this);
#ifndef Q_OS_WIN
    new FrameResizer(this); // owned by the window
#endif
}

void MainWindow::showUpdateDialog()
{
    auto *dialog = new YtDlpUpdateDialog(this); // deletes itself when closed
    connect(updater, &YtDlpUpdater::updateProgress, dialog, &YtDlpUpdateDialog::setProgress);
    connect(updater, &YtDlpUpdater::updateFinished, dialog, &YtDlpUpdateDialog::onFinished);
    connect(updater, &YtDlpUpdater::updateFailed, dialog, &YtDlpUpdateDialog::onFailed);
    connect(dialog, &YtDlpUpdateDialog::cancelRequested, updater, &YtDlpUpdater::cancelUpdate);
    dialog->show();
}

void MainWindow::onTitleBarMinimize()
{
    showMinimized();
}

void MainWindow::onTitleBarMaximize()
{
    if (isMaximized()) {
        showNormal();
        titleBar->setMaximized(false);
    } else {
        showMaximized();
        titleBar->setMaximized(true);
    }
}

void MainWindow::onTitleBarClose()
{
    close();
}

void MainWindow::setRestartLauncherForTesting(RestartLauncher launcher)
{
    restartLauncher = std::move(launcher);
}

void MainWindow::restartForLanguage()
{
    // The new instance starts once this one has closed, its tools ended and its work
    // folders gone, so the two never download side by side. The close must not end the
    // event loop before the new instance has started.
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    restartApproved = true;
    const bool closed = close();
    restartApproved = false;
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    if (!closed)
        return;

    if (!restartLauncher(QCoreApplication::applicationFilePath(),
                         QCoreApplication::arguments().mid(1))) {
        qWarning().noquote() << "Restart failed: the new instance did not start";
        QMessageBox::warning(nullptr, tr("Restart Failed"),
                             tr("Sonorift could not start again. Please start it yourself: it "
                                "will open in the language you chose."));
    }
    QCoreApplication::quit();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The window system maximises and restores too (keyboard, snapping, its own menu).
    if (event->type() == QEvent::WindowStateChange && titleBar)
        titleBar->setMaximized(isMaximized());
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

void MainWindow::onLanguageChanged(const QString &language)
{
    qDebug().noquote() << "[MainWindow] 语言已切换为:" << language;
}

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (WindowFrame::handleNativeEvent(this, eventType, message, result))
        return true;
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!centralWidget())
        return;
    const int h = height() - titleBarHeight();
    const int w = width();
    ui->leftPanel->setGeometry(0, 0, 220, h);
    ui->stackedWidget->setGeometry(220, 0, w - 220, h);
    ui->scrollTrackList->setGeometry(19, 20, w - 258, h - 40);
    ui->header_bg->setGeometry(19, 10, w - 258, 41);
    ui->scrollArea->setGeometry(19, 60, w - 258, h - 120);
    ui->btnClearAll->setGeometry(30, h - 60, 110, 35);
}
