// Drives the real main window under an X server (Xvfb in tools/screenshot.sh) and
// saves a picture of each page (empty, then with a batch in it), the menu, the dialogs
// and the About box.
//
//   sonorift-screenshots <output folder> [language code]
#include "app/languagechoice.h"
#include "app/mainwindow.h"
#include "app/mainwindowform.h"
#include "app/nofocusrectstyle.h"
#include "catalog/trackinfo.h"
#include "config/settingsstore.h"
#include "lists/downloadedtrack.h"
#include "lists/trackitemwidget.h"
#include "pipeline/formatdialog.h"
#include "pipeline/settingsdialog.h"
#include "updater/ytdlpupdatedialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>

namespace {

// Runs a nested event loop for ms milliseconds, so paints, layout changes and timers are handled
// meanwhile; a plain sleep would hold them all back. It is a fixed wait, not a test that the
// window is ready.
void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Grabs from the screen so the picture is what the window system shows. Under Wine the
// desktop reads back black, so there the visible windows paint themselves into the area,
// popups last.
QPixmap grabArea(const QRect &area)
{
#ifdef Q_OS_WIN
    QPixmap shot(area.size());
    shot.fill(Qt::black);
    QPainter painter(&shot);
    QList<QWidget *> windows = QApplication::topLevelWidgets();
    // Plain windows move to the front of the list and so are painted first; popups and modal
    // windows then cover them. The stable form keeps the order inside each group.
    std::stable_partition(windows.begin(), windows.end(), [](const QWidget *window) {
        return !(window->windowFlags() & Qt::Popup) && !window->isModal();
    });
    for (QWidget *window : std::as_const(windows)) {
        // The test uses the frame, but only the client area is painted, so title bars stay black.
        // With the area at (20, 20) and a popup at (50, 90), the popup is drawn at (30, 70).
        if (window->isVisible() && window->frameGeometry().intersects(area))
            painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    }
    return shot;
#else
    // Window 0 means the whole screen, so area is in screen coordinates and whatever lies over it,
    // such as an open menu, is in the picture too.
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                        area.height());
#endif
}

bool save(QWidget *widget, const QString &path)
{
    const QPixmap shot = grabArea(widget->frameGeometry());
    const bool ok = shot.save(path);
    qInfo().noquote() << (ok ? "saved" : "FAILED") << path;
    return ok;
}

// For pictures that cover more than one window, where no single widget's frame gives the area.
bool saveArea(const QRect &area, const QString &path)
{
    const QPixmap shot = grabArea(area);
    const bool ok = shot.save(path);
    qInfo().noquote() << (ok ? "saved" : "FAILED") << path;
    return ok;
}

// A square cover in two colours with the album's initial, saved as a PNG.
QString makeCover(const QString &folder, const QString &name, const QColor &from, const QColor &to)
{
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 300);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 220));
    QFont font = painter.font();
    font.setPixelSize(150);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, name.left(1));
    // Ends painting before the image is written, so the file gets the finished drawing and the
    // painter no longer holds the image.
    painter.end();
    // Tracks of one album get different colours, so each picture has its own file.
    const QString path = folder + QStringLiteral("/") + name + from.name() + QStringLiteral(".png");
    image.save(path);
    return path;
}

// The texts are UTF-8 literals, turned into QString where they are used.
struct DemoTrack
{
    const char *title;
    const char *artist;
    const char *album;
    const char *duration;
    QColor from;
    QColor to;
};

// The position in this table links a track to its entry in statuses, progress and covers in main,
// so a track added or moved here needs the same change there and in the row loop's bound of 5.
const DemoTrack kDemoTracks[] = {
    {"Night Drive", "The Lanterns", "Night Drive", "3:45", QColor(0x6366f1), QColor(0xec4899)},
    {"Harbour Lights", "The Lanterns", "Night Drive", "4:12", QColor(0x0ea5e9), QColor(0x6366f1)},
    {"Paper Moons", "Ivy Marlow", "Paper Moons", "3:08", QColor(0xf59e0b), QColor(0xef4444)},
    {"Slow Rivers", "Ivy Marlow", "Paper Moons", "5:01", QColor(0x10b981), QColor(0x0ea5e9)},
    {"Glasshouse", "North Arcade", "Glasshouse", "2:57", QColor(0x8b5cf6), QColor(0x14b8a6)},
};

// The window and whatever menus stand out of it on the right.
QRect menuArea(const QWidget &window, const QMenu *menu)
{
    QRect area = window.frameGeometry();
    // Only the right edge moves, and never inwards. A window ending at 1019 with a menu ending at
    // 1100 gives 1112; with a menu ending at 900 the edge stays at 1019.
    area.setRight(qMax(area.right(), menu->geometry().right() + 12));
    return area;
}

} // namespace

// The pictures are taken in a fixed order from one window, and each step leaves its state to the
// next: page, rows, size. Reordering steps changes what later pictures show.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(new NoFocusRectStyle(QApplication::style()));
    const QStringList args = QCoreApplication::arguments();
    const QString outDir = args.value(1, QStringLiteral("screenshots"));
    const QString language = args.value(2);
    QDir().mkpath(outDir);

    // applyAtStartup is given only the translators, so the language has to be in the settings
    // before that call.
    if (!language.isEmpty())
        SettingsStore::open().setValue(SettingsStore::kLanguageKey, language);
    // Declared before the window so that they are destroyed after it; a QTranslator removes itself
    // from the application when it dies, and its texts go with it.
    QTranslator translator;
    QTranslator qtTranslator;
    const QString code = LanguageChoice::applyAtStartup(translator, qtTranslator);

    MainWindow window;
    window.move(20, 20);
    window.show();
    settle(800);

    // With the folder "out" and the code "de", the first picture becomes out/de-music.png.
    const QString prefix = outDir + QStringLiteral("/") + code + QStringLiteral("-");
    bool ok = true;
    MainWindowForm *ui = window.form();
    const QList<QPair<QToolButton *, QString>> pages = {
        {ui->btnDownload, QStringLiteral("music")},
        {ui->btnDownloading, QStringLiteral("converting")},
        {ui->btnDownloaded, QStringLiteral("converted")}};
    for (const auto &[button, name] : pages) {
        button->click();
        settle();
        // Unlike ok = ok && save(...), this still takes the picture after an earlier one has
        // failed.
        ok &= save(&window, prefix + name + QStringLiteral(".png"));
    }

    // The same pages with a batch in them: links pasted, running and waiting rows, finished files.
    QTemporaryDir demo;
    ui->editLinkInput->setPlainText(
        QStringLiteral("https://music.apple.com/us/album/night-drive/1712345678\n"
                       "https://music.apple.com/us/album/paper-moons/1698765432?i=1698765440\n"
                       "https://music.apple.com/us/playlist/late-night-mix/pl.u-8aAVZAaCrMv5E1\n"
                       "https://music.apple.com/us/artist/north-arcade/1587654321"));
    ui->editSavePath->setText(QStringLiteral(
        "/home/user/Music/Sonorift/Converted albums/2026/A folder with a long name"));
    // The loop above ended on the converted page, so this goes back to the one with the links.
    ui->btnDownload->click();
    settle();
    ok &= save(&window, prefix + QStringLiteral("music-links.png"));

    // The parsing card: while a catalogue token is fetched, then while a link resolves.
    ui->btnDownloading->click();
    window.showParsingStatus(true, 4);
    window.showTokenProgress(2, 3);
    settle();
    ok &= save(&window, prefix + QStringLiteral("converting-token.png"));
    window.updateParsingProgress(
        1, 4, QStringLiteral("• https://music.apple.com/us/album/night-drive/1712345678"));
    settle();
    ok &= save(&window, prefix + QStringLiteral("converting-parsing.png"));
    // Takes the card away again before the picture of the rows.
    window.showParsingStatus(false, 0);

    // The context must be the one the window's own texts are filed under; for an unknown pair
    // translate returns the source text.
    const auto mainText = [](const char *text) {
        return QCoreApplication::translate("MainWindow", text);
    };
    // As a batch shows them: finished rows leave the page, failed ones stay with their
    // reason (one of ours, one in yt-dlp's words), two jobs run, the rest wait.
    const QStringList statuses = {
        QCoreApplication::translate("ProcessRunner", "Downloaded file not found"),
        QStringLiteral("ERROR: [youtube] Kx7B-XvmFtE: Sign in to confirm you're not a bot. Use "
                       "--cookies-from-browser or --cookies for the authentication."),
        mainText("Downloading..."), mainText("Downloading..."), mainText("Waiting to download...")};
    const QList<int> progress = {0, 0, 90, 52, 0};
    // Must match the number of failure texts at the start of statuses: rows 0 and 1 lose their
    // progress bar, rows 2 to 4 keep it.
    const int failedRows = 2;
    QStringList covers;
    for (const DemoTrack &demoTrack : kDemoTracks)
        covers << makeCover(demo.path(), QString::fromUtf8(demoTrack.album), demoTrack.from,
                            demoTrack.to);
    QLayout *rows = ui->widgetTrackList->layout();
    for (int i = 0; i < 5; ++i) {
        const DemoTrack &demoTrack = kDemoTracks[i];
        TrackInfo track;
        track.title = QString::fromUtf8(demoTrack.title);
        track.artist = QString::fromUtf8(demoTrack.artist);
        auto *row = new TrackItemWidget(track, ui->widgetTrackList);
        row->setTitle(track.title);
        row->setArtist(track.artist);
        row->setCover(covers.at(i));
        row->setProgress(progress.at(i));
        row->setStatus(statuses.at(i));
        if (i < failedRows)
            row->setProgressVisible(false); // as the window does after a failure
        rows->addWidget(row);
    }
    // The stretch goes in after the last row and takes up the spare height, so the rows stay
    // together at the top.
    if (auto *vbox = qobject_cast<QBoxLayout *>(rows))
        vbox->addStretch();
    // The rows went straight into the layout, so the labels of the empty page are hidden by hand
    // here.
    for (const char *name : {"emptyStateLabel", "emptyIconLabel"})
        if (auto *label = window.findChild<QLabel *>(QString::fromLatin1(name)))
            label->hide();
    ui->btnDownloading->click();
    settle();
    ok &= save(&window, prefix + QStringLiteral("converting-rows.png"));

    for (const DemoTrack &demoTrack : kDemoTracks) {
        const QString title = QString::fromUtf8(demoTrack.title);
        const QString file = demo.path() + QStringLiteral("/") + title + QStringLiteral(".mp3");
        // Opening for writing creates an empty file, so the recorded path exists; the temporary
        // QFile closes it at the end of the statement. Titles differ, so each track gets its own
        // file.
        QFile(file).open(QIODevice::WriteOnly);
        // The cover's index comes from the element's address, so the loop must go by reference:
        // for "Paper Moons" the difference is 2, giving covers.at(2).
        window.recordDownloaded({title, QString::fromUtf8(demoTrack.artist),
                                 QString::fromUtf8(demoTrack.album),
                                 QString::fromUtf8(demoTrack.duration),
                                 covers.at(int(&demoTrack - kDemoTracks)), file});
    }
    ui->btnDownloaded->click();
    settle();
    ok &= save(&window, prefix + QStringLiteral("converted-rows.png"));

    ui->btnDownload->click();
    window.resize(1200, 800);
    settle();
    ok &= save(&window, prefix + QStringLiteral("music-1200x800.png"));
    // The menu and dialog pictures that follow have the window at this size.
    window.resize(1000, 680);
    settle();

    // The application menu and its Language submenu, grabbed with the window behind them.
    auto *menuButton = window.findChild<QPushButton *>(QStringLiteral("menuButton"));
    if (menuButton && menuButton->menu()) {
        QMenu *menu = menuButton->menu();
        // Armed before showMenu, which does not return until the menu is closed: the pictures and
        // the closing must happen from timers inside that call. The menu pointer is captured by
        // value, the rest refers to main's locals.
        QTimer::singleShot(500, &window, [&, menu] {
            ok &= saveArea(menuArea(window, menu), prefix + QStringLiteral("menu.png"));
            for (QAction *action : menu->actions()) {
                if (QMenu *sub = action->menu()) {
                    menu->setActiveAction(action);
                    // popup returns at once, where exec would block; the submenu opens at the top
                    // right corner of its entry.
                    sub->popup(menu->mapToGlobal(menu->actionGeometry(action).topRight()));
                    // sub is captured by value because this runs after the outer function has
                    // returned and its local variables are gone.
                    QTimer::singleShot(400, &window, [&, menu, sub] {
                        ok &= saveArea(menuArea(window, sub),
                                       prefix + QStringLiteral("menu-language.png"));
                        sub->close();
                        // Closing the main menu is what lets showMenu return.
                        menu->close();
                    });
                    // Only the first entry with a submenu is taken. Leaving here skips the close
                    // below, so both menus stay open for the second timer.
                    return;
                }
            }
            // Reached when no entry has a submenu; without it showMenu would go on waiting.
            menu->close();
        });
        menuButton->showMenu();
        settle();
    }

    // The dialogs, each shown over the window.
    const auto shootDialog = [&](QDialog *dialog, const QString &name) {
        // show, not exec, so control comes back here to take the picture and close the dialog.
        dialog->show();
        settle();
        ok &= save(dialog, prefix + name + QStringLiteral(".png"));
        dialog->close();
    };
    {
        FormatDialog format(&window);
        shootDialog(&format, QStringLiteral("format-dialog"));
        SettingsDialog settings(3, &window);
        shootDialog(&settings, QStringLiteral("settings-dialog"));
        // On the heap because it deletes itself; a local object would be destroyed a second time
        // at the end of the block.
        auto *update = new YtDlpUpdateDialog(&window); // deletes itself when closed
        update->setProgress(42);
        shootDialog(update, QStringLiteral("update-dialog"));
    }

    // Set before the About call, since a modal box holds that call until it is closed. The timer
    // fires in the box's own event loop, saves it and closes it.
    QTimer::singleShot(600, &window, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            ok &= save(box, prefix + QStringLiteral("about.png"));
            box->close();
        } else {
            // No modal box after 600 ms means no About picture, so the run counts as failed.
            ok = false;
        }
    });
    window.onAboutClicked();
    // One picture that could not be saved is enough for exit code 1, though the others are still
    // written.
    return ok ? 0 : 1;
}
