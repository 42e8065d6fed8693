#include "app/frameborder.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>

#include <cmath>

namespace {

const QColor kBorderColour(0xd1, 0xd5, 0xdb);

// The window's area with its bottom corners cut to quarter circles, pixel by pixel.
QRegion roundedBottom(const QSize &size, int radius)
{
    QRegion region(0, 0, size.width(), size.height());
    const int w = size.width();
    const int h = size.height();
    for (int row = 0; row < radius; ++row) {
        // Distance from the circle's centre to the middle of this pixel row.
        const double dy = radius - row - 0.5;
        const double dx = std::sqrt(double(radius) * radius - dy * dy);
        const int cut = radius - int(dx + 0.5);
        if (cut <= 0)
            continue;
        const int y = h - 1 - row;
        region -= QRegion(0, y, cut, 1);
        region -= QRegion(w - cut, y, cut, 1);
    }
    return region;
}

} // namespace

FrameBorder::FrameBorder(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("frameBorder"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    window->installEventFilter(this);
    follow();
}

bool FrameBorder::roundsCorners() const
{
#ifdef Q_OS_WIN
    // The desktop window manager rounds them, and a window shape would turn off its
    // shadow and rounding.
    return false;
#else
    const QWidget *window = parentWidget();
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
#endif
}

bool FrameBorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::ChildAdded: // stays above the window's other children
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrameBorder::follow()
{
    QWidget *window = parentWidget();
    setGeometry(window->rect());
    raise();
    if (roundsCorners())
        window->setMask(roundedBottom(window->size(), kCornerRadius));
    else if (!window->mask().isEmpty())
        window->clearMask();
    update();
}

void FrameBorder::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kBorderColour, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // On the outermost pixels: right() and bottom() are the last column and row.
    const QRect r = rect();
    // The 8 px left open at the bottom corners belong to the rounded corners.
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 8);
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom() - 8);
    painter.drawLine(r.left() + 8, r.bottom(), r.right() - 8, r.bottom());
    if (!roundsCorners())
        return;
    // The corners' arcs continue the lines along the window's shape.
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal d = 2.0 * kCornerRadius;
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath corners;
    corners.arcMoveTo(QRectF(area.left(), area.bottom() - d, d, d), 180);
    corners.arcTo(QRectF(area.left(), area.bottom() - d, d, d), 180, 90);
    corners.arcMoveTo(QRectF(area.right() - d, area.bottom() - d, d, d), 270);
    corners.arcTo(QRectF(area.right() - d, area.bottom() - d, d, d), 270, 90);
    painter.drawPath(corners);
}
