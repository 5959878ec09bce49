#pragma once

#include <QImage>
#include <QRegion>
#include <functional>

// The picture as the view shows it at one reduced zoom, in the screen's format, made where it has
// been shown and kept until the zoom or those pixels change: a frame shown before, or moved
// back into view, is a plain copy.
class TScreenCache {
public:
    // The largest zoomed picture kept: 64 MB. Larger ones are reduced frame by frame.
    static constexpr qint64 MaxPixels = qint64(16) << 20;

    // Forgets everything.
    void Clear();
    // Whether it holds the picture zoomed to Zoom at Size (view pixels); if not, and the size is
    // small enough, starts afresh for them. False: too large to keep.
    bool Prepare(double Zoom, QSize Size);
    // The view pixels R are out of date.
    void Invalidate(const QRect& R);
    // Brings Area up to date, Make writing each missing rectangle into the image, and returns it.
    const QImage& Current(const QRect& Area, const std::function<void(QImage&, const QRect&)>& Make);

private:
    QImage FImage;
    QRegion FValid;
    double FZoom = 0;
};
