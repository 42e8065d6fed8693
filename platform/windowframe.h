#pragma once

#include <QRect>
#include <Qt>

class QWidget;

// The frameless window's resize bands. The decision is platform-neutral; how it reaches
// the window system differs (Windows answers WM_NCHITTEST, elsewhere a press in a band
// starts a system resize).
class WindowFrame
{
public:
    enum class Region
    {
        None,
        Left,
        Right,
        Top,
        TopLeft,
        TopRight,
        Bottom,
        BottomLeft,
        BottomRight,
    };

    // max(8, 8 * dpi / 96 rounded to the nearest integer).
    static int borderThickness(int dpi);
    // `window` in the coordinates of `point`; right and bottom edges are exclusive, as
    // Windows gives them (QRect(x, y, w, h) covers x .. x + w - 1).
    static Region hitTest(const QRect &window, const QPoint &point, int dpi, bool maximized,
                          bool fullScreen);
    // The Windows hit-test code (HTLEFT = 10 ... HTBOTTOMRIGHT = 17), 0 for none.
    static int hitTestCode(Region region);
    static Qt::Edges edges(Region region);
    static Qt::CursorShape cursor(Region region);

    // Native set-up of the frameless window (rounded corners, no system border); does
    // nothing where there is no such interface.
    static void applyNativeFrame(QWidget *window);
    // Answers the native messages that decide the frame; false when left to the default.
    static bool handleNativeEvent(QWidget *window, const QByteArray &eventType, void *message,
                                  qintptr *result);
};
