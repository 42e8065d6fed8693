#include "app/mainwindow.h"

#include "app/mainwindowform.h"
#include "catalog/applemusicparser.h"
#include "catalog/applemusictokenmanager.h"
#include "catalog/trackinfo.h"
#include "lists/trackitemwidget.h"
#include "lists/tracklistwidget.h"
#include "lists/trackrowdata.h"
#include "lists/trackrowwidget.h"
#include "resources/resourcepaths.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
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

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new MainWindowForm)
{
    ui->setupUi(this);

    const QString navigationStyle = QLatin1String(kNavigationButtonStyle);
    for (QToolButton *button :
         {ui->btnDownload, ui->btnDownloading, ui->btnDownloaded, ui->btnSettings})
        button->setStyleSheet(navigationStyle);
    ui->btnStartDownload->setStyleSheet(QLatin1String(kStartDownloadStyle));

    // Frameless frame and title bar are set up here.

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

    parser = new AppleMusicParser(this);
    tokenManager = new AppleMusicTokenManager(this);
    connect(tokenManager, &AppleMusicTokenManager::tokenReady, this, &MainWindow::onTokenReady);
    tokenManager->fetchToken();

    ui->editSavePath->setText(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    ui->editSavePath->setPlaceholderText(tr("Select output folder..."));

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

    // The link catalogue's language notice is connected here.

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

    // The yt-dlp updater is created and its check started here; then Start Download
    // and Browse are connected.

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
        if (deletedPaths.contains(track.filePath))
            continue;
        records.append({track.title, track.artist, track.album, track.duration, track.coverUrl,
                        track.filePath, saveDir});
    }
    trackList->setDataSource(records);
    qDebug().noquote() << "🔄 刷新下载列表，共" << records.size() << "项";
    QTimer::singleShot(100, this, [this] { refreshingDownloaded = false; });
}

void MainWindow::recordDownloaded(const DownloadedTrack &track)
{
    downloadedTracks.append(track);
    addDownloadedItem(track);
}

void MainWindow::addDownloadedItem(const DownloadedTrack &track)
{
    if (deletedPaths.contains(track.filePath))
        return;
    trackList->appendTrack({track.title, track.artist, track.album, track.duration, track.coverUrl,
                            track.filePath, outputDirectory()});
    qDebug().noquote() << "✅ 添加下载完成项到列表:" << track.title;
}

void MainWindow::deleteSelectedItems()
{
    const QList<TrackRowWidget *> selected = trackList->selectedRows();
    if (selected.isEmpty()) {
        QMessageBox::information(this, tr("Notice"), tr("请至少选择一项！"), QMessageBox::Ok);
        return;
    }
    const auto answer = QMessageBox::question(this, tr("清空所有"),
                                              tr("确定要删除 %1 个选中项吗？").arg(selected.size()),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    for (TrackRowWidget *row : selected) {
        const QString path = row->filePath();
        deletedPaths.insert(path);
        for (int i = 0; i < downloadedTracks.size(); ++i) {
            if (downloadedTracks.at(i).filePath == path) {
                downloadedTracks.removeAt(i);
                break;
            }
        }
        Q_EMIT row->requestRemoveRow(row);
    }
    updateDownloadedStatus();
    ui->checkBoxSelectAll->setChecked(false);
    qDebug().noquote() << "🗑️ 已删除" << selected.size() << "个选中项";
}

QString MainWindow::updateDownloadedStatus()
{
    const QString summary = tr("总共: %1 | 已加载: %2 | 已选: %3")
                                .arg(trackList->totalCount())
                                .arg(trackList->loadedCount())
                                .arg(trackList->selectedRows().size());
    qDebug().noquote() << summary;
    return summary;
}

void MainWindow::on_btnSettings_clicked()
{
    // Opens the download settings dialog once that dialog exists.
}

void MainWindow::onAboutClicked()
{
    QMessageBox box(this);
    box.setWindowTitle(tr("About Sonorift"));
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<h3>Quillon Sonorift - Apple Music Converter</h3>"
                               "<p>Version 4.7.2</p>"
                               "<p>Convert your entire music collection with one click!<br>"
                               "Easily convert any audio format, unlock high-quality sound.</p>"));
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
    if (!downloadRows.isEmpty()) {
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

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->downloadingpage && event->type() == QEvent::Resize &&
        !emptyStateLabel->isHidden())
        updateEmptyState();
    return QMainWindow::eventFilter(watched, event);
}

int MainWindow::titleBarHeight() const
{
    return 0;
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
