#pragma once

#include "platform/windowframe.h"

#include <QObject>

class QWidget;

// Resizes a frameless window from its edges where the window system does not ask the
// window itself (everywhere but Windows): the matching cursor while hovering a band,
// and a system resize when the left button is pressed in one.
class FrameResizer : public QObject
{
    Q_OBJECT

public:
    explicit FrameResizer(QWidget *window);

    // The band under a global position, by the window's current state.
    WindowFrame::Region regionAt(const QPoint &globalPosition) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window = nullptr;
    bool m_cursorSet = false;
};
