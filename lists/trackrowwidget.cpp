/*
 * Draws one record as a row with a check box, cover, texts and buttons, and can be bound to
 * another record by calling the setters again. A cover goes from setCoverUrl(), through the loader
 * if it must be downloaded, to resolveCover(), which shows it or the default and reports it with
 * coverResolved; setCoverPixmap() takes a picture already at hand and reports nothing.
 * m_coverRequest and m_pendingCover tie a late answer to the binding that asked for it. The delete
 * button removes the file here, but leaves removing the row to the receiver of requestRemoveRow.
 */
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
#include <QLoggingCategory>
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

Q_LOGGING_CATEGORY(lcLists, "sonorift.lists")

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
    // Kept for the style that drew it and built again when another style object is passed. The
    // std::optional lets the post routine destroy the icon while the application object goes down;
    // as a plain static its pixmaps would outlive that object.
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

// The row's children as plain pointers. The layout and widgets belong to the row and the spacer to
// the layout, so destroying the Form deletes none of them.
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
    , m_ui(std::make_unique<Form>())
    , m_covers(covers)
{
    // The children must exist before applyStyle() and the connections below reach for them through
    // m_ui.
    setupForm();
    applyStyle();

    qCDebug(lcLists).noquote() << "📋 创建TrackRowWidget，复选框状态:"
                               << m_ui->checkBox->isChecked();

    // toggled, not clicked, so that select-all and other programmatic changes reach the list.
    connect(m_ui->checkBox, &QCheckBox::toggled, this, [this](bool checked) {
        qCDebug(lcLists).noquote() << "🔘 复选框状态改变:" << checked;
        // toggled comes on a change of state, so binding the row to a record with the same tick
        // sends nothing.
        Q_EMIT checkStateChanged(checked);
    });
    connect(m_ui->checkBox, &QCheckBox::clicked, this, [this] {
        qCDebug(lcLists).noquote()
            << "🖱️ 复选框被点击，当前状态:" << m_ui->checkBox->isChecked();
    });
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &TrackRowWidget::on_btnDelete_clicked);
    connect(m_ui->btnOpenFolder, &QPushButton::clicked, this,
            &TrackRowWidget::on_btnOpenFolder_clicked);
}

TrackRowWidget::~TrackRowWidget()
{
    // Tells the loader that this row no longer waits for its cover.
    dropCoverFetch();
}

void TrackRowWidget::setupForm()
{
    // The sheet selects by object name, for the row and for the children below, so a renamed
    // widget loses its rules.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TrackRowWidget"));
    resize(800, 75);
    // 75 is also the least height that TrackListWidget::heightOf() gives a row.
    setMinimumSize(0, 75);
    // A QWidget subclass paints its style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(kRowStyle));

    m_ui->horizontalLayout = new QHBoxLayout(this);
    m_ui->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_ui->horizontalLayout->setSpacing(12);
    m_ui->horizontalLayout->setContentsMargins(12, 12, 12, 12);

    m_ui->checkBox = new QCheckBox(this);
    m_ui->checkBox->setObjectName(QStringLiteral("checkBox"));
    m_ui->checkBox->setMinimumSize(20, 18);
    m_ui->horizontalLayout->addWidget(m_ui->checkBox);

    m_ui->labelCover = new QLabel(this);
    m_ui->labelCover->setObjectName(QStringLiteral("labelCover"));
    m_ui->labelCover->setFixedSize(50, 50);
    m_ui->labelCover->setAlignment(Qt::AlignCenter);
    m_ui->labelCover->setText(noteText());
    m_ui->horizontalLayout->addWidget(m_ui->labelCover);

    QFont titleFont;
    titleFont.setWeight(QFont::Normal);
    m_ui->labelTitle = new QLabel(this);
    m_ui->labelTitle->setObjectName(QStringLiteral("labelTitle"));
    m_ui->labelTitle->setMinimumWidth(130);
    m_ui->labelTitle->setFont(titleFont);
    // Wrapping makes the height depend on the width: the layout then answers heightForWidth(),
    // from which the list takes the height of a row with a long title.
    m_ui->labelTitle->setWordWrap(true);
    m_ui->horizontalLayout->addWidget(m_ui->labelTitle);

    QFont detailFont;
    detailFont.setPointSize(9);
    m_ui->labelArtist = new QLabel(this);
    m_ui->labelArtist->setObjectName(QStringLiteral("labelArtist"));
    m_ui->labelArtist->setMinimumWidth(100);
    m_ui->labelArtist->setFont(detailFont);
    m_ui->horizontalLayout->addWidget(m_ui->labelArtist);

    m_ui->labelAlbum = new QLabel(this);
    m_ui->labelAlbum->setObjectName(QStringLiteral("labelAlbum"));
    m_ui->labelAlbum->setMinimumWidth(100);
    m_ui->labelAlbum->setFont(detailFont);
    m_ui->horizontalLayout->addWidget(m_ui->labelAlbum);

    // Owned by the layout once added.
    m_ui->horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Takes up the spare width. Without an expanding item the title column would grow with the
    // row, and a height measured at one list width would be wrong at another.
    m_ui->horizontalLayout->addItem(m_ui->horizontalSpacer);

    m_ui->labelDuration = new QLabel(this);
    m_ui->labelDuration->setObjectName(QStringLiteral("labelDuration"));
    m_ui->labelDuration->setMinimumWidth(50);
    m_ui->labelDuration->setFont(detailFont);
    m_ui->labelDuration->setAlignment(Qt::AlignCenter);
    m_ui->horizontalLayout->addWidget(m_ui->labelDuration);

    QFont buttonFont;
    buttonFont.setFamilies({QStringLiteral("Segoe UI")});
    buttonFont.setWeight(QFont::Bold);
    m_ui->btnOpenFolder = new QPushButton(this);
    m_ui->btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    // The maximum height below the minimum is how the form has always been laid out.
    m_ui->btnOpenFolder->setMinimumSize(60, 28);
    m_ui->btnOpenFolder->setMaximumSize(60, 25);
    m_ui->btnOpenFolder->setFont(buttonFont);
    m_ui->horizontalLayout->addWidget(m_ui->btnOpenFolder);

    m_ui->btnDelete = new QPushButton(this);
    m_ui->btnDelete->setObjectName(QStringLiteral("btnDelete"));
    m_ui->btnDelete->setFixedSize(32, 32);
    m_ui->horizontalLayout->addWidget(m_ui->btnDelete);

    setWindowTitle(tr("Form"));
    m_ui->labelTitle->setText(tr("Song Title"));
    m_ui->labelArtist->setText(tr("Artist"));
    m_ui->labelAlbum->setText(tr("Album"));
    m_ui->labelDuration->setText(tr("00:00"));
    m_ui->btnOpenFolder->setText(tr("Open"));
    // Comes after setText(), because the button is measured with the text it holds.
    fitOpenButton();
}

void TrackRowWidget::fitOpenButton()
{
    // 60 px holds "Open"; a longer word widens the button rather than being cut at both
    // ends. The room around the text comes from the style sheet's padding, hence the polish.
    QPushButton *button = m_ui->btnOpenFolder;
    button->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // The padding and border of both sides together, whatever the button's present width. With the
    // sheet's 12 px on each side this is 24, so a word 80 px wide needs 104, while one of 30 px
    // needs 54 and keeps the 60.
    const int around = option.rect.width() - contents.width();
    const int width =
        qMax(button->minimumWidth(), button->fontMetrics().horizontalAdvance(option.text) + around);
    // Both bounds are set, since the form caps the width at 60. The present minimum is the floor,
    // so a repeated call does not narrow the button.
    button->setMinimumWidth(width);
    button->setMaximumWidth(width);
}

void TrackRowWidget::applyStyle()
{
    m_ui->labelCover->setStyleSheet(QLatin1String(kCoverStyle));
    // The application's style is one object shared by the rows, so trashIcon() finds its copy
    // again.
    m_ui->btnDelete->setIcon(trashIcon(QApplication::style()));
}

void TrackRowWidget::setTitle(const QString &title)
{
    m_ui->labelTitle->setText(title);
}

void TrackRowWidget::setArtist(const QString &artist)
{
    m_ui->labelArtist->setText(artist);
}

void TrackRowWidget::setAlbum(const QString &album)
{
    m_ui->labelAlbum->setText(album);
}

void TrackRowWidget::setDuration(const QString &duration)
{
    m_ui->labelDuration->setText(duration);
}

// Ends in resolveCover(), at once for a local path or a refused address and later for a download,
// unless the same address is already awaited.
void TrackRowWidget::setCoverUrl(const QString &source)
{
    // Bound to another record with the same cover: the fetch it waits for serves it.
    if (!m_pendingCover.isEmpty() && source == m_pendingCover)
        return;
    // From here on the former cover is given up: its fetch is released and its number outdated.
    // The early return above leaves the number alone, or the awaited answer would be refused.
    dropCoverFetch();
    const quint64 request = ++m_coverRequest;
    // Set before resolveCover() can run, which reports the cover under this name.
    m_coverSource = source;
    // Case-sensitive on purpose: "HTTP://..." is not fetched, nor read as a file.
    if (!source.startsWith(QLatin1String("http://")) &&
        !source.startsWith(QLatin1String("https://"))) {
        const QPixmap image = m_covers->localCover(source);
        // A null image is passed on unscaled, and resolveCover() turns it into the default cover.
        resolveCover(image.isNull() ? image : CoverLoader::scaled(image));
        return;
    }
    if (!CoverLoader::isFetchable(QUrl(source))) {
        // Reported like a cover that could not be read, so the list can remember the null instead
        // of asking again when the row returns.
        resolveCover(QPixmap());
        return;
    }

    // Both steps come before load(): if the answer came during that call, the note would otherwise
    // cover the picture and the address would be left marked as pending.
    showPendingCover();
    m_pendingCover = source;
    // The row is the context: a row gone before the answer is never reached.
    m_covers->load(source, CoverLoader::kDefaultTimeoutMs, this,
                   [this, request](const QPixmap &cover, const QString &error) {
                       // A row bound to another record must not show the earlier record's
                       // cover when it comes.
                       if (request != m_coverRequest)
                           return;
                       // Cleared first, since the fetch is over: a later dropCoverFetch() has
                       // nothing to release, and asking for this address again starts anew instead
                       // of waiting for an answer that has already come.
                       m_pendingCover.clear();
                       if (!error.isEmpty())
                           qCDebug(lcLists).noquote() << "❌ 下载封面失败:" << error;
                       resolveCover(cover);
                   });
}

// Shows a cover that was resolved earlier; null stands for the default one. The number is raised
// so that an answer still under way for the previous record is ignored, and coverResolved is not
// sent, as the caller already has the picture.
void TrackRowWidget::setCoverPixmap(const QPixmap &cover)
{
    dropCoverFetch();
    ++m_coverRequest;
    m_coverSource.clear();
    if (cover.isNull())
        showDefaultCover();
    else
        displayCover(cover);
}

// std::exchange() hands over the address and empties m_pendingCover in one step, so a second call
// releases nothing.
void TrackRowWidget::dropCoverFetch()
{
    // A fetch no other row waits for is given up, as a row scrolled past needs it no more.
    if (!m_pendingCover.isEmpty() && m_covers)
        m_covers->release(std::exchange(m_pendingCover, QString()), this);
}

void TrackRowWidget::setFilePath(const QString &path)
{
    // A relative path is resolved against the working directory at this moment. An empty one stays
    // empty, which hasFilePath() takes as no file.
    m_trackFilePath = QFileInfo(path).absoluteFilePath();
}

void TrackRowWidget::setSaveDir(const QString &folder)
{
    m_trackSaveDir = folder;
}

void TrackRowWidget::setChecked(bool checked)
{
    // A change made here goes out as checkStateChanged just as a click does, so the list has to
    // point the slot at the new record before it calls this.
    m_ui->checkBox->setChecked(checked);
}

bool TrackRowWidget::isChecked() const
{
    return m_ui->checkBox->isChecked();
}

QString TrackRowWidget::filePath() const
{
    return m_trackFilePath;
}

QString TrackRowWidget::saveDir() const
{
    return m_trackSaveDir;
}

void TrackRowWidget::on_btnDelete_clicked()
{
    // With no file on disk there is nothing to confirm, and the row is given up without a
    // question.
    if (!hasFilePath() || !QFileInfo::exists(m_trackFilePath)) {
        Q_EMIT requestRemoveRow(this);
        return;
    }

    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("确认删除"),
        tr("确定要删除文件吗？\n%1").arg(QFileInfo(m_trackFilePath).fileName()),
        QMessageBox::Yes | QMessageBox::No);
    // Closing the dialog counts as No, and both the file and the row stay.
    if (answer != QMessageBox::Yes)
        return;

    if (QFile::remove(m_trackFilePath)) {
        // Logged before the signal: the list may bind this row to another record while handling
        // it, and m_trackFilePath would then name a different file.
        qCDebug(lcLists).noquote() << "✅ 文件已删除:" << m_trackFilePath;
        Q_EMIT requestRemoveRow(this);
        return;
    }
    // After a failed removal the row stays in the list, so the user can try again.
    qCDebug(lcLists).noquote() << "❌ 删除文件失败:" << m_trackFilePath;
    QMessageBox::warning(this, tr("错误"), tr("删除文件失败！"), QMessageBox::Ok);
}

void TrackRowWidget::on_btnOpenFolder_clicked()
{
    qCDebug(lcLists).noquote() << "🔍 打开文件夹按钮被点击";
    qCDebug(lcLists).noquote() << "saveDir:" << m_trackSaveDir;
    qCDebug(lcLists).noquote() << "filePath:" << m_trackFilePath;

    // The file's own folder wins, even when it is gone; saveDir only stands in for no file.
    QString folder;
    if (hasFilePath())
        folder = QFileInfo(m_trackFilePath).absolutePath();
    if (folder.isEmpty() && !m_trackSaveDir.isEmpty())
        folder = m_trackSaveDir;

    // The test for empty is needed because QDir takes an empty path as the working directory,
    // which exists and would be opened.
    if (!folder.isEmpty() && QDir(folder).exists()) {
        qCDebug(lcLists).noquote() << "🎯 打开目录:" << folder;
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        return;
    }
    qCDebug(lcLists).noquote() << "❌ 无法确定要打开的目录";
    QMessageBox::warning(this, tr("错误"), tr("无法确定要打开的文件夹。"), QMessageBox::Ok);
}

// Where the local, refused and downloaded covers meet. The picture must already be scaled; null
// means that none could be had.
void TrackRowWidget::resolveCover(const QPixmap &scaled)
{
    if (scaled.isNull()) {
        showDefaultCover();
        // Null is sent rather than the default picture, so a cache can note the failure at little
        // cost and setCoverPixmap() turns it back into the default.
        Q_EMIT coverResolved(m_coverSource, QPixmap());
        return;
    }
    displayCover(scaled);
    // Read back from the label, so the receiver gets what the row shows and can hand it to
    // setCoverPixmap() without scaling it again.
    Q_EMIT coverResolved(m_coverSource, m_ui->labelCover->pixmap());
}

void TrackRowWidget::displayCover(const QPixmap &scaled)
{
    // The note fallback replaced the cover's sheet; a rebound row gets it back.
    if (m_ui->labelCover->styleSheet() != QLatin1String(kCoverStyle))
        m_ui->labelCover->setStyleSheet(QLatin1String(kCoverStyle));
    // A label holds either text or a pixmap, so this also removes the note.
    m_ui->labelCover->setPixmap(scaled);
}

void TrackRowWidget::showPendingCover()
{
    // As a new row stands until its cover comes.
    if (m_ui->labelCover->styleSheet() != QLatin1String(kCoverStyle))
        m_ui->labelCover->setStyleSheet(QLatin1String(kCoverStyle));
    // Setting the text drops the pixmap, so the previous record's cover does not stand beside the
    // new title while the fetch runs.
    m_ui->labelCover->setText(noteText());
}

void TrackRowWidget::showDefaultCover()
{
    // Null if the resource is absent or cannot be decoded; the note then takes the picture's
    // place.
    const QPixmap fallback(QStringLiteral(":/covers/default.jpg"));
    if (!fallback.isNull()) {
        displayCover(CoverLoader::scaled(fallback));
        return;
    }
    // The note gets a sheet with its own font size and without the cover's border. displayCover()
    // and showPendingCover() compare the sheet in order to put the cover's back.
    m_ui->labelCover->setText(noteText());
    m_ui->labelCover->setAlignment(Qt::AlignCenter);
    if (m_ui->labelCover->styleSheet() != QLatin1String(kNoteStyle))
        m_ui->labelCover->setStyleSheet(QLatin1String(kNoteStyle));
}

bool TrackRowWidget::hasFilePath() const
{
    return !m_trackFilePath.isEmpty() && m_trackFilePath != tr("下载完成");
}
