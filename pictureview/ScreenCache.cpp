/*
 * Keeps one zoomed image of the picture and a region of the pixels already made in it. Prepare
 * starts it afresh when the zoom or size changes, Invalidate cuts stale pixels out of the region,
 * and Current has Make fill only the parts the region lacks.
 */
#include "pictureview/ScreenCache.h"

void TScreenCache::Clear()
{
    FImage = QImage();
    FValid = QRegion();
    FZoom = 0;
}

bool TScreenCache::Prepare(double Zoom, QSize Size)
{
    // Zoom is compared exactly, so only the very same value reuses the image.
    if (FZoom == Zoom && FImage.size() == Size && !FImage.isNull())
        return true;
    Clear();
    if (Size.isEmpty() || qint64(Size.width()) * Size.height() > MaxPixels)
        return false;
    FImage = QImage(Size, QImage::Format_RGB32);
    if (FImage.isNull())
        return false;  // no memory: frame by frame then
    FZoom = Zoom;
    return true;
}

void TScreenCache::Invalidate(const QRect& R)
{
    if (!FValid.isEmpty())
        FValid -= R;
}

const QImage& TScreenCache::Current(const QRect& Area, const std::function<void(QImage&, const QRect&)>& Make)
{
    const QRect Inside = Area.intersected(FImage.rect());
    const QRegion Missing = QRegion(Inside) - FValid;
    for (const QRect& R : Missing)
        Make(FImage, R);
    FValid += Missing;
    return FImage;
}
