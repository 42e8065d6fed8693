#pragma once

#include <QProxyStyle>

// Keeps the platform look but never draws a keyboard focus rectangle.
class NoFocusRectStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit NoFocusRectStyle(QStyle *baseStyle = nullptr);
    ~NoFocusRectStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
