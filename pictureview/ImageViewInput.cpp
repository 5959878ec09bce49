// The mouse and the keys over the view: picture pixels to the owner, Space drags and Ctrl+wheel
// to the view itself.
#include "pictureview/ImageView.h"

#include "pictureview/ZoomMath.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

void TImageView::mousePressEvent(QMouseEvent* Event)
{
    // While a Space drag runs, other presses reach neither the owner nor the pan. The drag ends
    // only when every button is up.
    if (FPanning)
        return;
    // Space and a button: the picture moves. A button already held for the owner keeps the
    // owner's drag going instead.
    if (FSpaceHeld && FForwarded == Qt::NoButton && ScrollArea()) {
        // Without a scroll area there is nothing to pan, so the press goes to the owner even with
        // Space held.
        FPanning = true;
        FPanFrom = Event->globalPosition();
        ShowPanCursor();
        return;
    }
    // Records the buttons whose press went to the owner. A Space pressed during that drag then
    // cannot start a pan, and the matching release clears the bit.
    FForwarded |= Event->button();
    const QPoint At = PictureAt(Event->position());
    if (OnMouseDown)
        OnMouseDown(Event->button(), Event->modifiers(), At.x(), At.y());
}

void TImageView::mouseMoveEvent(QMouseEvent* Event)
{
    if (FPanning) {
        // Global positions, because the widget itself moves as the scroll bars change and its own
        // coordinates would shift under the pointer with each step.
        PanBy(Event->globalPosition() - FPanFrom);
        FPanFrom = Event->globalPosition();
        return;
    }
    const QPoint At = PictureAt(Event->position());
    if (OnMouseMove)
        OnMouseMove(Event->modifiers(), At.x(), At.y());
}

void TImageView::mouseReleaseEvent(QMouseEvent* Event)
{
    if (FPanning) {
        // At a release, buttons() no longer includes the released one, so this is true only once
        // the last held button is let go.
        if (Event->buttons() == Qt::NoButton) {
            FPanning = false;
            ShowPanCursor();
        }
        return;
    }
    FForwarded &= ~Event->button();
    const QPoint At = PictureAt(Event->position());
    if (OnMouseUp)
        OnMouseUp(Event->button(), Event->modifiers(), At.x(), At.y());
}

void TImageView::wheelEvent(QWheelEvent* Event)
{
    if (!(Event->modifiers() & Qt::ControlModifier)) {
        Event->ignore();  // the scroll area scrolls
        return;
    }
    // A notch is 120; finer wheels add up to one.
    FWheelRest += Event->angleDelta().y();
    // For example, two fine turns of 60 add up to one zoom step in, and a single delta of -240
    // gives two steps out. Any remainder keeps its sign for the next event.
    while (std::abs(FWheelRest) >= 120) {
        const bool In = FWheelRest > 0;
        FWheelRest += In ? -120 : 120;
        SetZoomAt(In ? ZoomStepIn(FZoom) : ZoomStepOut(FZoom), Event->position());
    }
    Event->accept();
}

void TImageView::keyPressEvent(QKeyEvent* Event)
{
    if (OnKey && OnKey(*Event)) {
        Event->accept();
        return;
    }
    if (Event->key() != Qt::Key_Space || !ScrollArea()) {
        QWidget::keyPressEvent(Event);
        return;
    }
    if (!Event->isAutoRepeat()) {
        FSpaceHeld = true;
        ShowPanCursor();
    }
    Event->accept();
}

void TImageView::keyReleaseEvent(QKeyEvent* Event)
{
    if (OnKey && OnKey(*Event)) {
        Event->accept();
        return;
    }
    if (Event->key() != Qt::Key_Space || !ScrollArea()) {
        QWidget::keyReleaseEvent(Event);
        return;
    }
    // Auto-repeat can send releases while Space is still down, so only a real release drops
    // FSpaceHeld.
    if (!Event->isAutoRepeat()) {
        FSpaceHeld = false;
        ShowPanCursor();
    }
    Event->accept();
}

void TImageView::PanBy(const QPointF& Delta)
{
    QAbstractScrollArea* Area = ScrollArea();
    if (!Area)
        return;
    // The picture follows the pointer.
    QScrollBar* H = Area->horizontalScrollBar();
    QScrollBar* V = Area->verticalScrollBar();
    // Moving the pointer right by 10 lowers the horizontal value by 10, so the picture follows the
    // pointer.
    H->setValue(H->value() - int(std::lround(Delta.x())));
    V->setValue(V->value() - int(std::lround(Delta.y())));
}

void TImageView::ShowPanCursor()
{
    if (FPanning)
        setCursor(Qt::ClosedHandCursor);
    else if (FSpaceHeld)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}
