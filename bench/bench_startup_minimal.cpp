// The reference for bench_startup: one empty 1000 x 680 widget, measured the same way.
#include "bench/firstframeprobe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1000, 680);
    FirstFrameProbe probe(&window);
    window.show();
    return QApplication::exec();
}
