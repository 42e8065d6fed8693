#include "lists/trackrowwidget.h"

#include "lists/coverloader.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>

#include <optional>
#include <utility>

namespace {

// One sheet for the row and its children: a per-child sheet costs a style of its own.
const char kRowStyle[] = R"(
QWidget#TrackRowWidget {
    border-bottom: 1px solid #e6eaf2;
    background-color: white;
    border-radius: 4px;
    margin: 2px 4px;
}
QWidget#TrackRowWidget:hover {
    background-color: #f8f9fa;
    border: 1px solid #d0d7de;
}
QCheckBox#checkBox { spacing: 0px; padding-left: 2px; }
QCheckBox#checkBox::indicator {
    width: 15px;
    height: 15px;
    border: 1px solid #9ca3af;
    background-color: white;
    border-radius: 3px;
}
QCheckBox#checkBox::indicator:checked { background-color: #4f46e5; border: 1px solid #4f46e5; }
QCheckBox#checkBox::indicator:hover { border: 1px solid #6366f1; }
QLabel#labelTitle { font-size: 12px; font-weight: 400; color: #333; }
QLabel#labelArtist, QLabel#labelAlbum { font-size: 11px; color: #666; }
QLabel#labelDuration { font-size: 11px; color: #999; }
QPushButton#btnOpenFolder {
    color: white;
    background-color: #2196F3;
    border: none;
    border-radius: 6px;
    font-size: 12px;
    padding: 6px 12px;
}
QPushButton#btnOpenFolder:hover { background-color: #1976D2; color: white; }
QPushButton#btnOpenFolder:pressed { background-color: #0D47A1; }
QPushButton#btnDelete { border: none; background: transparent; padding: 4px; }
QPushButton#btnDelete:hover { background: #ffe9e0; border-radius: 4px; }
)";

// The cover keeps a sheet of its own: the note fallback replaces it as a whole.
const char kCoverStyle[] =
    "background-color: #f0f0f0; border-radius: 6px; border: 1px solid #e0e0e0;";
const char kNoteStyle[] = "font-size: 30px; background: #f0f0f0;";

// Building the standard icon decodes every size of it; rows share one copy.
QIcon trashIcon(const QStyle *style)
{
    static std::optional<QIcon> cached;
    static const QStyle *cachedFor = nullptr;
    if (!cached || cachedFor != style) {
        if (!cached)
            qAddPostRoutine([] { cached.reset(); });
        cached = style->standardIcon(QStyle::SP_TrashIcon);
        cachedFor = style;
    }
    return *cached;
}

QString noteText()
{
    return QStringLiteral("🎵");
}

} // namespace

struct TrackRowWidget::Form
{
    QHBoxLayout *horizontalLayout = nullptr;
    QCheckBox *checkBox = nullptr;
    QLabel *labelCover = nullptr;
    QLabel *labelTitle = nullptr;
    QLabel *labelArtist = nullptr;
    QLabel *labelAlbum = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QLabel *labelDuration = nullptr;
    QPushButton *btnOpenFolder = nullptr;
    QPushButton *btnDelete = nullptr;
};

TrackRowWidget::TrackRowWidget(QWidget *parent)
    : TrackRowWidget(CoverLoader::instance(), parent)
{
}

TrackRowWidget::TrackRowWidget(CoverLoader *covers, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Form>())
    , m_covers(covers)
{
    setupForm();
    applyStyle();

    qDebug().noquote() << "📋 创建TrackRowWidget，复选框状态:" << ui->checkBox->isChecked();

    // toggled, not clicked, so that select-all and other programmatic changes reach the list.
    connect(ui->checkBox, &QCheckBox::toggled, this, [this](bool checked) {
        qDebug().noquote() << "🔘 复选框状态改变:" << checked;
        emit checkStateChanged(checked);
    });
    connect(ui->checkBox, &QCheckBox::clicked, this, [this] {
        qDebug().noquote() << "🖱️ 复选框被点击，当前状态:"
                           << ui->checkBox->isChecked();
    });
    connect(ui->btnDelete, &QPushButton::clicked, this, &TrackRowWidget::on_btnDelete_clicked);
    connect(ui->btnOpenFolder, &QPushButton::clicked, this,
            &TrackRowWidget::on_btnOpenFolder_clicked);
}

TrackRowWidget::~TrackRowWidget()
{
    dropCoverFetch();
}

void TrackRowWidget::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TrackRowWidget"));
    resize(800, 75);
    setMinimumSize(0, 75);
    // A QWidget subclass paints its style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(kRowStyle));

    ui->horizontalLayout = new QHBoxLayout(this);
    ui->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui->horizontalLayout->setSpacing(12);
    ui->horizontalLayout->setContentsMargins(12, 12, 12, 12);

    ui->checkBox = new QCheckBox(this);
    ui->checkBox->setObjectName(QStringLiteral("checkBox"));
    ui->checkBox->setMinimumSize(20, 18);
    ui->horizontalLayout->addWidget(ui->checkBox);

    ui->labelCover = new QLabel(this);
    ui->labelCover->setObjectName(QStringLiteral("labelCover"));
    ui->labelCover->setFixedSize(50, 50);
    ui->labelCover->setAlignment(Qt::AlignCenter);
    ui->labelCover->setText(noteText());
    ui->horizontalLayout->addWidget(ui->labelCover);

    QFont titleFont;
    titleFont.setWeight(QFont::Normal);
    ui->labelTitle = new QLabel(this);
    ui->labelTitle->setObjectName(QStringLiteral("labelTitle"));
    ui->labelTitle->setMinimumWidth(130);
    ui->labelTitle->setFont(titleFont);
    ui->labelTitle->setWordWrap(true);
    ui->horizontalLayout->addWidget(ui->labelTitle);

    QFont detailFont;
    detailFont.setPointSize(9);
    ui->labelArtist = new QLabel(this);
    ui->labelArtist->setObjectName(QStringLiteral("labelArtist"));
    ui->labelArtist->setMinimumWidth(100);
    ui->labelArtist->setFont(detailFont);
    ui->horizontalLayout->addWidget(ui->labelArtist);

    ui->labelAlbum = new QLabel(this);
    ui->labelAlbum->setObjectName(QStringLiteral("labelAlbum"));
    ui->labelAlbum->setMinimumWidth(100);
    ui->labelAlbum->setFont(detailFont);
    ui->horizontalLayout->addWidget(ui->labelAlbum);

    // Owned by the layout once added.
    ui->horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui->horizontalLayout->addItem(ui->horizontalSpacer);

    ui->labelDuration = new QLabel(this);
    ui->labelDuration->setObjectName(QStringLiteral("labelDuration"));
    ui->labelDuration->setMinimumWidth(50);
    ui->labelDuration->setFont(detailFont);
    ui->labelDuration->setAlignment(Qt::AlignCenter);
    ui->horizontalLayout->addWidget(ui->labelDuration);

    QFont buttonFont;
    buttonFont.setFamilies({QStringLiteral("Segoe UI")});
    buttonFont.setWeight(QFont::Bold);
    ui->btnOpenFolder = new QPushButton(this);
    ui->btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    // The maximum height below the minimum is how the form has always been laid out.
    ui->btnOpenFolder->setMinimumSize(60, 28);
    ui->btnOpenFolder->setMaximumSize(60, 25);
    ui->btnOpenFolder->setFont(buttonFont);
    ui->horizontalLayout->addWidget(ui->btnOpenFolder);

    ui->btnDelete = new QPushButton(this);
    ui->btnDelete->setObjectName(QStringLiteral("btnDelete"));
    ui->btnDelete->setFixedSize(32, 32);
    ui->horizontalLayout->addWidget(ui->btnDelete);

    setWindowTitle(tr("Form"));
    ui->labelTitle->setText(tr("Song Title"));
    ui->labelArtist->setText(tr("Artist"));
    ui->labelAlbum->setText(tr("Album"));
    ui->labelDuration->setText(tr("00:00"));
    ui->btnOpenFolder->setText(tr("Open"));
    fitOpenButton();
}

void TrackRowWidget::fitOpenButton()
{
    // 60 px holds "Open"; a longer word widens the button rather than being cut at both
    // ends. The room around the text comes from the style sheet's padding, hence the polish.
    QPushButton *button = ui->btnOpenFolder;
    button->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int around = option.rect.width() - contents.width();
    const int width =
        qMax(button->minimumWidth(), button->fontMetrics().horizontalAdvance(option.text) + around);
    button->setMinimumWidth(width);
    button->setMaximumWidth(width);
}

void TrackRowWidget::applyStyle()
{
    ui->labelCover->setStyleSheet(QLatin1String(kCoverStyle));
    ui->btnDelete->setIcon(trashIcon(QApplication::style()));
}

void TrackRowWidget::setTitle(const QString &title)
{
    ui->labelTitle->setText(title);
}

void TrackRowWidget::setArtist(const QString &artist)
{
    ui->labelArtist->setText(artist);
}

void TrackRowWidget::setAlbum(const QString &album)
{
    ui->labelAlbum->setText(album);
}

void TrackRowWidget::setDuration(const QString &duration)
{
    ui->labelDuration->setText(duration);
}

void TrackRowWidget::setCoverUrl(const QString &source)
{
    // Bound to another record with the same cover: the fetch it waits for serves it.
    if (!m_pendingCover.isEmpty() && source == m_pendingCover)
        return;
    dropCoverFetch();
    const quint64 request = ++m_coverRequest;
    coverSource = source;
    // Case-sensitive on purpose: "HTTP://..." is not fetched, nor read as a file.
    if (!source.startsWith(QLatin1String("http://")) &&
        !source.startsWith(QLatin1String("https://"))) {
        const QPixmap image = m_covers->localCover(source);
        resolveCover(image.isNull() ? image : CoverLoader::scaled(image));
        return;
    }
    if (!CoverLoader::isFetchable(QUrl(source))) {
        resolveCover(QPixmap());
        return;
    }

    showPendingCover();
    m_pendingCover = source;
    // The row is the context: a row gone before the answer is never reached.
    m_covers->load(source, CoverLoader::kDefaultTimeoutMs, this,
                   [this, request](const QPixmap &cover, const QString &error) {
                       // A row bound to another record must not show the earlier record's
                       // cover when it comes.
                       if (request != m_coverRequest)
                           return;
                       m_pendingCover.clear();
                       if (!error.isEmpty())
                           qDebug().noquote() << "❌ 下载封面失败:" << error;
                       resolveCover(cover);
                   });
}

void TrackRowWidget::setCoverPixmap(const QPixmap &cover)
{
    dropCoverFetch();
    ++m_coverRequest;
    coverSource.clear();
    if (cover.isNull())
        showDefaultCover();
    else
        displayCover(cover);
}

void TrackRowWidget::dropCoverFetch()
{
    // A fetch no other row waits for is given up, as a row scrolled past needs it no more.
    if (!m_pendingCover.isEmpty() && m_covers)
        m_covers->release(std::exchange(m_pendingCover, QString()), this);
}

void TrackRowWidget::setFilePath(const QString &path)
{
    trackFilePath = QFileInfo(path).absoluteFilePath();
}

void TrackRowWidget::setSaveDir(const QString &folder)
{
    trackSaveDir = folder;
}

void TrackRowWidget::setChecked(bool checked)
{
    ui->checkBox->setChecked(checked);
}

bool TrackRowWidget::isChecked() const
{
    return ui->checkBox->isChecked();
}

QString TrackRowWidget::filePath() const
{
    return trackFilePath;
}

QString TrackRowWidget::saveDir() const
{
    return trackSaveDir;
}

void TrackRowWidget::on_btnDelete_clicked()
{
    if (!hasFilePath() || !QFileInfo::exists(trackFilePath)) {
        emit requestRemoveRow(this);
        return;
    }

    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("确认删除"), tr("确定要删除文件吗？\n%1").arg(QFileInfo(trackFilePath).fileName()),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    if (QFile::remove(trackFilePath)) {
        qDebug().noquote() << "✅ 文件已删除:" << trackFilePath;
        emit requestRemoveRow(this);
        return;
    }
    qDebug().noquote() << "❌ 删除文件失败:" << trackFilePath;
    QMessageBox::warning(this, tr("错误"), tr("删除文件失败！"), QMessageBox::Ok);
}

void TrackRowWidget::on_btnOpenFolder_clicked()
{
    qDebug().noquote() << "🔍 打开文件夹按钮被点击";
    qDebug().noquote() << "saveDir:" << trackSaveDir;
    qDebug().noquote() << "filePath:" << trackFilePath;

    // The file's own folder wins, even when it is gone; saveDir only stands in for no file.
    QString folder;
    if (hasFilePath())
        folder = QFileInfo(trackFilePath).absolutePath();
    if (folder.isEmpty() && !trackSaveDir.isEmpty())
        folder = trackSaveDir;

    if (!folder.isEmpty() && QDir(folder).exists()) {
        qDebug().noquote() << "🎯 打开目录:" << folder;
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        return;
    }
    qDebug().noquote() << "❌ 无法确定要打开的目录";
    QMessageBox::warning(this, tr("错误"), tr("无法确定要打开的文件夹。"), QMessageBox::Ok);
}

void TrackRowWidget::resolveCover(const QPixmap &scaled)
{
    if (scaled.isNull()) {
        showDefaultCover();
        Q_EMIT coverResolved(coverSource, QPixmap());
        return;
    }
    displayCover(scaled);
    Q_EMIT coverResolved(coverSource, ui->labelCover->pixmap());
}

void TrackRowWidget::displayCover(const QPixmap &scaled)
{
    // The note fallback replaced the cover's sheet; a rebound row gets it back.
    if (ui->labelCover->styleSheet() != QLatin1String(kCoverStyle))
        ui->labelCover->setStyleSheet(QLatin1String(kCoverStyle));
    ui->labelCover->setPixmap(scaled);
}

void TrackRowWidget::showPendingCover()
{
    // As a new row stands until its cover comes.
    if (ui->labelCover->styleSheet() != QLatin1String(kCoverStyle))
        ui->labelCover->setStyleSheet(QLatin1String(kCoverStyle));
    ui->labelCover->setText(noteText());
}

void TrackRowWidget::showDefaultCover()
{
    const QPixmap fallback(QStringLiteral(":/covers/default.jpg"));
    if (!fallback.isNull()) {
        displayCover(CoverLoader::scaled(fallback));
        return;
    }
    ui->labelCover->setText(noteText());
    ui->labelCover->setAlignment(Qt::AlignCenter);
    if (ui->labelCover->styleSheet() != QLatin1String(kNoteStyle))
        ui->labelCover->setStyleSheet(QLatin1String(kNoteStyle));
}

bool TrackRowWidget::hasFilePath() const
{
    return !trackFilePath.isEmpty() && trackFilePath != tr("下载完成");
}
