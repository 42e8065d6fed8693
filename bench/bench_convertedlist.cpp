// Times the Converted page with a long history: refreshDownloadedList over 10 000
// finished tracks, and every further page while scrolling to the end.
//
//   bench_convertedlist [records]      (QT_QPA_PLATFORM=offscreen is set if unset)
#include "app/mainwindow.h"
#include "bench/firstframeprobe.h"
#include "lists/tracklistwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;

    MainWindow window;
    window.show();
    settle(100);
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        window.recordDownloaded({QStringLiteral("Song ") + n, QStringLiteral("Artist"),
                                 QStringLiteral("Album"), QStringLiteral("3:30"), QString(),
                                 QStringLiteral("/music/song") + n + QStringLiteral(".mp3")});
    }

    QList<double> refreshMs;
    for (int run = 0; run < 15; ++run) {
        settle(120); // past the refresh guard; lets deferred deletions run
        QElapsedTimer timer;
        timer.start();
        window.refreshDownloadedList();
        refreshMs << timer.nsecsElapsed() / 1e6;
    }
    TrackListWidget *list = window.convertedList();
    const int rowsAfterRefresh = list->rows().size();
    settle(50);
    const long rssFirstPage = FirstFrameProbe::residentKiB();

    QList<double> pageMs;
    QScrollBar *bar = list->scrollArea()->verticalScrollBar();
    while (list->loadedCount() < list->totalCount()) {
        const int before = list->loadedCount();
        QElapsedTimer timer;
        timer.start();
        list->loadMoreData();
        pageMs << timer.nsecsElapsed() / 1e6;
        if (list->loadedCount() == before)
            break;
        if (pageMs.size() % 25 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    bar->setValue(bar->maximum());
    const long rssAll = FirstFrameProbe::residentKiB();

    std::printf("records                         %d\n", count);
    std::printf("rows after refresh              %d\n", rowsAfterRefresh);
    std::printf("refresh median / max (ms)       %.2f / %.2f   (target < 20)\n", median(refreshMs),
                *std::max_element(refreshMs.begin(), refreshMs.end()));
    if (!pageMs.isEmpty())
        std::printf("page median / max (ms)          %.2f / %.2f   (target < 10), %lld pages\n",
                    median(pageMs), *std::max_element(pageMs.begin(), pageMs.end()),
                    static_cast<long long>(pageMs.size()));
    std::printf("RSS first page / all rows (MiB) %.1f / %.1f (%d rows)\n", rssFirstPage / 1024.0,
                rssAll / 1024.0, list->loadedCount());
    return 0;
}
