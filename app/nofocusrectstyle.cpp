/*
 * Forwards primitive drawing to the base style and returns early for the focus frame alone, so
 * other primitives keep their look.
 */
#include "app/nofocusrectstyle.h"

NoFocusRectStyle::NoFocusRectStyle(QStyle *baseStyle)
    : QProxyStyle(baseStyle)
{
}

NoFocusRectStyle::~NoFocusRectStyle() = default;

void NoFocusRectStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                     QPainter *painter, const QWidget *widget) const
{
    if (element == QStyle::PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
