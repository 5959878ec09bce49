#pragma once

#include "graphics/TCanvas.h"
#include "graphics/TImage.h"
#include "scopes/CustomScope01.h"
#include "scopes/ScopeUTL.h"

#include <QImage>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <concepts>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace scopetest {

// The smallest concrete indicator: it fills its whole work bitmap with one colour and, when
// Value is positive, paints a marker of Value pixels width in another colour, so a drawing of a
// larger value that survived a later one would show. It records what the base asked of it.
class TProbeScope : public TCustomScope {
public:
    static constexpr TColor Fill = RGBColor(255, 0, 255);
    static constexpr TColor Marker = RGBColor(0, 255, 255);

    TProbeScope(TImage* Image, int Left, int Top, int Width, int Height) : TCustomScope(Image, Left, Top, Width, Height)
    {}

    int Paints = 0;
    int Layouts = 0;
    int Scales = 0;
    // Whether each hook found the indicator hidden and the picture free of it.
    bool HookSawShown = false;
    const QImage* Clean = nullptr;  // the picture without the indicator, when a test knows it
    bool HookSawDirtyPicture = false;

protected:
    void UpdateScale() override
    {
        ++Scales;
        CheckHidden();
    }
    void UpdateLayout() override
    {
        ++Layouts;
        CheckHidden();
    }
    void Paint(TBitmap& Bitmap) override
    {
        ++Paints;
        const int Mark = Value() > 0 ? int(std::min<long double>(Value(), 10000)) : 0;
        for (int Y = 0; Y < Bitmap.Height(); ++Y)
            for (int X = 0; X < Bitmap.Width(); ++X)
                Bitmap.SetPixel(X, Y, X < Mark ? Marker : Fill);
    }

private:
    void CheckHidden()
    {
        if (Visible())
            HookSawShown = true;
        if (Clean && Image() && Image()->Picture().Image() != *Clean)
            HookSawDirtyPicture = true;
    }
};

// A picture control whose picture holds random pixels from a given seed.
inline void FillRandom(TImage& Img, std::uint32_t Seed)
{
    std::mt19937 Gen(Seed);
    QImage& Im = Img.Picture().Image();
    for (int Y = 0; Y < Im.height(); ++Y) {
        uchar* Line = Im.scanLine(Y);
        for (int X = 0; X < Im.width() * 3; ++X)
            Line[X] = uchar(Gen());
    }
}

inline void FillSolid(TImage& Img, TColor Color)
{
    for (int Y = 0; Y < Img.Picture().Height(); ++Y)
        for (int X = 0; X < Img.Picture().Width(); ++X)
            Img.Picture().SetPixel(X, Y, Color);
}

// Whether some pixel within Radius of (X, Y) (a square window) has the colour: thick pens and
// small dots are rasterised as the surface likes, one pixel either way.
inline bool ColourNear(const TBitmap& B, int X, int Y, TColor Color, int Radius = 1)
{
    for (int DY = -Radius; DY <= Radius; ++DY)
        for (int DX = -Radius; DX <= Radius; ++DX) {
            const int PX = X + DX, PY = Y + DY;
            if (PX >= 0 && PY >= 0 && PX < B.Width() && PY < B.Height() && B.Pixel(PX, PY) == Color)
                return true;
        }
    return false;
}

// Pixels of Now that differ from Original outside Area (an indicator's own rectangle).
inline long CountChangedOutside(const QImage& Now, const QImage& Original, const TRect& Area)
{
    if (Now.size() != Original.size())
        return long(Now.width()) * Now.height();
    long Count = 0;
    for (int Y = 0; Y < Now.height(); ++Y)
        for (int X = 0; X < Now.width(); ++X)
            if (!(X >= Area.Left && X < Area.Right && Y >= Area.Top && Y < Area.Bottom)
                && Now.pixel(X, Y) != Original.pixel(X, Y))
                ++Count;
    return Count;
}

// A short description of where two pictures differ, for failure messages.
inline std::string DescribeDifference(const QImage& A, const QImage& B)
{
    if (A.size() != B.size())
        return "sizes differ";
    long Count = 0;
    std::string First;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            if (A.pixel(X, Y) != B.pixel(X, Y)) {
                if (Count++ == 0)
                    First = "(" + std::to_string(X) + "," + std::to_string(Y) + ")";
            }
    return std::to_string(Count) + " pixels differ, first at " + First;
}

// Pins QLocale's default for one test and puts the old one back.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& L) { QLocale::setDefault(L); }
    ~LocaleGuard() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

}  // namespace scopetest

// Table rows that carry a name print as that name in failure messages.
template <class Row>
requires requires(const Row& R)
{
    {
        R.Name
        } -> std::convertible_to<const char*>;
}
void PrintTo(const Row& R, std::ostream* Os)
{
    *Os << R.Name;
}
