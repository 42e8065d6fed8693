#pragma once

#include <QWidget>

class QPaintEvent;

// The frameless window's outline: the border lines of its left, right and bottom edges,
// drawn above everything the window holds (its pages are opaque and would cover lines the
// window paints itself), and, where the window system leaves the corners square, the
// rounded bottom corners as the window's shape.
class FrameBorder : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCornerRadius = 10;

    explicit FrameBorder(QWidget *window);

    // Whether the bottom corners are cut round; false where the system rounds them and
    // while the window is maximised or full screen.
    bool roundsCorners() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
};
