/*
 * Keeps a picture's pixels in a 24-bit QImage, with its width and height held in separate fields,
 * and sends every size change, assignment and pixel write through Changed. Changed clips the
 * reported rectangle to the current size before calling OnChange. NewImage allocates the storage:
 * it refuses sizes above MaxBitmapPixels with std::bad_alloc and returns a null image when either
 * side is 0, so a bitmap can be 0 wide yet still hold a height. Pixels are three bytes each, read
 * and written directly through scan lines.
 */
#include "graphics/TBitmap.h"
#include "graphics/TCanvas.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

QImage NewImage(int Width, int Height)
{
    if (Width <= 0 || Height <= 0)
        return QImage();
    // The product is taken in long long so that 65536 x 65536 gives 2^32 rather than overflowing
    // int; that is above 2^28, so it throws.
    if (static_cast<long long>(Width) * Height > MaxBitmapPixels)
        throw std::bad_alloc();
    QImage Image(Width, Height, QImage::Format_RGB888);
    // QImage comes back null when its memory cannot be allocated; this turns that into the same
    // bad_alloc as the size limit.
    if (Image.isNull())
        throw std::bad_alloc();
    return Image;
}

}  // namespace

TBitmap::TBitmap() : FCanvas(std::make_unique<TCanvas>(*this)) {}

TBitmap::TBitmap(int Width, int Height) : TBitmap()
{
    SetSize(Width, Height);
}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const
{
    return FWidth;
}

int TBitmap::Height() const
{
    return FHeight;
}

void TBitmap::SetWidth(int Value)
{
    SetSize(Value, Height());
}

void TBitmap::SetHeight(int Value)
{
    SetSize(Width(), Value);
}

void TBitmap::SetSize(int NewWidth, int NewHeight)
{
    // Negative sizes become 0, and an unchanged size returns before any allocation, so no OnChange
    // is sent.
    NewWidth = NewWidth < 0 ? 0 : NewWidth;
    NewHeight = NewHeight < 0 ? 0 : NewHeight;
    if (NewWidth == Width() && NewHeight == Height())
        return;
    QImage Image = NewImage(NewWidth, NewHeight);
    if (!Image.isNull()) {
        // New pixels are white, like a fresh sheet.
        Image.fill(Qt::white);
        // Only the overlap is kept: 100x50 resized to 80x60 keeps 80x50, and rows 50 to 59 stay
        // white. A null old image means nothing is copied.
        const int KeepW = FImage.isNull() ? 0 : std::min(NewWidth, Width());
        const int KeepH = FImage.isNull() ? 0 : std::min(NewHeight, Height());
        for (int Y = 0; Y < KeepH; ++Y)
            std::memcpy(Image.scanLine(Y), FImage.constScanLine(Y), static_cast<size_t>(KeepW) * 3);
    }
    FImage = std::move(Image);
    FWidth = NewWidth;
    FHeight = NewHeight;
    // When either side is 0 the rectangle is empty, so Changed reports nothing.
    Changed(Rect(0, 0, Width(), Height()));
}

void TBitmap::SetPixelFormat(TPixelFormat)
{
    // Memory is always 24 bits per pixel; the other formats only exist in files.
}

TCanvas& TBitmap::Canvas()
{
    return *FCanvas;
}

void TBitmap::Assign(const TBitmap& Source)
{
    // Self-assignment returns at once, without copying or reporting a change.
    if (&Source == this)
        return;
    // A deep copy: a shared image would copy all of its pixels again on the first write.
    FImage = Source.FImage.isNull() ? QImage() : Source.FImage.copy();
    FWidth = Source.FWidth;
    FHeight = Source.FHeight;
    Changed(Rect(0, 0, Width(), Height()));
}

void TBitmap::AssignImage(QImage Image)
{
    if (!Image.isNull() && Image.format() != QImage::Format_RGB888)
        Image = Image.convertToFormat(QImage::Format_RGB888);
    FImage = std::move(Image);
    // Detach now, while a full copy is expected, rather than on the first small drawing.
    if (!FImage.isNull())
        FImage.bits();
    FWidth = FImage.width();
    FHeight = FImage.height();
    Changed(Rect(0, 0, Width(), Height()));
}

TColor TBitmap::Pixel(int X, int Y) const
{
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
        return 0;
    const uchar* P = FImage.constScanLine(Y) + static_cast<size_t>(X) * 3;
    // The first stored byte, which is red in Format_RGB888, becomes TColor's low byte; SetPixel
    // writes them back in the same order.
    return TColor(P[0]) | (TColor(P[1]) << 8) | (TColor(P[2]) << 16);
}

void TBitmap::SetPixel(int X, int Y, TColor Color)
{
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
        return;
    uchar* P = FImage.scanLine(Y) + static_cast<size_t>(X) * 3;
    P[0] = uchar(Color);
    P[1] = uchar(Color >> 8);
    P[2] = uchar(Color >> 16);
    Changed(Rect(X, Y, X + 1, Y + 1));
}

void TBitmap::Changed(const TRect& R)
{
    // Clips to the bitmap: Rect(-5, 2, 3, 9) on a 4x4 bitmap becomes (0, 2, 3, 4). Anything that
    // clips to nothing calls no one.
    const int L = std::max(R.Left, 0), T = std::max(R.Top, 0);
    const int Rt = std::min(R.Right, Width()), B = std::min(R.Bottom, Height());
    if (L >= Rt || T >= B)
        return;
    if (OnChange)
        OnChange(Rect(L, T, Rt, B));
}
