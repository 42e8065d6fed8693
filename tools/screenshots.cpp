// Drives the real main window under an X server (Xvfb in tools/screenshot.sh) and
// saves a picture of each page and of the About box.
//
//   sonorift-screenshots <output folder> [language code]
#include "app/languagechoice.h"
#include "app/mainwindow.h"
#include "app/mainwindowform.h"
#include "app/nofocusrectstyle.h"
#include "pipeline/formatdialog.h"
#include "pipeline/settingsdialog.h"
#include "updater/ytdlpupdatedialog.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

namespace {

void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget *widget, const QString &path)
{
    // Grab from the screen so the picture is what the window system shows.
    const QRect frame = widget->frameGeometry();
    const QPixmap shot =
        widget->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const bool ok = shot.save(path);
    qInfo().noquote() << (ok ? "saved" : "FAILED") << path;
    return ok;
}

bool saveArea(const QRect &area, const QString &path)
{
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    const bool ok = shot.save(path);
    qInfo().noquote() << (ok ? "saved" : "FAILED") << path;
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(new NoFocusRectStyle(QApplication::style()));
    const QStringList args = QCoreApplication::arguments();
    const QString outDir = args.value(1, QStringLiteral("screenshots"));
    const QString language = args.value(2);
    QDir().mkpath(outDir);

    if (!language.isEmpty())
        QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift"))
            .setValue(QStringLiteral("language"), language);
    QTranslator translator;
    QTranslator qtTranslator;
    const QString code = LanguageChoice::applyAtStartup(translator, qtTranslator);

    MainWindow window;
    window.move(20, 20);
    window.show();
    settle(800);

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
        ok &= save(&window, prefix + name + QStringLiteral(".png"));
    }

    ui->btnDownload->click();
    window.resize(1200, 800);
    settle();
    ok &= save(&window, prefix + QStringLiteral("music-1200x800.png"));
    window.resize(1000, 680);
    settle();

    // The application menu and its Language submenu, grabbed with the window behind them.
    auto *menuButton = window.findChild<QPushButton *>(QStringLiteral("menuButton"));
    if (menuButton && menuButton->menu()) {
        QMenu *menu = menuButton->menu();
        QTimer::singleShot(500, &window, [&, menu] {
            ok &= saveArea(QRect(0, 0, 1400, 820), prefix + QStringLiteral("menu.png"));
            for (QAction *action : menu->actions()) {
                if (QMenu *sub = action->menu()) {
                    menu->setActiveAction(action);
                    sub->popup(menu->mapToGlobal(menu->actionGeometry(action).topRight()));
                    QTimer::singleShot(400, &window, [&, menu, sub] {
                        ok &= saveArea(QRect(0, 0, 1400, 820),
                                       prefix + QStringLiteral("menu-language.png"));
                        sub->close();
                        menu->close();
                    });
                    return;
                }
            }
            menu->close();
        });
        menuButton->showMenu();
        settle();
    }

    // The dialogs, each shown over the window.
    const auto shootDialog = [&](QDialog *dialog, const QString &name) {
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
        auto *update = new YtDlpUpdateDialog(&window); // deletes itself when closed
        update->setProgress(42);
        shootDialog(update, QStringLiteral("update-dialog"));
    }

    QTimer::singleShot(600, &window, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            ok &= save(box, prefix + QStringLiteral("about.png"));
            box->close();
        } else {
            ok = false;
        }
    });
    window.onAboutClicked();
    return ok ? 0 : 1;
}
