/*
 * Watches mouse moves and presses across the application to resize one frameless window from its
 * edges. Events for widgets of other windows are passed over; for the rest regionAt names the band
 * under the cursor. Hovering changes the cursor, and a left press in a band hands the resize to
 * the window system.
 */
#include "app/frameresizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

FrameResizer::FrameResizer(QWidget *frameless)
    : QObject(frameless)
    , window(frameless)
{
    // The window's children cover its edges, so watch every widget's mouse events.
    qApp->installEventFilter(this);
}

WindowFrame::Region FrameResizer::regionAt(const QPoint &globalPosition) const
{
    const QScreen *screen = window->screen();
    // Without a screen the bands are measured for 96 dots per inch.
    const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    return WindowFrame::hitTest(window->frameGeometry(), globalPosition, dpi, window->isMaximized(),
                                window->isFullScreen());
}

bool FrameResizer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress)
        return false;
    // The filter also sees events sent to objects that are not widgets, such as a QWindow; the
    // cast turns those into null.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != window)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const WindowFrame::Region region = regionAt(mouse->globalPosition().toPoint());

    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (region != WindowFrame::Region::None) {
            window->setCursor(WindowFrame::cursor(region));
            // Remembered so that unsetCursor runs once on leaving a band and not on each move
            // inside the window.
            cursorSet = true;
        } else if (cursorSet) {
            window->unsetCursor();
            cursorSet = false;
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
        region != WindowFrame::Region::None && window->windowHandle()) {
        // The press is swallowed only if the resize has begun; a refused one still reaches the
        // widget under the cursor.
        if (window->windowHandle()->startSystemResize(WindowFrame::edges(region)))
            return true;
    }
    return false;
}
