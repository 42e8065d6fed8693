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
    QTRY_VERIFY(bar->maximum() > bar->value()); // the layout has grown
    bar->setValue(bar->maximum());
}

} // namespace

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
    QSignalSpy more(&list, &TrackListWidget::loadingMoreData);
    QSignalSpy all(&list, &TrackListWidget::allDataLoaded);

    list.setDataSource(records(45));
    QCOMPARE(list.rows().size(), 20);
    QCOMPARE(list.loadedCount(), 20);
    QCOMPARE(list.totalCount(), 45);
    QVERIFY(list.loadingLabel()->isHidden());

    scrollToBottom(list);
    QCOMPARE(list.rows().size(), 40);
    QCOMPARE(list.rows().at(20)->filePath(), musicFolder() + QStringLiteral("/song21.mp3"));
    scrollToBottom(list);
    QElapsedTimer shown;
    shown.start();
    QCOMPARE(list.rows().size(), 45);
    QCOMPARE(list.rows().last()->filePath(), musicFolder() + QStringLiteral("/song45.mp3"));
    QCOMPARE(more.size(), 3);
    QCOMPARE(all.size(), 0);
    QCOMPARE(list.loadingLabel()->text(), QStringLiteral("✓ 所有数据已加载"));
    QVERIFY(list.loadingLabel()->isVisible());
    // The label stays below the rows and the stretch below it, for three seconds (a
    // timer that long may fire 5 % early).
    QTRY_VERIFY_WITH_TIMEOUT(list.loadingLabel()->isHidden(), 30000);
    QVERIFY2(shown.elapsed() >= 2800, qPrintable(QString::number(shown.elapsed())));
}

void TrackListWidgetTest::emptySourceSignalsAllLoadedOnce()
{
    TrackListWidget list;
    QSignalSpy all(&list, &TrackListWidget::allDataLoaded);
    list.setDataSource({});
    QCOMPARE(all.size(), 1);
    QCOMPARE(list.loadingLabel()->text(), QStringLiteral("✓ 所有数据已加载"));
    QVERIFY(list.loadingLabel()->styleSheet().contains(QStringLiteral("#4CAF50")));
    QVERIFY(!list.loadingLabel()->isHidden());
}

void TrackListWidgetTest::appendTrackFillsOnlyTheFirstPage_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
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
    QCOMPARE(list.rows().size(), after);
    QCOMPARE(list.totalCount(), before + 1);
}

void TrackListWidgetTest::firstPageThatFitsNeverLoadsMore()
{
    TrackListWidget list;
    list.resize(760, 4000);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setDataSource(records(30));
    // Laid out: the twenty rows stand one below the other.
    QTRY_VERIFY_WITH_TIMEOUT(list.rows().last()->y() > list.rows().first()->y(), 20000);
    QCOMPARE(list.scrollArea()->verticalScrollBar()->maximum(), 0);
    list.onScrollValueChanged(0);
    QCOMPARE(list.loadedCount(), 20);
}

void TrackListWidgetTest::removedRowLeavesDataAndCount()
{
    TrackListWidget list;
    list.setDataSource(records(25));
    TrackRowWidget *third = list.rows().at(2);
    list.onTrackRemoved(third);
    QCOMPARE(list.rows().size(), 19);
    QCOMPARE(list.loadedCount(), 19);
    QCOMPARE(list.totalCount(), 24);
    QVERIFY(!list.rows().contains(third));
}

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
    TrackListWidget *list = window->convertedList();
    QCOMPARE(list->rows().size(), 5);
    const QStringList doomed = {list->rows().at(0)->filePath(), list->rows().at(2)->filePath(),
                                list->rows().at(4)->filePath()};
    window->form()->checkBoxSelectAll->setChecked(true);
    list->rows().at(1)->setChecked(false);
    list->rows().at(3)->setChecked(false);

    ModalAnswerer answerer;
    answerer.answerMessageBox(QMessageBox::Yes);
    window->deleteSelectedItems();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(answerer.seenTexts().first(), QStringLiteral("确定要删除 3 个选中项吗？"));

    QCOMPARE(list->rows().size(), 2);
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
        first->on_btnDelete_clicked();
    } else {
        first->setChecked(true);
        window->deleteSelectedItems();
    }
    QVERIFY(answerer.allAnswered());
    QCOMPARE(list->rows().size(), 1);
    QCOMPARE(QFileInfo::exists(path), !trashButton);
    QCOMPARE(window->finishedTracks().size(), 1);

    // Opening the page again lists what is left, not the removed row.
    QTest::ignoreMessage(QtDebugMsg, "🔄 刷新下载列表，共 1 项");
    window->refreshDownloadedList();
    QCOMPARE(list->rows().size(), 1);
    QVERIFY(list->rows().first()->filePath() != path);

    // A fresh download under the same path is a new track and is listed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("audio");
    file.close();
    window->recordDownloaded({"Track 1", "Artist", "Album", "2:00", QString(), path});
    QCOMPARE(list->rows().size(), 2);
    QCOMPARE(list->rows().last()->filePath(), path);
}

void TrackListWidgetTest::secondRefreshWithinGuardIsSkipped()
{
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window(windowWithHistory(3, folder));
    window->refreshDownloadedList();
    QTest::ignoreMessage(QtDebugMsg, "⏭️ 跳过重复刷新");
    window->refreshDownloadedList();
    QCOMPARE(window->convertedList()->rows().size(), 3);
}

void TrackListWidgetTest::convertedPageRefreshesOnOpen()
{
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window(windowWithHistory(3, folder));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TrackListWidget *list = window->convertedList();
    list->rows().at(1)->setChecked(true);
    QTest::mouseClick(window->form()->btnDownloaded, Qt::LeftButton);
    QCOMPARE(window->form()->stackedWidget->currentWidget(), window->form()->downloadedpage);
    // A fresh list: new rows, nothing checked, saveDir from the folder field.
    QCOMPARE(list->rows().size(), 3);
    QVERIFY(list->selectedRows().isEmpty());
    QCOMPARE(list->rows().first()->saveDir(), folder.path());

    window->form()->checkBoxSelectAll->setChecked(true);
    QCOMPARE(list->selectedRows().size(), 3);
    window->form()->checkBoxSelectAll->setChecked(false);
    QCOMPARE(list->selectedRows().size(), 0);
}

SONORIFT_TEST_MAIN(TrackListWidgetTest)
#include "tst_tracklistwidget.moc"
