// Every single-line text of the window and its dialogs fits the room it has, in every
// interface language, on every page filled the way a user sees it.
#include "app/languagechoice.h"
#include "app/mainwindow.h"
#include "app/mainwindowform.h"
#include "app/nofocusrectstyle.h"
#include "catalog/trackinfo.h"
#include "config/languages.h"
#include "lists/downloadedtrack.h"
#include "lists/trackitemwidget.h"
#include "pipeline/formatdialog.h"
#include "pipeline/settingsdialog.h"
#include "tests/support/testenvironment.h"
#include "updater/ytdlpupdatedialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>

#include <memory>

namespace {

QString translated(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

// A button's text as drawn: "&&" is one ampersand, a lone "&" marks the mnemonic.
QString shownText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

QString describe(const QWidget *widget)
{
    if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
        return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
               widget->objectName();
    const QWidget *parent = widget->parentWidget();
    while (parent && parent->objectName().isEmpty() && !parent->isWindow())
        parent = parent->parentWidget();
    QString in = QStringLiteral("?");
    if (parent)
        in = parent->objectName().isEmpty() ? QString::fromLatin1(parent->metaObject()->className())
                                            : parent->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" in ") + in;
}

// How much of the widget's width its ancestors hide: a row pushed wider than its list is cut
// off at the list's edge however well its own labels fit the row.
int hiddenWidth(const QWidget *widget)
{
    int left = 0;
    int right = widget->width();
    for (const QWidget *w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        left += w->x();
        right += w->x();
        left = qMax(left, 0);
        right = qMin(right, w->parentWidget()->width());
    }
    return widget->width() - qMax(0, right - left);
}

struct Fit
{
    QString text;
    int needed = 0;
    int available = 0;
};

// Labels: the size hint is the text's (plain or rich) plus margins and frame; a wrapping
// label needs its longest word across and its lines down.
QList<Fit> labelFits(const QLabel *label, int hidden)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return {};
    const int room = label->width() - hidden;
    if (!label->wordWrap()) {
        // A line break in an unwrapped plain text stacks lines that must fit its height too.
        QList<Fit> fits{{label->text(), label->sizeHint().width(), room}};
        if (label->text().contains(QLatin1Char('\n')) && !Qt::mightBeRichText(label->text()) &&
            label->sizeHint().height() > label->height())
            fits.append({label->text() + QStringLiteral(" (height)"), label->sizeHint().height(),
                         label->height()});
        return fits;
    }
    QList<Fit> fits{{label->text(), label->minimumSizeHint().width(), room}};
    const int height = label->heightForWidth(label->width());
    if (height > label->height())
        fits.append({label->text() + QStringLiteral(" (height)"), height, label->height()});
    return fits;
}

int textAdvance(const QWidget *widget, const QString &text)
{
    return widget->fontMetrics().horizontalAdvance(shownText(text));
}

// The room the style leaves for the label of a push button, check box or radio button.
Fit buttonFit(const QAbstractButton *button, int hidden)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    int room = 0;
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
    }
    room = button->style()->subElementRect(contents, &option, button).width();
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4; // the styles' gap between icon and text
    if (option.features & QStyleOptionButton::HasMenu)
        room -= button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    return {button->text(), textAdvance(button, button->text()), room - hidden};
}

// A tool button has no minimum width of the style's: its size hint is the text and two
// spaces, the icon beside it, and the frame. What the hint adds to the text is what the
// button takes from its width.
Fit toolButtonFit(const QToolButton *button, int hidden)
{
    const int text = textAdvance(button, button->text());
    const int spaces = 2 * button->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    int icon = 0;
    if (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !button->icon().isNull())
        icon = button->iconSize().width() + 4;
    const int overhead = button->sizeHint().width() - text - spaces - icon;
    return {button->text(), text, button->width() - overhead - icon - hidden};
}

// Every entry of a combo box, since the user may pick any; the box draws the current one
// in its edit field, one pixel in from each side.
QList<Fit> comboFits(const QComboBox *combo, int hidden)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    option.iconSize = combo->iconSize();
    QList<Fit> fits;
    for (int i = 0; i < combo->count(); ++i) {
        option.currentText = combo->itemText(i);
        option.currentIcon = combo->itemIcon(i);
        int room =
            combo->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                .width() -
            2;
        if (!option.currentIcon.isNull())
            room -= option.iconSize.width() + 4;
        fits.append({option.currentText, textAdvance(combo, option.currentText), room - hidden});
    }
    return fits;
}

Fit groupBoxFit(const QGroupBox *box, int hidden)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return {box->title(), label.right() + 1 - qMin(label.left(), 0), box->width() - hidden};
}

// The texts of the visible widgets of `top`'s window that do not fit, one line each.
// Text fields are left out: their text scrolls.
QStringList misfits(QWidget *top, const QString &where)
{
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    QStringList found;
    for (const QWidget *widget : std::as_const(widgets)) {
        if (widget->window() != top->window() || !widget->isVisible())
            continue;
        const int hidden = hiddenWidth(widget);
        QList<Fit> fits;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            fits = labelFits(label, hidden);
        } else if (const auto *tool = qobject_cast<const QToolButton *>(widget)) {
            if (!tool->text().isEmpty() && tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
                fits = {toolButtonFit(tool, hidden)};
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            if (!button->text().isEmpty())
                fits = {buttonFit(button, hidden)};
        } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            if (!combo->isEditable())
                fits = comboFits(combo, hidden);
        } else if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
            if (!box->title().isEmpty())
                fits = {groupBoxFit(box, hidden)};
        }
        for (const Fit &fit : std::as_const(fits)) {
            if (fit.needed > fit.available)
                found << QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5 px")
                             .arg(where, describe(widget), fit.text)
                             .arg(fit.needed)
                             .arg(fit.available);
        }
    }
    // The rows of a list repeat one another's misfits; say each once, with its count.
    QStringList once;
    for (const QString &line : std::as_const(found)) {
        const qsizetype count = found.count(line);
        const QString entry = count > 1 ? line + QStringLiteral(" (%1 times)").arg(count) : line;
        if (!once.contains(entry))
            once << entry;
    }
    return once;
}

// Lets queued layout requests and polishing run, so the geometry read is what is painted.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        // Rows the list replaced are gone from the screen, so from the check too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

struct DemoTrack
{
    const char *title;
    const char *artist;
    const char *album;
    const char *duration;
};

const DemoTrack kTracks[] = {
    {"Night Drive", "The Lanterns", "Night Drive", "3:45"},
    {"Harbour Lights", "The Lanterns", "Night Drive", "4:12"},
    {"Paper Moons", "Ivy Marlow", "Paper Moons", "3:08"},
    {"Slow Rivers", "Ivy Marlow", "Paper Moons", "5:01"},
    {"Glasshouse", "North Arcade", "Glasshouse", "2:57"},
};

} // namespace

class TextFitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyTextFits_data();
    void everyTextFits();
    void longStatusIsShortenedNotLost();

private:
    QStringList checkPages(MainWindow &window);
    QStringList checkDialogs(MainWindow &window);
};

void TextFitTest::initTestCase()
{
    // As start-up does; the application owns the style.
    QApplication::setStyle(new NoFocusRectStyle(QApplication::style()));
}

void TextFitTest::everyTextFits_data()
{
    QTest::addColumn<QString>("language");
    for (const QString &code : Languages::codes())
        QTest::newRow(qPrintable(code)) << code;
}

void TextFitTest::everyTextFits()
{
    QFETCH(QString, language);
    // Qt's offscreen platform on Windows takes its fonts from the Windows font folder only,
    // which Wine leaves empty: every text would be measured in placeholder boxes.
    if (QFontDatabase::families().isEmpty())
        QSKIP("the platform has no fonts to measure the texts in");
    QTranslator translator;
    QTranslator qtTranslator;
    QVERIFY(LanguageChoice::install(translator, language));
    LanguageChoice::installQtCatalogue(qtTranslator, language);
    const auto removeTranslators = qScopeGuard([&] {
        QCoreApplication::removeTranslator(&qtTranslator);
        QCoreApplication::removeTranslator(&translator);
    });

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList found = checkPages(window);
    found += checkDialogs(window);
    // The whole list first: a failure message is cut off after a few lines.
    for (const QString &line : std::as_const(found))
        qWarning().noquote() << language << line;
    QVERIFY2(
        found.isEmpty(),
        qPrintable(QStringLiteral("%1 text(s) do not fit in %2: ").arg(found.size()).arg(language) +
                   found.join(QStringLiteral("; "))));
}

QStringList TextFitTest::checkPages(MainWindow &window)
{
    MainWindowForm *ui = window.form();
    QStringList found;
    const auto check = [&](QToolButton *page, const QString &where) {
        page->click();
        settle();
        found += misfits(&window, where);
    };
    check(ui->btnDownload, QStringLiteral("Music page"));
    check(ui->btnDownloading, QStringLiteral("empty Converting page"));

    ui->editLinkInput->setPlainText(
        QStringLiteral("https://music.apple.com/us/album/night-drive/1712345678\n"
                       "https://music.apple.com/us/playlist/late-night-mix/pl.u-8aAVZAaCrMv5E1"));
    ui->editSavePath->setText(QStringLiteral(
        "/home/someone/Music/Sonorift/Converted albums/2026/A folder with a long name"));
    check(ui->btnDownload, QStringLiteral("Music page with links"));

    // The card while the links resolve.
    ui->btnDownloading->click();
    window.showParsingStatus(true, 2);
    window.showTokenProgress(2, 3);
    check(ui->btnDownloading, QStringLiteral("Converting page, token card"));
    window.updateParsingProgress(
        1, 2, QStringLiteral("• https://music.apple.com/us/album/night-drive/1712345678"));
    check(ui->btnDownloading, QStringLiteral("Converting page, parsing card"));
    window.showParsingStatus(false, 0);

    // Rows as a batch shows them: running, waiting, and failed with their reasons.
    const QString failedFolder = QStringLiteral("/media/someone/USB stick/Music");
    const QStringList statuses = {
        translated("MainWindow", "Downloading..."),
        translated("MainWindow", "Waiting to download..."),
        translated("ProcessRunner", "Downloaded file not found"),
        // yt-dlp's own words, as it writes them on failure.
        QStringLiteral("ERROR: [youtube] Kx7B-XvmFtE: Sign in to confirm you're not a bot. Use "
                       "--cookies-from-browser or --cookies for the authentication."),
        translated("ProcessRunner", "Cannot write to the output folder: %1").arg(failedFolder)};
    const QList<int> progress = {52, 0, 0, 0, 0};
    auto *rows = qobject_cast<QBoxLayout *>(ui->widgetTrackList->layout());
    if (!rows)
        return found << QStringLiteral("the Converting page has no row layout");
    rows->addStretch(); // as a batch lays its rows out
    for (int i = 0; i < int(std::size(kTracks)); ++i) {
        TrackInfo track;
        track.title = QString::fromUtf8(kTracks[i].title);
        track.artist = QString::fromUtf8(kTracks[i].artist);
        auto *row = new TrackItemWidget(track, ui->widgetTrackList);
        row->setTitle(track.title);
        row->setArtist(track.artist);
        row->setProgress(progress.at(i));
        row->setStatus(statuses.at(i));
        if (i >= 2)
            row->setProgressVisible(false);
        rows->insertWidget(rows->count() - 1, row);
    }
    window.emptyStatePicture()->hide();
    window.emptyStateText()->hide();
    check(ui->btnDownloading, QStringLiteral("Converting page with rows"));

    QTemporaryDir folder;
    for (const DemoTrack &demo : kTracks) {
        const QString title = QString::fromUtf8(demo.title);
        const QString file = folder.filePath(title + QStringLiteral(".mp3"));
        QFile(file).open(QIODevice::WriteOnly);
        window.recordDownloaded({title, QString::fromUtf8(demo.artist),
                                 QString::fromUtf8(demo.album), QString::fromUtf8(demo.duration),
                                 QString(), file});
    }
    check(ui->btnDownloaded, QStringLiteral("Converted page with rows"));
    return found;
}

QStringList TextFitTest::checkDialogs(MainWindow &window)
{
    QStringList found;
    const auto check = [&](QDialog *dialog, const QString &where) {
        dialog->show();
        settle();
        found += misfits(dialog, where);
    };
    {
        FormatDialog format(&window);
        check(&format, QStringLiteral("format dialog"));
    }
    {
        SettingsDialog settings(3, &window);
        check(&settings, QStringLiteral("settings dialog"));
    }
    // The dialog deletes itself when closed; the window deletes it otherwise.
    QPointer<YtDlpUpdateDialog> update = new YtDlpUpdateDialog(&window);
    update->setProgress(42);
    check(update, QStringLiteral("update dialog, downloading"));
    update->onFailed(QStringLiteral("Host music.example.net not found"));
    check(update, QStringLiteral("update dialog, failed"));
    update->onFailed(QStringLiteral("Update canceled"));
    check(update, QStringLiteral("update dialog, canceled"));
    delete update;
    update = new YtDlpUpdateDialog(&window);
    update->onFinished(QStringLiteral("2026.12.01"));
    check(update, QStringLiteral("update dialog, updated"));
    delete update;
    return found;
}

void TextFitTest::longStatusIsShortenedNotLost()
{
    const QString reason =
        QStringLiteral("ERROR: [youtube] Kx7B-XvmFtE: Sign in to confirm you're not a bot. Use "
                       "--cookies-from-browser or --cookies for the authentication.");
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *row = new TrackItemWidget(TrackInfo(), &host);
    layout->addWidget(row);
    row->setStatus(reason);
    row->setProgressVisible(false); // as the window does after a failure
    host.resize(400, 140);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    settle();

    auto *label = row->findChild<QLabel *>(QStringLiteral("statusLabel"));
    QVERIFY(label);
    QCOMPARE(row->width(),
             host.width() - layout->contentsMargins().left() - layout->contentsMargins().right());
    QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
    QVERIFY(label->sizeHint().width() <= label->width());
    QCOMPARE(label->toolTip(), reason);
    QCOMPARE(row->status(), reason);

    // A wider row shows more of it, and all of it once it fits.
    const QString narrow = label->text();
    host.resize(600, 140);
    settle();
    QVERIFY(label->text().size() > narrow.size());
    host.resize(host.width() + label->fontMetrics().horizontalAdvance(reason), 140);
    settle();
    QCOMPARE(label->text(), reason);
    QCOMPARE(label->toolTip(), QString());
    QCOMPARE(row->status(), reason);
}

SONORIFT_TEST_MAIN(TextFitTest)
#include "tst_textfit.moc"
