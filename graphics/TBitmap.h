#pragma once

#include "graphics/GraphicsTypes.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>

class TCanvas;

// A 24-bit picture (QImage::Format_RGB888) with its canvas.
// The largest picture (width x height) a bitmap holds and the picture files accept: large enough
// for any photo a panel picture comes from (48 MP and far beyond), small enough that a mistyped
// size or a lying file header fails cleanly instead of exhausting memory. 768 MB in 24 bits.
inline constexpr std::int64_t MaxBitmapPixels = std::int64_t(1) << 28;

class TBitmap {
public:
    TBitmap();
    TBitmap(int Width, int Height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    int Height() const;
    void SetWidth(int Value);  // pixels that stay inside are kept
    void SetHeight(int Value);
    void SetSize(int Width, int Height);

    TPixelFormat PixelFormat() const { return pf24bit; }
    void SetPixelFormat(TPixelFormat Value);  // only pf24bit exists in memory

    TCanvas& Canvas();

    // Image and size of Source; this bitmap keeps its own canvas, pen, brush and font.
    void Assign(const TBitmap& Source);
    // Takes the image without copying its pixels when it already is Format_RGB888.
    void AssignImage(QImage Image);

    TColor Pixel(int X, int Y) const;           // 0 outside the bitmap
    void SetPixel(int X, int Y, TColor Color);  // ignored outside the bitmap

    const QImage& Image() const { return FImage; }
    QImage& Image() { return FImage; }

    // Told every rectangle (clipped to the bitmap) that an operation changed.
    std::function<void(const TRect&)> OnChange;
    void Changed(const TRect& R);

private:
    QImage FImage;
    std::unique_ptr<TCanvas> FCanvas;
    // Kept apart from the image, which is null while either is 0 (width first, height later).
    int FWidth = 0;
    int FHeight = 0;
};
