#pragma once

#include "graphics/TImage.h"

#include <QWidget>
#include <functional>

// Shows a TImage at its control size, unscaled, and repaints only the rectangles the
// picture reports as changed. Mouse events of any button arrive in picture pixels; while a
// button is held they keep coming from outside the widget too. It takes the focus (by click
// or Tab) and then shows a focus frame around its visible part, on the screen only.
class TImageView : public QWidget {
    Q_OBJECT
public:
    explicit TImageView(QWidget* Parent = nullptr);
    ~TImageView() override;

    static constexpr int FocusRingWidth = 2;

    TImage* Image() { return &FImage; }

    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseMove;
    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseUp;

    QSize sizeHint() const override;

    // A thin frame drawn just outside R (picture pixels) on the screen only, never into the
    // picture; an empty R: none.
    void SetSelectionRect(const QRect& R);
    QRect SelectionRect() const { return FSelection; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;

private:
    // Where the focus frame goes: around the part of the picture its scroll box shows.
    QRect FocusFrameRect() const;
    QRect SelectionFrameRect() const { return FSelection.adjusted(-1, -1, 1, 1); }
    void PaintSelection(QPainter& Painter) const;
    TImage FImage;
    QRect FSelection;
};
