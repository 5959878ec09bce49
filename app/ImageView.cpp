#include "app/ImageView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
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
