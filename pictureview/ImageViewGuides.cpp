// Guide lines over the picture, on the screen only: where a dragged indicator lines up with
// others.
#include "pictureview/ImageView.h"

#include "pictureview/ZoomMath.h"

#include <QPainter>

QRect TImageView::GuideColumnRect(int X) const
{
    const QRect Pixel = ScreenRectOf(Rect(X, 0, X + 1, 1), FZoom);
    return QRect(Pixel.left(), 0, 1, ScaledSize().height());
}

QRect TImageView::GuideRowRect(int Y) const
{
    const QRect Pixel = ScreenRectOf(Rect(0, Y, 1, Y + 1), FZoom);
    return QRect(0, Pixel.top(), ScaledSize().width(), 1);
}

void TImageView::UpdateGuides()
{
    for (const int X : FGuideColumns)
        update(GuideColumnRect(X));
    for (const int Y : FGuideRows)
        update(GuideRowRect(Y));
}

void TImageView::SetGuides(const std::vector<int>& Columns, const std::vector<int>& Rows)
{
    if (Columns == FGuideColumns && Rows == FGuideRows)
        return;
    UpdateGuides();
    FGuideColumns = Columns;
    FGuideRows = Rows;
    UpdateGuides();
}

void TImageView::PaintGuides(QPainter& Painter) const
{
    // Magenta: rare in pictures of instrument panels, seen on light and dark ones alike.
    const QColor Guide(255, 0, 255);
    for (const int X : FGuideColumns)
        Painter.fillRect(GuideColumnRect(X), Guide);
    for (const int Y : FGuideRows)
        Painter.fillRect(GuideRowRect(Y), Guide);
}
