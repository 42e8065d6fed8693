// The Converted page with a long history, as the user sees it: the page shown in the real
// window, the user scrolls to the bottom, a page of 20 is taken in, and the clock stops when
// the frame with it has been painted. Measured with the first page, 2 000 and 10 000 rows
// loaded (the rows up to there are taken in while another page is shown, untimed), with
// resident memory and the number of widgets after each; then a refresh of the shown page.
//
//   bench_convertedlist [steps per level]   (QT_QPA_PLATFORM=offscreen is set if unset)
//
// One line per level: "LEVEL <loaded> frame-median <ms> frame-max <ms> rss <MiB> widgets <n>".
#include "app/mainwindow.h"
#include "app/mainwindowform.h"
#include "bench/firstframeprobe.h"
#include "lists/tracklistwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Notes when a repaint of the window has been finished: a zero timer armed by its first
// paint event fires once the whole sweep, children included, is done.
class FrameClock : public QObject
{
public:
    explicit FrameClock(QWidget *window)
        : m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    long long lastFrameEnd = 0;
    long long lastActivity = 0;

    // Runs the event loop until, for `quietMs`, nothing has been painted and no turn of
    // the loop has been held up by work (a layout of thousands of rows paints nothing).
    void waitIdle(int quietMs = 150)
    {
        lastActivity = FirstFrameProbe::monotonicNs();
        for (;;) {
            const long long before = FirstFrameProbe::monotonicNs();
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
            const long long after = FirstFrameProbe::monotonicNs();
            if (after - before > 30 * 1000000LL)
                lastActivity = qMax(lastActivity, after);
            if (after - lastActivity >= quietMs * 1000000LL)
                return;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_armed && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            m_armed = true;
            QTimer::singleShot(0, this, [this] {
                m_armed = false;
                lastFrameEnd = lastActivity = FirstFrameProbe::monotonicNs();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    bool m_armed = false;
};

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
    const int steps = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    const QList<int> levels = {TrackListWidget::kPageSize, 2000, 10000};
    const int records = levels.last() + (steps + 2) * TrackListWidget::kPageSize;

    MainWindow window;
    window.resize(1000, 680);
    window.show();
    FrameClock clock(&window);
    clock.waitIdle();
    MainWindowForm *ui = window.form();
    for (int i = 0; i < records; ++i) {
        const QString n = QString::number(i);
        window.recordDownloaded({QStringLiteral("Song ") + n, QStringLiteral("Artist"),
                                 QStringLiteral("Album"), QStringLiteral("3:30"), QString(),
                                 QStringLiteral("/music/song") + n + QStringLiteral(".mp3")});
    }
    TrackListWidget *list = window.convertedList();
    QScrollBar *bar = list->scrollArea()->verticalScrollBar();

    std::printf("records %d, %d timed page steps per level, %s\n", records, steps,
                qgetenv("QT_QPA_PLATFORM").constData());
    for (int level : levels) {
        // Taken in untimed while another page is shown, as a hidden page costs no layout.
        ui->stackedWidget->setCurrentWidget(ui->homepage);
        while (list->loadedCount() < level)
            list->loadMoreData();
        ui->stackedWidget->setCurrentWidget(ui->downloadedpage);
        clock.waitIdle();
        bar->setValue(bar->maximum()); // to the bottom once, untimed
        clock.waitIdle();

        QList<double> frameMs;
        for (int step = 0; step < steps; ++step) {
            const int before = list->loadedCount();
            const long long start = FirstFrameProbe::monotonicNs();
            bar->setValue(bar->maximum());
            clock.waitIdle();
            if (list->loadedCount() == before) {
                std::printf("  no page taken in at %d rows (scroll %d of %d)\n", before,
                            bar->value(), bar->maximum());
                break;
            }
            frameMs << (clock.lastFrameEnd > start ? (clock.lastFrameEnd - start) / 1e6 : -1);
        }
        if (frameMs.isEmpty())
            continue;
        std::printf("LEVEL %d frame-median %.2f frame-max %.2f rss %.1f widgets %lld\n", level,
                    median(frameMs), *std::max_element(frameMs.begin(), frameMs.end()),
                    FirstFrameProbe::residentKiB() / 1024.0,
                    static_cast<long long>(QApplication::allWidgets().size()));
        std::fflush(stdout);
    }

    // Opening the page again with everything above loaded: the list is rebuilt.
    QList<double> refreshMs;
    for (int run = 0; run < steps; ++run) {
        clock.waitIdle(); // past the 100 ms refresh guard
        const long long start = FirstFrameProbe::monotonicNs();
        window.refreshDownloadedList();
        clock.waitIdle();
        refreshMs << (clock.lastFrameEnd > start ? (clock.lastFrameEnd - start) / 1e6 : -1);
    }
    if (refreshMs.isEmpty())
        return 1;
    std::printf("REFRESH frame-median %.2f frame-max %.2f rss %.1f widgets %lld\n",
                median(refreshMs), *std::max_element(refreshMs.begin(), refreshMs.end()),
                FirstFrameProbe::residentKiB() / 1024.0,
                static_cast<long long>(QApplication::allWidgets().size()));
    return 0;
}
