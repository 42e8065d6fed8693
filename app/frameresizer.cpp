/*
 * Lets the user resize a frameless window by its edges. An event filter on the whole application
 * sees mouse events before the widgets do, regionAt() names the edge band under the cursor, and
 * the filter then sets a cursor or starts a system resize.
 */
#include "app/frameresizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

FrameResizer::FrameResizer(QWidget *frameless)
    : QObject(frameless)
    , m_window(frameless)
{
    // The window's children cover its edges, so watch every widget's mouse events.
    qApp->installEventFilter(this);
}

WindowFrame::Region FrameResizer::regionAt(const QPoint &globalPosition) const
{
    // Without a screen 96 is used as the resolution, so hitTest() still gets a usable value.
    const QScreen *screen = m_window->screen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    return WindowFrame::hitTest(m_window->frameGeometry(), globalPosition, dpi,
                                m_window->isMaximized(), m_window->isFullScreen());
}

bool FrameResizer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Dialogs and menus are windows of their own, so their events pass through untouched.
    if (!widget || widget->window() != m_window)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const WindowFrame::Region region = regionAt(mouse->globalPosition().toPoint());

    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (region != WindowFrame::Region::None) {
            m_window->setCursor(WindowFrame::cursor(region));
            // Remembers that the cursor was set here, so leaving a band resets it once and plain
            // moves inside the window leave it alone.
            m_cursorSet = true;
        } else if (m_cursorSet) {
            m_window->unsetCursor();
            m_cursorSet = false;
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
        region != WindowFrame::Region::None && m_window->windowHandle()) {
        // Consuming the press keeps the widget under the band from reacting to it. If the system
        // refuses the resize, the press goes on as an ordinary click.
        if (m_window->windowHandle()->startSystemResize(WindowFrame::edges(region)))
            return true;
    }
    return false;
}
