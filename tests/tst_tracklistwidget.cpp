/*
 * Checks a paged, scrolling track list, first alone and then inside the main window. The
 * standalone tests feed it in-memory records whose titles carry their position, load pages by
 * scrolling or by direct calls, and ask which row stands at a given height of the view, so a row
 * showing the wrong record is noticed. The window tests start from a history of small real files
 * in a temporary folder and check that list, history and disk agree after deletes and refreshes.
 * Rows get their place only once the event loop has run, so checks on geometry wait with the QTRY
 * macros.
 */
#include "app/mainwindow.h"
#include "app/mainwindowform.h"
#include "lists/tracklistwidget.h"
#include "lists/trackrowwidget.h"
#include "tests/support/modalanswerer.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// An absolute folder on every platform ("C:/music" on Windows): rows keep absolute paths.
QString musicFolder()
{
    return QDir::rootPath() + QStringLiteral("music");
}

// Titles count from 1 while list indexes count from 0, so index 11 is "Song 12" with artist
// "Artist 12", duration "3:02" (12 % 10 = 2) and file "song12.mp3". The tests rely on this offset
// when they turn an index into the expected title.
QList<TrackRowData> records(int count, const QString &folder = musicFolder())
{
    QList<TrackRowData> list;
    for (int i = 1; i <= count; ++i) {
        const QString n = QString::number(i);
        list.append({"Song " + n, "Artist " + n, "Album", "3:0" + QString::number(i % 10),
                     QString(), folder + "/song" + n + ".mp3", folder});
    }
    return list;
}

void scrollToBottom(TrackListWidget &list)
{
    QScrollBar *bar = list.scrollArea()->verticalScrollBar();
    // Setting a scroll bar to the value it already has emits no signal, and it is the value change
    // that makes the list load its next page. Waiting for room below the current value ensures
    // that the jump is a real move.
    QTRY_VERIFY(bar->maximum() > bar->value()); // the layout has grown
    bar->setValue(bar->maximum());
}

void loadAll(TrackListWidget &list)
{
    // Fetches page after page without scrolling. It ends only if each call to loadMoreData()
    // raises the loaded count.
    while (list.loadedCount() < list.totalCount())
        list.loadMoreData();
}

// Scrolls until the record's row is at the top of the view, once the range has grown to it.
void scrollToRecord(TrackListWidget &list, int index)
{
    QScrollBar *bar = list.scrollArea()->verticalScrollBar();
    // The top of a row in the content is also the scroll value that brings it to the top of the
    // view. The bar's maximum is the content height less the view height, so this works only for
    // records with at least a view's height of content below them; for a later one the wait runs
    // out.
    const int target = list.rowTop(index);
    QTRY_VERIFY(bar->maximum() >= target);
    bar->setValue(target);
}

// The row the user sees at a height of the view, as the user sees it.
TrackRowWidget *rowAt(TrackListWidget &list, int y)
{
    // childAt() finds the innermost visible child, usually a label or button inside a row, so the
    // loop climbs the parents until it meets the row itself. Hidden rows are not found, and a
    // height with no row gives null.
    QWidget *hit = list.scrollArea()->viewport()->childAt(20, y);
    while (hit && !qobject_cast<TrackRowWidget *>(hit))
        hit = hit->parentWidget();
    return qobject_cast<TrackRowWidget *>(hit);
}

QString titleOf(const TrackRowWidget *row)
{
    // A missing row gives an empty title instead of a crash, so QTRY_COMPARE can keep asking while
    // the rows are still being laid out.
    return row ? row->findChild<QLabel *>(QStringLiteral("labelTitle"))->text() : QString();
}

QCheckBox *checkBoxOf(const TrackRowWidget *row)
{
    // Unlike titleOf(), this needs a row that is not null.
    return row->findChild<QCheckBox *>(QStringLiteral("checkBox"));
}

} // namespace

// Qt Test runs the private slots as tests and takes the table rows for a slot from the one with
// the same name plus "_data". The helper windowWithHistory() is a plain private method, so it is
// not run as a test. Since Q_OBJECT is used in a .cpp file, the generated .moc file has to be
// included after the class.
class TrackListWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsPagesOfTwentyWhileScrolling();
    void emptySourceSignalsAllLoadedOnce();
    void appendTrackFillsOnlyTheFirstPage_data();
    void appendTrackFillsOnlyTheFirstPage();
    void firstPageThatFitsNeverLoadsMore();
    void removedRowLeavesDataAndCount();
    void rowsInViewShowTheirRecords_data();
    void rowsInViewShowTheirRecords();
    void longTitlesGetTallerRowsAsInALayout();
    void checkedAndRemovedRowsSurviveScrolling();
    void selectAllReachesRowsNeverShown();
    void widgetsDependOnTheViewNotTheRecords();

    void deleteSelectedRemovesExactlyThoseRows();
    void deleteWithNothingSelectedShowsNotice();
    void removedRowsStayRemoved_data();
    void removedRowsStayRemoved();
    void secondRefreshWithinGuardIsSkipped();
    void convertedPageRefreshesOnOpen();

private:
    MainWindow *windowWithHistory(int count, QTemporaryDir &folder);
};

void TrackListWidgetTest::loadsPagesOfTwentyWhileScrolling()
{
    TrackListWidget list;
    list.resize(760, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The spies are attached before the data is set, so that the signal for the first page is
    // counted too.
    QSignalSpy more(&list, &TrackListWidget::loadingMoreData);
    QSignalSpy all(&list, &TrackListWidget::allDataLoaded);

    list.setDataSource(records(45));
    QCOMPARE(list.loadedCount(), 20);
    QCOMPARE(list.totalCount(), 45);
    QVERIFY(list.loadingLabel()->isHidden());

    scrollToBottom(list);
    QCOMPARE(list.loadedCount(), 40);
    scrollToBottom(list);
    QElapsedTimer shown;
    shown.start();
    QCOMPARE(list.loadedCount(), 45);
    // One signal for each page: 45 records come as 20, 20 and 5. Reaching the end by scrolling
    // changes the label but does not emit allDataLoaded, whereas an empty source does emit it.
    QCOMPARE(more.size(), 3);
    QCOMPARE(all.size(), 0);
    QCOMPARE(list.loadingLabel()->text(), QStringLiteral("✓ 所有数据已加载"));
    QVERIFY(list.loadingLabel()->isVisible());
    // At the very end, the last record's row stands right above the label.
    scrollToBottom(list);
    TrackRowWidget *last = list.rows().last();
    QCOMPARE(last->filePath(), musicFolder() + QStringLiteral("/song45.mp3"));
    // QRect::bottom() is the last pixel inside the row, hence the + 1 to reach the first pixel
    // below it.
    QCOMPARE(last->geometry().bottom() + 1, list.loadingLabel()->y());
    // The label stays below the rows for three seconds (a timer that long may fire 5 %
    // early), then the range ends at the last row.
    QTRY_VERIFY_WITH_TIMEOUT(list.loadingLabel()->isHidden(), 30000);
    // Five percent off 3000 ms is 2850, and the stopwatch starts a little after the label appears,
    // so the limit is set slightly lower still.
    QVERIFY2(shown.elapsed() >= 2800, qPrintable(QString::number(shown.elapsed())));
    // An index equal to the record count gives the end of the last row, which is the full height
    // of the content once the label no longer takes up space.
    QTRY_COMPARE(list.scrollArea()->widget()->height(), list.rowTop(45));
}

void TrackListWidgetTest::emptySourceSignalsAllLoadedOnce()
{
    TrackListWidget list;
    QSignalSpy all(&list, &TrackListWidget::allDataLoaded);
    list.setDataSource({});
    QCOMPARE(all.size(), 1);
    QCOMPARE(list.loadingLabel()->text(), QStringLiteral("✓ 所有数据已加载"));
    QVERIFY(list.loadingLabel()->styleSheet().contains(QStringLiteral("#4CAF50")));
    // This list is not shown on screen, so isVisible() would be false whatever the label's state.
    // isHidden() tells only whether the label itself was hidden.
    QVERIFY(!list.loadingLabel()->isHidden());
}

void TrackListWidgetTest::appendTrackFillsOnlyTheFirstPage_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // With 19 loaded the new track completes the page of 20. With 20 or 25 records the first page
    // is already full, so the track only raises the total, to 21 or 26, and waits to be loaded
    // with a later page.
    QTest::newRow("19 loaded") << 19 << 20;
    QTest::newRow("20 loaded") << 20 << 20;
    QTest::newRow("25 loaded") << 25 << 20;
}

void TrackListWidgetTest::appendTrackFillsOnlyTheFirstPage()
{
    QFETCH(int, before);
    QFETCH(int, after);
    TrackListWidget list;
    list.setDataSource(records(before));
    list.appendTrack(
        {"New", "A", "B", "1:00", QString(), musicFolder() + "/new.mp3", musicFolder()});
    QCOMPARE(list.loadedCount(), after);
    QCOMPARE(list.totalCount(), before + 1);
}

void TrackListWidgetTest::firstPageThatFitsNeverLoadsMore()
{
    TrackListWidget list;
    // Tall enough for the whole first page, which leaves the scroll bar without a range.
    list.resize(760, 4000);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setDataSource(records(30));
    // Laid out: the twenty rows stand one below the other.
    QTRY_VERIFY_WITH_TIMEOUT(list.rows().last()->y() > list.rows().first()->y(), 20000);
    QCOMPARE(list.scrollArea()->verticalScrollBar()->maximum(), 0);
    // Value 0 is here both the top and the maximum, so it could be taken for having reached the
    // bottom. Ten of the 30 records are still waiting, and the count must stay at 20.
    list.onScrollValueChanged(0);
    QCOMPARE(list.loadedCount(), 20);
}

void TrackListWidgetTest::removedRowLeavesDataAndCount()
{
    TrackListWidget list;
    list.resize(760, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setDataSource(records(25));
    QSignalSpy removed(&list, &TrackListWidget::trackRemoved);
    // The list is still scrolled to the top, so a position in the content is also a position in
    // the view. The 10 pixels move the probe from the row's edge to its inside.
    TrackRowWidget *third = rowAt(list, list.rowTop(2) + 10);
    QCOMPARE(titleOf(third), QStringLiteral("Song 3"));
    list.onTrackRemoved(third);
    // Both counts drop by one, from 20 of 25 to 19 of 24. The gap in the first page is not filled
    // from the records still waiting.
    QCOMPARE(list.loadedCount(), 19);
    QCOMPARE(list.totalCount(), 24);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), musicFolder() + QStringLiteral("/song3.mp3"));
    // The rows below move up: the third place shows the fourth record.
    QTRY_COMPARE(titleOf(rowAt(list, list.rowTop(2) + 10)), QStringLiteral("Song 4"));
    QCOMPARE(titleOf(rowAt(list, list.rowTop(1) + 10)), QStringLiteral("Song 2"));
}

void TrackListWidgetTest::rowsInViewShowTheirRecords_data()
{
    QTest::addColumn<int>("top"); // the record scrolled to the top of the view, from 0
    QTest::newRow("first") << 0;
    QTest::newRow("one row down") << 1;
    QTest::newRow("middle") << 4321;
    QTest::newRow("near the end") << 9990;
}

void TrackListWidgetTest::rowsInViewShowTheirRecords()
{
    QFETCH(int, top);
    TrackListWidget list;
    list.resize(760, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setDataSource(records(10000));
    loadAll(list);
    // Down the whole way first, so that the rows have shown other records before.
    scrollToRecord(list, 9990);
    scrollToRecord(list, top);
    const int viewHeight = list.scrollArea()->viewport()->height();
    // Walks down the records that start inside the view, stopping at the last record or the lower
    // edge. Heights are taken relative to the top record: for 4321 the first probe is at 5 pixels
    // and must find "Song 4322", the next is one row height further down.
    for (int index = top; index < 10000 && list.rowTop(index) - list.rowTop(top) < viewHeight;
         ++index) {
        const int y = list.rowTop(index) - list.rowTop(top) + 5;
        TrackRowWidget *row = rowAt(list, y);
        QVERIFY2(row, qPrintable(QString::number(y)));
        QCOMPARE(titleOf(row), QStringLiteral("Song %1").arg(index + 1));
        QCOMPARE(row->filePath(), musicFolder() + QStringLiteral("/song%1.mp3").arg(index + 1));
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("labelArtist"))->text(),
                 QStringLiteral("Artist %1").arg(index + 1));
    }
}

void TrackListWidgetTest::longTitlesGetTallerRowsAsInALayout()
{
    TrackListWidget list;
    list.resize(760, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QList<TrackRowData> source = records(300);
    const QString longer =
        QStringLiteral(" (feat. The Lanterns) [Remastered 2011 Deluxe Edition] Live at the Hall");
    // Every third title grows by 0 to 70 characters: record 3 by 30, record 6 by 60, record 9 by
    // 10 (9 % 8 = 1). Record 0 grows by nothing and record 1 is left out, so the first two rows
    // stay plain; half of rowTop(2) is therefore the plain row height used in the last check.
    for (int i = 0; i < source.size(); i += 3)
        source[i].title += longer.left(10 * (i % 8));
    list.setDataSource(source);
    loadAll(list);

    // Each row as tall as its texts make it, right below the one before, wherever the
    // user scrolls to.
    for (int record : {0, 150, 290, 7}) {
        // The cap keeps enough rows below the target to fill the view, without which it could not
        // be scrolled to the top.
        scrollToRecord(list, qMin(record, 295));
        const QList<TrackRowWidget *> shown = list.rows();
        QVERIFY(shown.size() > 3);
        for (int i = 0; i < shown.size(); ++i) {
            TrackRowWidget *row = shown.at(i);
            // The row widgets are reused, so a widget's place in rows() says nothing about its
            // record; the list has to be asked which one it shows now.
            const int index = list.recordIndexOf(row);
            QCOMPARE(titleOf(row), source.at(index).title);
            // heightForWidth() is -1 for a widget whose height does not depend on its width, and
            // the minimum height then wins. The wait gives the layout time to settle after the
            // jump.
            QTRY_COMPARE(row->height(),
                         qMax(row->minimumHeight(), row->heightForWidth(row->width())));
            QCOMPARE(row->y(), list.rowTop(index));
            if (i > 0)
                QCOMPARE(row->y(), shown.at(i - 1)->geometry().bottom() + 1);
        }
    }
    // Some of them are taller than one plain row.
    QVERIFY(list.rowTop(300) > 300 * list.rowTop(2) / 2);
}

void TrackListWidgetTest::checkedAndRemovedRowsSurviveScrolling()
{
    TrackListWidget list;
    list.resize(760, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setDataSource(records(10000));
    loadAll(list);
    QSignalSpy removed(&list, &TrackListWidget::trackRemoved);
    // These titles are all short, so the rows are equally tall and the top of the second row is
    // the height of one.
    const int pitch = list.rowTop(1);

    // Far down, the user checks one row and throws the next away (its file is gone, so
    // without a question).
    scrollToRecord(list, 7000);
    TrackRowWidget *row = rowAt(list, 10);
    QCOMPARE(titleOf(row), QStringLiteral("Song 7001"));
    // Without a position the click would go to the middle of the widget, which need not be over
    // the part of a checkbox that reacts.
    QTest::mouseClick(checkBoxOf(row), Qt::LeftButton, {}, QPoint(9, 9));
    QVERIFY(checkBoxOf(row)->isChecked());
    TrackRowWidget *next = rowAt(list, pitch + 10);
    QCOMPARE(titleOf(next), QStringLiteral("Song 7002"));
    QTest::mouseClick(next->findChild<QPushButton *>(QStringLiteral("btnDelete")), Qt::LeftButton);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), musicFolder() + QStringLiteral("/song7002.mp3"));
    QCOMPARE(list.totalCount(), 9999);
    QCOMPARE(list.loadedCount(), 9999);

    // Away to the top, where no row is checked, and back.
    scrollToRecord(list, 0);
    QCOMPARE(titleOf(rowAt(list, 10)), QStringLiteral("Song 1"));
    // The widgets that showed the checked record may now show other ones. A check mark kept in the
    // widget instead of with the record would turn up here.
    for (TrackRowWidget *shown : list.rows())
        QVERIFY(!shown->isChecked());
    scrollToRecord(list, 7000);
    QCOMPARE(titleOf(rowAt(list, 10)), QStringLiteral("Song 7001"));
    QVERIFY(rowAt(list, 10)->isChecked());
    // Removing record 7002 moved the later ones up by one, so "Song 7003" now follows "Song 7001",
    // which kept its index because it lies above the gap.
    QCOMPARE(titleOf(rowAt(list, pitch + 10)), QStringLiteral("Song 7003"));
    QVERIFY(!rowAt(list, pitch + 10)->isChecked());

    const QList<TrackRowData> selected = list.selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().title, QStringLiteral("Song 7001"));
    QCOMPARE(list.removeSelected(), 1);
    QCOMPARE(list.totalCount(), 9998);
    QCOMPARE(list.loadedCount(), 9998);
    QCOMPARE(list.selectedCount(), 0);
    // With 7001 and 7002 both gone, 7003 takes the place at the top of the view.
    QTRY_COMPARE(titleOf(rowAt(list, 10)), QStringLiteral("Song 7003"));
}

void TrackListWidgetTest::selectAllReachesRowsNeverShown()
{
    TrackListWidget list;
    list.resize(760, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setDataSource(records(65));
    list.loadMoreData();
    list.loadMoreData(); // 60 of 65 taken in; the view shows the first few
    QSignalSpy rowSignals(list.rows().first(), &TrackRowWidget::checkStateChanged);
    list.setAllChecked(true);
    // Of the 60 records checked, the first row shows just one, so it reports a single change.
    QCOMPARE(rowSignals.size(), 1);
    QCOMPARE(list.selectedCount(), 60);
    // The selection covers records that have no row in view and follows their order in the list.
    QCOMPARE(list.selectedRows().last().title, QStringLiteral("Song 60"));

    scrollToRecord(list, 50);
    QCOMPARE(titleOf(rowAt(list, 10)), QStringLiteral("Song 51"));
    QVERIFY(rowAt(list, 10)->isChecked());
    // What was not taken in yet comes unchecked, as before.
    scrollToBottom(list);
    QCOMPARE(list.loadedCount(), 65);
    QCOMPARE(list.selectedCount(), 60);
    QVERIFY(!list.rows().last()->isChecked());

    list.setAllChecked(false);
    QCOMPARE(list.selectedCount(), 0);
    for (TrackRowWidget *shown : list.rows())
        QVERIFY(!shown->isChecked());
}

void TrackListWidgetTest::widgetsDependOnTheViewNotTheRecords()
{
    // The same view scrolled the same way holds as many widgets over 100 records as over
    // 10 000.
    const auto widgetsAfterScrolling = [](int count) -> qsizetype {
        TrackListWidget list;
        list.resize(760, 500);
        list.setDataSource(records(count));
        loadAll(list);
        list.show();
        if (!QTest::qWaitForWindowExposed(&list))
            return -1;
        QScrollBar *bar = list.scrollArea()->verticalScrollBar();
        const int pitch = TrackRowWidget().minimumHeight();
        // Waits until the range covers nearly all the rows, for 100 records more than 90 row
        // heights. Before that the scroll positions below could be cut off by a bar that is still
        // growing.
        if (!QTest::qWaitFor([&] { return bar->maximum() > (count - 10) * pitch; }, 300000))
            return -2;
        // Both runs stop at the same positions, 0, 37, 74 and so on through the first 40 rows,
        // before jumping to the end. Widgets created for any of these positions and then kept,
        // even hidden, are included in the count.
        for (int value = 0; value <= 40 * pitch; value += 37)
            bar->setValue(value);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        return list.findChildren<QWidget *>().size();
    };
    const qsizetype few = widgetsAfterScrolling(100);
    QVERIFY(few > 0);
    QCOMPARE(widgetsAfterScrolling(10000), few);
}

// Builds a window whose history holds tracks with real files behind them, since deleting a row
// behaves differently when its file is gone. The caller owns the window and must keep the folder
// alive as long; the tests declare the folder first, so it is destroyed last.
MainWindow *TrackListWidgetTest::windowWithHistory(int count, QTemporaryDir &folder)
{
    auto *window = new MainWindow;
    window->form()->editSavePath->setText(folder.path());
    for (int i = 1; i <= count; ++i) {
        const QString path = folder.filePath(QStringLiteral("track%1.mp3").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("audio");
        window->recordDownloaded(
            {QStringLiteral("Track %1").arg(i), "Artist", "Album", "2:00", QString(), path});
    }
    return window;
}

void TrackListWidgetTest::deleteSelectedRemovesExactlyThoseRows()
{
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window(windowWithHistory(5, folder));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(window->form()->btnDownloaded, Qt::LeftButton);
    TrackListWidget *list = window->convertedList();
    QCOMPARE(list->loadedCount(), 5);
    // Opening the page rebuilds the list, and the rows get their place afterwards. The test
    // indexes up to row 4, so it waits until there are five.
    QTRY_COMPARE(list->rows().size(), 5);
    // The paths are copied now because the row widgets cannot be relied on after the delete.
    const QStringList doomed = {list->rows().at(0)->filePath(), list->rows().at(2)->filePath(),
                                list->rows().at(4)->filePath()};
    // Checking everything and then taking back rows 1 and 3 leaves rows 0, 2 and 4, the three that
    // the question must mention.
    window->form()->checkBoxSelectAll->setChecked(true);
    list->rows().at(1)->setChecked(false);
    list->rows().at(3)->setChecked(false);

    ModalAnswerer answerer;
    // The answer is lined up beforehand, because deleteSelectedItems() does not return while its
    // message box is open.
    answerer.answerMessageBox(QMessageBox::Yes);
    window->deleteSelectedItems();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(answerer.seenTexts().first(), QStringLiteral("确定要删除 3 个选中项吗？"));

    QCOMPARE(list->loadedCount(), 2);
    QCOMPARE(list->totalCount(), 2);
    QCOMPARE(window->finishedTracks().size(), 2);
    for (const DownloadedTrack &track : window->finishedTracks())
        QVERIFY(!doomed.contains(track.filePath));
    for (const QString &path : doomed)
        QVERIFY2(QFile::exists(path), qPrintable(path)); // only the history forgets them
    // Unchecking select-all after the delete unchecks the remaining rows too.
    QVERIFY(!window->form()->checkBoxSelectAll->isChecked());
    QVERIFY(list->selectedRows().isEmpty());
    QCOMPARE(window->updateDownloadedStatus(), QStringLiteral("总共: 2 | 已加载: 2 | 已选: 0"));
}

void TrackListWidgetTest::deleteWithNothingSelectedShowsNotice()
{
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window(windowWithHistory(2, folder));
    ModalAnswerer answerer;
    answerer.answerMessageBox(QMessageBox::Ok);
    window->deleteSelectedItems();
    QVERIFY(answerer.allAnswered());
    // With nothing checked the only dialog is this notice; no question follows and the history
    // keeps both tracks.
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Notice")});
    QCOMPARE(answerer.seenTexts(), QStringList{QStringLiteral("请至少选择一项！")});
    QCOMPARE(window->finishedTracks().size(), 2);
}

void TrackListWidgetTest::removedRowsStayRemoved_data()
{
    QTest::addColumn<bool>("trashButton"); // else Clear All
    QTest::newRow("trash button") << true;
    QTest::newRow("Clear All") << false;
}

void TrackListWidgetTest::removedRowsStayRemoved()
{
    QFETCH(bool, trashButton);
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window(windowWithHistory(2, folder));
    TrackListWidget *list = window->convertedList();
    TrackRowWidget *first = list->rows().at(0);
    const QString path = first->filePath();
    ModalAnswerer answerer;
    answerer.answerMessageBox(QMessageBox::Yes);
    if (trashButton) {
        // The slot is called directly because the window is not shown. The file exists here, so
        // the button asks first, and the queued Yes answers it.
        first->on_btnDelete_clicked();
    } else {
        first->setChecked(true);
        window->deleteSelectedItems();
    }
    QVERIFY(answerer.allAnswered());
    QCOMPARE(list->loadedCount(), 1);
    // The two ways differ on disk: the trash button deletes the file as well, while deleting the
    // selection only drops the entry from the list and the history.
    QCOMPARE(QFileInfo::exists(path), !trashButton);
    QCOMPARE(window->finishedTracks().size(), 1);

    // Opening the page again lists what is left, not the removed row.
    QTest::ignoreMessage(QtDebugMsg, "🔄 刷新下载列表，共 1 项");
    window->refreshDownloadedList();
    QCOMPARE(list->loadedCount(), 1);
    QVERIFY(list->rows().first()->filePath() != path);

    // A fresh download under the same path is a new track and is listed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("audio");
    file.close();
    // The path was removed a moment ago, so this would fail if removed paths were remembered and
    // filtered out.
    window->recordDownloaded({"Track 1", "Artist", "Album", "2:00", QString(), path});
    QCOMPARE(list->loadedCount(), 2);
    QCOMPARE(list->rows().last()->filePath(), path);
}

void TrackListWidgetTest::secondRefreshWithinGuardIsSkipped()
{
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window(windowWithHistory(3, folder));
    window->refreshDownloadedList();
    // Expecting this message proves that the second call was turned away, which the row count
    // alone could not show: a repeated refresh would also end with three rows.
    QTest::ignoreMessage(QtDebugMsg, "⏭️ 跳过重复刷新");
    window->refreshDownloadedList();
    QCOMPARE(window->convertedList()->loadedCount(), 3);
}

void TrackListWidgetTest::convertedPageRefreshesOnOpen()
{
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window(windowWithHistory(3, folder));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TrackListWidget *list = window->convertedList();
    // recordDownloaded() has already listed the tracks, so a row can be checked before the page is
    // opened. That mark is what shows later whether the click rebuilt the list.
    list->rows().at(1)->setChecked(true);
    QTest::mouseClick(window->form()->btnDownloaded, Qt::LeftButton);
    QCOMPARE(window->form()->stackedWidget->currentWidget(), window->form()->downloadedpage);
    // A fresh list: new rows, nothing checked, saveDir from the folder field.
    QCOMPARE(list->loadedCount(), 3);
    QVERIFY(list->selectedRows().isEmpty());
    QCOMPARE(list->rows().first()->saveDir(), folder.path());

    window->form()->checkBoxSelectAll->setChecked(true);
    QCOMPARE(list->selectedRows().size(), 3);
    window->form()->checkBoxSelectAll->setChecked(false);
    QCOMPARE(list->selectedRows().size(), 0);
}

SONORIFT_TEST_MAIN(TrackListWidgetTest)
#include "tst_tracklistwidget.moc"
