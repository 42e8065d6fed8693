#include "app/languagechoice.h"
#include "app/mainwindow.h"
#include "app/nofocusrectstyle.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The application takes ownership of the style.
    QApplication::setStyle(new NoFocusRectStyle(QApplication::style()));

    QTranslator translator;
    QTranslator qtTranslator;
    LanguageChoice::applyAtStartup(translator, qtTranslator);

    MainWindow window;
    window.show();
    return QApplication::exec();
}
