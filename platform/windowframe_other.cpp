#include "platform/windowframe.h"

// Outside Windows the window system draws no frame for a frameless window; the resize
// bands are handled by the window's own event filter (system resize).
void WindowFrame::applyNativeFrame(QWidget *) {}

bool WindowFrame::handleNativeEvent(QWidget *, const QByteArray &, void *, qintptr *)
{
    return false;
}
