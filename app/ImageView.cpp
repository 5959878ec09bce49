#include "app/ImageView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {

int Pixel(qreal Coordinate)
{
    return int(std::floor(Coordinate));
}

}  // namespace

TImageView::TImageView(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    FImage.OnPictureChange = [this](const TRect& R) { update(R.Left, R.Top, R.Width(), R.Height()); };
    FImage.OnResize = [this] {
        resize(FImage.Width(), FImage.Height());
        update();
    };
}

TImageView::~TImageView()
{
    FImage.OnPictureChange = nullptr;
    FImage.OnResize = nullptr;
}

QSize TImageView::sizeHint() const
{
    return QSize(FImage.Width(), FImage.Height());
}

void TImageView::paintEvent(QPaintEvent* Event)
{
    QPainter Painter(this);
    const QRect Area = Event->rect();
    const QImage& Picture = FImage.Picture().Image();
    const QRect Shown = Area.intersected(Picture.rect());
    if (!Shown.isEmpty()) {
        // Only the shown part, in the screen's 32-bit format: handed the 24-bit picture itself,
        // the painter spends several times longer converting than drawing a changed indicator.
        const QImage Part(Picture.constScanLine(Shown.top()) + qsizetype(Shown.left()) * (Picture.depth() / 8),
                          Shown.width(), Shown.height(), Picture.bytesPerLine(), Picture.format());
        Painter.drawImage(Shown.topLeft(), Part.convertToFormat(QImage::Format_RGB32));
    }
    // Whatever the picture does not cover shows the window's colour.
    const QRegion Rest = QRegion(Area).subtracted(QRegion(Shown));
    for (const QRect& R : Rest)
        Painter.fillRect(R, palette().color(QPalette::Window));
    PaintSelection(Painter);
    if (hasFocus()) {
        // A ring in the highlight colour along the shown part's edges. The style's own focus
        // rectangle would tint the whole picture in some styles.
        const QRect Ring = FocusFrameRect();
        const QColor Color = palette().color(QPalette::Highlight);
        const int W = std::min({FocusRingWidth, Ring.width(), Ring.height()});
        Painter.fillRect(QRect(Ring.left(), Ring.top(), Ring.width(), W), Color);
        Painter.fillRect(QRect(Ring.left(), Ring.bottom() - W + 1, Ring.width(), W), Color);
        Painter.fillRect(QRect(Ring.left(), Ring.top(), W, Ring.height()), Color);
        Painter.fillRect(QRect(Ring.right() - W + 1, Ring.top(), W, Ring.height()), Color);
    }
}

void TImageView::SetSelectionRect(const QRect& R)
{
    const QRect Next = R.isEmpty() ? QRect() : R;
    if (Next == FSelection)
        return;
    if (!FSelection.isEmpty())
        update(SelectionFrameRect());
    FSelection = Next;
    if (!FSelection.isEmpty())
        update(SelectionFrameRect());
}

void TImageView::PaintSelection(QPainter& Painter) const
{
    if (FSelection.isEmpty())
        return;
    // Dashes of black over white: seen on any picture.
    const QRect Frame = SelectionFrameRect();
    Painter.save();
    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(QPen(Qt::white, 0));
    Painter.drawRect(Frame.adjusted(0, 0, -1, -1));
    QPen Dashes(Qt::black, 0, Qt::DashLine);
    Painter.setPen(Dashes);
    Painter.drawRect(Frame.adjusted(0, 0, -1, -1));
    Painter.restore();
}

QRect TImageView::FocusFrameRect() const
{
    const QRect Visible = visibleRegion().boundingRect().intersected(rect());
    return Visible.isEmpty() ? rect() : Visible;
}

void TImageView::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    update();
}

void TImageView::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    update();
}

void TImageView::moveEvent(QMoveEvent* Event)
{
    QWidget::moveEvent(Event);
    // Scrolling moves the frame's old lines along with the picture; the frame is drawn anew.
    if (hasFocus())
        update();
}

void TImageView::mousePressEvent(QMouseEvent* Event)
{
    if (OnMouseDown)
        OnMouseDown(Event->button(), Event->modifiers(), Pixel(Event->position().x()), Pixel(Event->position().y()));
}

void TImageView::mouseMoveEvent(QMouseEvent* Event)
{
    if (OnMouseMove)
        OnMouseMove(Event->modifiers(), Pixel(Event->position().x()), Pixel(Event->position().y()));
}

void TImageView::mouseReleaseEvent(QMouseEvent* Event)
{
    if (OnMouseUp)
        OnMouseUp(Event->button(), Event->modifiers(), Pixel(Event->position().x()), Pixel(Event->position().y()));
}
