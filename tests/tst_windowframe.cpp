/*
 * Checks the resize bands around a frameless window, first as plain calculations and then on live
 * windows. Table-driven tests cover band thickness by dpi and the region under a point; another
 * pins the mapping from regions to Windows hit-test codes, edges and cursors. The last test
 * depends on the platform: on Windows it sends native messages to the main window, elsewhere it
 * moves the mouse over a widget with a FrameResizer.
 */
#include "app/frameresizer.h"
#include "app/mainwindow.h"
#include "platform/windowframe.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using Region = WindowFrame::Region;
// Lets Region be stored in a test data column and fetched back by type. The macro has to stand at
// global scope with the qualified name.
Q_DECLARE_METATYPE(WindowFrame::Region)

class WindowFrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thickness_data();
    void thickness();
    void regions_data();
    void regions();
    void windowsCodesAndEdges();
#ifdef Q_OS_WIN
    void nativeMessagesOfTheRealWindow();
#else
    void resizerFollowsTheWindow(); // Windows answers WM_NCHITTEST instead
#endif
};

void WindowFrameTest::thickness_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("border");
    // The band is 8 px at 96 dpi and scales with dpi, but does not shrink below 8: 72 dpi would
    // otherwise give 6.
    QTest::newRow("72") << 72 << 8;
    QTest::newRow("96") << 96 << 8;
    QTest::newRow("120") << 120 << 10;
    QTest::newRow("144") << 144 << 12;
    QTest::newRow("192") << 192 << 16;
    QTest::newRow("rounded up") << 115 << 10;  // 9.58: truncating would give 9
    QTest::newRow("rounded down") << 113 << 9; // 9.42: rounding up would give 10
    QTest::newRow("rounded half") << 102 << 9; // 8.5 rounds up
}

void WindowFrameTest::thickness()
{
    QFETCH(int, dpi);
    QFETCH(int, border);
    QCOMPARE(WindowFrame::borderThickness(dpi), border);
}

void WindowFrameTest::regions_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<Region>("region");
    // A 1000 x 680 window at (100, 50): right edge 1100 and bottom 730, both exclusive.
    QTest::newRow("top-left 5,5") << QPoint(105, 55) << 96 << false << false << Region::TopLeft;
    QTest::newRow("left 9 px in, 100 down: none")
        << QPoint(109, 150) << 96 << false << false << Region::None;
    // At 96 dpi the band is 8 px, so offset 7 is still inside it, while offset 9 in the row above
    // is past it.
    QTest::newRow("left 7 px in") << QPoint(107, 300) << 96 << false << false << Region::Left;
    // The band is 12 px at 144 dpi and is measured back from the exclusive edge: 1089 is within 12
    // of 1100, 1087 is not.
    QTest::newRow("right at 144 dpi")
        << QPoint(1100 - 11, 300) << 144 << false << false << Region::Right;
    QTest::newRow("right 13 in at 144 dpi")
        << QPoint(1100 - 13, 300) << 144 << false << false << Region::None;
    // Offset 9 is inside the 10 px band of 120 dpi but would miss the 8 px band of 96 dpi, so the
    // row fails if dpi is ignored.
    QTest::newRow("top at 120 dpi") << QPoint(500, 59) << 120 << false << false << Region::Top;
    // Row 714 is the outermost one that counts: exactly 16 px before the exclusive bottom edge.
    QTest::newRow("bottom at 192 dpi")
        << QPoint(500, 730 - 16) << 192 << false << false << Region::Bottom;
    QTest::newRow("top-right") << QPoint(1099, 50) << 96 << false << false << Region::TopRight;
    QTest::newRow("bottom-left") << QPoint(100, 729) << 96 << false << false << Region::BottomLeft;
    QTest::newRow("bottom-right") << QPoint(1099, 729) << 96 << false << false
                                  << Region::BottomRight;
    QTest::newRow("right edge exclusive")
        << QPoint(1100, 300) << 96 << false << false << Region::None;
    QTest::newRow("outside") << QPoint(99, 300) << 96 << false << false << Region::None;
    // The point of the first row again, with only the window state changed.
    QTest::newRow("maximised") << QPoint(105, 55) << 96 << true << false << Region::None;
    QTest::newRow("full screen") << QPoint(105, 55) << 96 << false << true << Region::None;
}

void WindowFrameTest::regions()
{
    QFETCH(QPoint, point);
    QFETCH(int, dpi);
    QFETCH(bool, maximized);
    QFETCH(bool, fullScreen);
    QFETCH(Region, region);
    // QRect::right() is 1099 for this rectangle and bottom() is 729, one less than the exclusive
    // edges the rows are written against.
    QCOMPARE(WindowFrame::hitTest(QRect(100, 50, 1000, 680), point, dpi, maximized, fullScreen),
             region);
}

void WindowFrameTest::windowsCodesAndEdges()
{
    // The codes the Windows binding answers WM_NCHITTEST with.
    QCOMPARE(WindowFrame::hitTestCode(Region::Left), 10);
    QCOMPARE(WindowFrame::hitTestCode(Region::Right), 11);
    QCOMPARE(WindowFrame::hitTestCode(Region::Top), 12);
    QCOMPARE(WindowFrame::hitTestCode(Region::TopLeft), 13);
    QCOMPARE(WindowFrame::hitTestCode(Region::TopRight), 14);
    QCOMPARE(WindowFrame::hitTestCode(Region::Bottom), 15);
    QCOMPARE(WindowFrame::hitTestCode(Region::BottomLeft), 16);
    QCOMPARE(WindowFrame::hitTestCode(Region::BottomRight), 17);
    // The live window answers HTCLIENT for a point inside the bands, as the native test expects,
    // so this 0 is not passed on to Windows there.
    QCOMPARE(WindowFrame::hitTestCode(Region::None), 0);
    QCOMPARE(WindowFrame::edges(Region::TopLeft), Qt::TopEdge | Qt::LeftEdge);
    QCOMPARE(WindowFrame::edges(Region::BottomRight), Qt::BottomEdge | Qt::RightEdge);
    QCOMPARE(WindowFrame::cursor(Region::TopRight), Qt::SizeBDiagCursor);
    QCOMPARE(WindowFrame::cursor(Region::Left), Qt::SizeHorCursor);
    // Every other platform leaves native messages alone.
#ifndef Q_OS_WIN
    qintptr result = 0;
    QWidget widget;
    // result also fills the message argument; it is no real MSG, and the call is expected to
    // decline it.
    QVERIFY(!WindowFrame::handleNativeEvent(&widget, "windows_generic_MSG", &result, &result));
#endif
}

#ifndef Q_OS_WIN
void WindowFrameTest::resizerFollowsTheWindow()
{
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(200, 100, 600, 400);
    auto *resizer = new FrameResizer(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Read after the window is exposed, because a window manager may not place it where
    // setGeometry asked. regionAt takes screen coordinates, so the points are built from this
    // frame.
    const QRect frame = window.frameGeometry();
    QCOMPARE(resizer->regionAt(frame.topLeft() + QPoint(2, 2)), Region::TopLeft);
    QCOMPARE(resizer->regionAt(frame.center()), Region::None);
    // Hovering a band shows the matching cursor, leaving it restores the arrow.
    QTest::mouseMove(&window, QPoint(frame.width() - 3, frame.height() / 2));
    // The cursor changes only once the event loop has delivered the mouse move, hence the retry.
    QTRY_COMPARE(window.cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(&window, QPoint(frame.width() / 2, frame.height() / 2));
    QTRY_COMPARE(window.cursor().shape(), Qt::ArrowCursor);
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    // The frame is read again after maximising; the same corner offset that gave TopLeft before
    // must now give None.
    QCOMPARE(resizer->regionAt(window.frameGeometry().topLeft() + QPoint(2, 2)), Region::None);
}
#endif

#ifdef Q_OS_WIN
// What Windows itself asks the main window: the resize bands and the client area.
void WindowFrameTest::nativeMessagesOfTheRealWindow()
{
    // With another plug-in winId() need not be a real HWND, so the native calls below would mean
    // nothing.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        QSKIP("needs the windows platform plug-in");
    MainWindow window;
    window.setGeometry(100, 50, 1000, 680);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const HWND hwnd = reinterpret_cast<HWND>(window.winId());
    RECT rect;
    QVERIFY(GetWindowRect(hwnd, &rect));
    // Native rectangles and message coordinates are in physical pixels, so the band is computed
    // from the window's own dpi.
    const int band = WindowFrame::borderThickness(int(GetDpiForWindow(hwnd)));
    // SendMessageW returns the window procedure's answer directly, so no event loop turn is
    // needed.
    const auto hit = [hwnd](int x, int y) {
        return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    };
    QCOMPARE(hit(rect.left + 2, rect.top + 2), LRESULT(HTTOPLEFT));
    QCOMPARE(hit(rect.left + band - 1, rect.top + 300), LRESULT(HTLEFT));
    // The right and bottom of a RECT are exclusive, so the last pixel of the window is one less.
    QCOMPARE(hit(rect.right - 1, rect.top + 300), LRESULT(HTRIGHT));
    QCOMPARE(hit(rect.left + 500, rect.bottom - 1), LRESULT(HTBOTTOM));
    QCOMPARE(hit(rect.right - 1, rect.bottom - 1), LRESULT(HTBOTTOMRIGHT));
    QCOMPARE(hit(rect.left + band + 1, rect.top + 300), LRESULT(HTCLIENT));

    // The whole window rectangle is client area: the proposed rectangle comes back as it was.
    NCCALCSIZE_PARAMS params = {};
    // With wParam TRUE the first rectangle goes in as the proposed window and comes out as the
    // client area. Any border the handler kept would show as a smaller rectangle.
    params.rgrc[0] = rect;
    QCOMPARE(SendMessageW(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params)),
             LRESULT(0));
    QCOMPARE(params.rgrc[0].left, rect.left);
    QCOMPARE(params.rgrc[0].top, rect.top);
    QCOMPARE(params.rgrc[0].right, rect.right);
    QCOMPARE(params.rgrc[0].bottom, rect.bottom);

    // Maximised, the bands are gone.
    window.showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(window.isMaximized(), 20000);
    // Maximising moves the corner, so the old rectangle would probe the wrong place.
    QVERIFY(GetWindowRect(hwnd, &rect));
    QVERIFY(hit(rect.left + 2, rect.top + 2) != LRESULT(HTTOPLEFT));
}
#endif

SONORIFT_TEST_MAIN(WindowFrameTest)
#include "tst_windowframe.moc"
