#include "app/languagechoice.h"
#include "app/mainwindow.h"
#include "app/nofocusrectstyle.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // Our lines begin with their component's bracketed name, as they always have; the
    // logging category only switches them on and off (QT_LOGGING_RULES). QT_MESSAGE_PATTERN
    // still overrides this, e.g. "%{category}: %{message}".
    qSetMessagePattern(QStringLiteral("%{message}"));
    QApplication app(argc, argv);
    // Lets the desktop match the window to its application entry and icon (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("app.quillon.Sonorift"));
    // The application takes ownership of the style.
    QApplication::setStyle(new NoFocusRectStyle(QApplication::style()));

    QTranslator translator;
    QTranslator qtTranslator;
    LanguageChoice::applyAtStartup(translator, qtTranslator);

    MainWindow window;
    window.show();
    return QApplication::exec();
}
