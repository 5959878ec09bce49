#include "pictureview/ImageView.h"

#include "pictureview/ScaledPaint.h"
#include "pictureview/ZoomMath.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <new>

TImageView::TImageView(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    FImage.OnPictureChange = [this](const TRect& R) { PictureChanged(R); };
    FImage.OnResize = [this] {
        resize(ScaledSize());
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
    return ScaledSize();
}

QSize TImageView::ScaledSize() const
{
    return QSize(ScaledExtent(FImage.Width(), FZoom), ScaledExtent(FImage.Height(), FZoom));
}

void TImageView::PictureChanged(const TRect& R)
{
    const TBitmap& Picture = FImage.Picture();
    const QRect Reach = ScreenRectOfChange(R);
    // A whole new picture (a load, a new size) waits until a reduced frame needs it.
    if (R == Rect(0, 0, Picture.Width(), Picture.Height())) {
        FPyramid.Clear();
        FPyramidStale = true;
        FScreen.Clear();
    } else {
        if (!FPyramidStale)
            FPyramid.Update(Picture.Image(), R);
        FScreen.Invalidate(Reach);
    }
    update(Reach);
}

QRect TImageView::ScreenRectOfChange(const TRect& R) const
{
    if (FZoom >= 1.0)
        return ScreenRectOf(R, FZoom);
    // The reduced copy's pixels that hold a changed one, and the smoothing's reach beyond them.
    const int Block = 1 << PyramidLevelFor(FZoom, TPicturePyramid::MaxLevels);
    const auto Down = [Block](int V) { return int(std::floor(double(V) / Block)) * Block; };
    const auto Up = [Block](int V) { return int(std::ceil(double(V) / Block)) * Block; };
    return ScreenRectOf(Rect(Down(R.Left), Down(R.Top), Up(R.Right), Up(R.Bottom)), FZoom).adjusted(-2, -2, 2, 2);
}

void TImageView::paintEvent(QPaintEvent* Event)
{
    QPainter Painter(this);
    const QRect Area = Event->rect();
    const QImage& Picture = FImage.Picture().Image();
    const QRect Shown =
        Area.intersected(QRect(0, 0, ScaledExtent(Picture.width(), FZoom), ScaledExtent(Picture.height(), FZoom)));
    if (!Shown.isEmpty())
        PaintPicture(Painter, Shown);
    // Whatever the picture does not cover shows the window's colour.
    const QRegion Rest = QRegion(Area).subtracted(QRegion(Shown));
    for (const QRect& R : Rest)
        Painter.fillRect(R, palette().color(QPalette::Window));
    PaintMarks(Painter, Area);
    PaintFrames(Painter);
}

void TImageView::PaintPicture(QPainter& Painter, const QRect& Shown)
{
    const QImage& Picture = FImage.Picture().Image();
    if (FZoom == 1.0) {
        // Only the shown part, in the screen's 32-bit format: handed the 24-bit picture itself,
        // the painter spends several times longer converting than drawing a changed indicator.
        Painter.drawImage(Shown.topLeft(), ScreenPart(Picture, Shown));
    } else if (FZoom > 1.0) {
        PaintMagnified(Painter, Picture, FZoom, Shown);
    } else {
        PaintReducedPicture(Painter, Shown);
    }
}

void TImageView::PaintReducedPicture(QPainter& Painter, const QRect& Shown)
{
    const QImage& Picture = FImage.Picture().Image();
    int Level = PyramidLevelFor(FZoom, TPicturePyramid::MaxLevels);
    try {
        if (Level > 0)
            Level = std::min(Level, CurrentPyramid().Levels());
    } catch (const std::bad_alloc&) {
        // No memory for the copies: slower, from the picture itself, but shown.
        Level = 0;
    }
    const QImage& Source = Level == 0 ? Picture : FPyramid.Level(Level);
    const double Ratio = FZoom * double(1 << Level);
    if (Ratio > 1.0 - 1e-9 && Ratio < 1.0 + 1e-9) {
        // A copy at this very zoom: shown as the picture is at 100 %.
        const QRect Part = Shown.intersected(Source.rect());
        if (!Part.isEmpty())
            Painter.drawImage(Part.topLeft(), ScreenPart(Source, Part));
        return;
    }
    const auto Make = [&](QImage& Target, const QRect& Area) {
        ReduceInto(Target, Area.topLeft(), Source, Ratio, Area);
    };
    const QSize Whole(ScaledExtent(Picture.width(), FZoom), ScaledExtent(Picture.height(), FZoom));
    if (FScreen.Prepare(FZoom, Whole)) {
        Painter.drawImage(Shown.topLeft(), FScreen.Current(Shown, Make), Shown);
        return;
    }
    QImage Frame(Shown.size(), QImage::Format_RGB32);
    ReduceInto(Frame, QPoint(0, 0), Source, Ratio, Shown);
    Painter.drawImage(Shown.topLeft(), Frame);
}

const TPicturePyramid& TImageView::CurrentPyramid()
{
    if (FPyramidStale) {
        FPyramid.Clear();
        FPyramid.Rebuild(FImage.Picture().Image());
        FPyramidStale = false;
    }
    return FPyramid;
}

void TImageView::PaintFrames(QPainter& Painter)
{
    PaintGuides(Painter);
    PaintSelection(Painter);
    PaintBand(Painter);
    if (FZoom < 1.0 && FOutline.Width() > 0 && FOutline.Height() > 0) {
        // Light under dark dots: seen on any picture.
        const QRect R = ScreenRectOf(FOutline, FZoom).adjusted(0, 0, -1, -1);
        Painter.setPen(QPen(Qt::white, 1));
        Painter.drawRect(R);
        Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        Painter.drawRect(R);
    }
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

void TImageView::SetOutline(const TRect& R)
{
    if (R == FOutline)
        return;
    if (FZoom < 1.0) {
        update(ScreenRectOf(FOutline, FZoom).adjusted(-1, -1, 1, 1));
        update(ScreenRectOf(R, FZoom).adjusted(-1, -1, 1, 1));
    }
    FOutline = R;
}

void TImageView::SetSelectionRect(const QRect& R)
{
    SetSelectionRects({R});
}

void TImageView::SetSelectionRects(const QList<QRect>& Rects)
{
    QList<QRect> Next;
    for (const QRect& R : Rects)
        if (!R.isEmpty())
            Next.append(R);
    if (Next == FSelection)
        return;
    for (const QRect& R : std::as_const(FSelection))
        update(SelectionFrameRect(R));
    FSelection = std::move(Next);
    for (const QRect& R : std::as_const(FSelection))
        update(SelectionFrameRect(R));
}

void TImageView::SetBandRect(const QRect& R)
{
    const QRect Next = R.isEmpty() ? QRect() : R;
    if (Next == FBand)
        return;
    if (!FBand.isEmpty())
        update(SelectionFrameRect(FBand));
    FBand = Next;
    if (!FBand.isEmpty())
        update(SelectionFrameRect(FBand));
}

QRect TImageView::SelectionFrameRect(const QRect& R) const
{
    const TRect Picture{R.left(), R.top(), R.right() + 1, R.bottom() + 1};
    return ScreenRectOf(Picture, FZoom).adjusted(-1, -1, 1, 1);
}

void TImageView::PaintSelection(QPainter& Painter) const
{
    // Dashes of black over white: seen on any picture.
    Painter.save();
    Painter.setBrush(Qt::NoBrush);
    for (const QRect& R : FSelection) {
        const QRect Frame = SelectionFrameRect(R).adjusted(0, 0, -1, -1);
        Painter.setPen(QPen(Qt::white, 0));
        Painter.drawRect(Frame);
        Painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
        Painter.drawRect(Frame);
    }
    Painter.restore();
}

void TImageView::PaintBand(QPainter& Painter) const
{
    if (FBand.isEmpty())
        return;
    // The highlight colour, see-through inside: the picture under it stays readable.
    const QRect Frame = SelectionFrameRect(FBand).adjusted(0, 0, -1, -1);
    QColor Fill = palette().color(QPalette::Highlight);
    Fill.setAlpha(48);
    Painter.save();
    Painter.setPen(QPen(palette().color(QPalette::Highlight), 0));
    Painter.setBrush(Fill);
    Painter.drawRect(Frame);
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
    // A Space let go elsewhere is never seen here.
    if (FSpaceHeld && !FPanning)
        unsetCursor();
    FSpaceHeld = false;
    update();
}

void TImageView::moveEvent(QMoveEvent* Event)
{
    QWidget::moveEvent(Event);
    // Scrolling moves the frame's old lines along with the picture; the frame is drawn anew.
    if (hasFocus())
        update();
}
