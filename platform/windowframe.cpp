/*
 * Decides which resize band of a frameless window a point falls in, and translates that band for
 * the window system. hitTest compares the point with bands whose width borderThickness scales from
 * the DPI, and the resulting Region can then be turned into a Windows hit-test code, a set of Qt
 * edges or a cursor shape. No state is kept between calls, and Region::None has a neutral result
 * in each translation.
 */
#include "platform/windowframe.h"

#include <QtGlobal>

int WindowFrame::borderThickness(int dpi)
{
    // MulDiv(8, dpi, 96): multiply, then divide rounding to the nearest integer.
    const int scaled = (8 * dpi + 48) / 96;
    // The added 48 is half the divisor: 120 dpi gives 1008 / 96 = 10, 144 dpi gives 1200 / 96 =
    // 12. The lower bound takes over below 96 dpi, and for 0.
    return qMax(8, scaled);
}

WindowFrame::Region WindowFrame::hitTest(const QRect &window, const QPoint &point, int dpi,
                                         bool maximized, bool fullScreen)
{
    if (maximized || fullScreen)
        return Region::None;
    const int b = borderThickness(dpi);
    const int left = window.left();
    const int top = window.top();
    // QRect::right() would be one less than this. With left 100, width 800 and b 8, the side bands
    // cover x 100 to 107 and 892 to 899.
    const int right = window.left() + window.width(); // exclusive
    const int bottom = window.top() + window.height();
    const int x = point.x();
    const int y = point.y();
    const bool inLeft = x >= left && x < left + b;
    const bool inRight = x >= right - b && x < right;
    const bool inTop = y >= top && y < top + b;
    const bool inBottom = y >= bottom - b && y < bottom;

    // Corners must be tested before sides, because a corner point passes the side tests too. In a
    // window narrower than two bands opposite tests can both hold; left and top then win.
    if (inTop && inLeft)
        return Region::TopLeft;
    if (inTop && inRight)
        return Region::TopRight;
    if (inBottom && inLeft)
        return Region::BottomLeft;
    if (inBottom && inRight)
        return Region::BottomRight;
    if (inLeft)
        return Region::Left;
    if (inRight)
        return Region::Right;
    if (inTop)
        return Region::Top;
    if (inBottom)
        return Region::Bottom;
    return Region::None;
}

int WindowFrame::hitTestCode(Region region)
{
    switch (region) {
    case Region::Left:
        return 10;
    case Region::Right:
        return 11;
    case Region::Top:
        return 12;
    case Region::TopLeft:
        return 13;
    case Region::TopRight:
        return 14;
    case Region::Bottom:
        return 15;
    case Region::BottomLeft:
        return 16;
    case Region::BottomRight:
        return 17;
    case Region::None:
        break;
    }
    return 0;
}

Qt::Edges WindowFrame::edges(Region region)
{
    switch (region) {
    case Region::Left:
        return Qt::LeftEdge;
    case Region::Right:
        return Qt::RightEdge;
    case Region::Top:
        return Qt::TopEdge;
    case Region::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case Region::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case Region::Bottom:
        return Qt::BottomEdge;
    case Region::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case Region::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case Region::None:
        break;
    }
    return {};
}

Qt::CursorShape WindowFrame::cursor(Region region)
{
    switch (region) {
    case Region::Left:
    case Region::Right:
        return Qt::SizeHorCursor;
    case Region::Top:
    case Region::Bottom:
        return Qt::SizeVerCursor;
    // The F diagonal joins top left and bottom right, the B diagonal the other two corners.
    case Region::TopLeft:
    case Region::BottomRight:
        return Qt::SizeFDiagCursor;
    case Region::TopRight:
    case Region::BottomLeft:
        return Qt::SizeBDiagCursor;
    case Region::None:
        break;
    }
    return Qt::ArrowCursor;
}
