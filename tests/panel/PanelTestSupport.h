#pragma once

#include "graphics/TCanvas.h"
#include "graphics/TImage.h"
#include "panel/Panel.h"
#include "panel/QualityLook.h"
#include "scopes/LineScope03.h"
#include "scopes/RingScope03.h"
#include "scopes/SwitchScope03.h"

#include <QImage>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace paneltest {

// A real indicator whose drawing a test may run on a bitmap of its own.
template <class Scope> class TOpenScope : public Scope {
public:
    using Scope::Paint;
    using Scope::Scope;
};

enum TKind { kLine, kRing, kSwitch };

// Makes indicators on a panel's picture and keeps a way to draw each of them from scratch.
class TScopeMaker {
public:
    std::unique_ptr<TCustomScope> Make(TKind Kind, TImage& Image, int Left, int Top)
    {
        switch (Kind) {
        case kLine: return Keep(std::make_unique<TOpenScope<TLineScope>>(&Image, Left, Top));
        case kRing: return Keep(std::make_unique<TOpenScope<TRingScope>>(&Image, Left, Top));
        default: return Keep(std::make_unique<TOpenScope<TSwitchScope>>(&Image, Left, Top));
        }
    }

    // The panel's picture as it must be: the base with every shown indicator drawn over it in
    // order, each on what the ones before it left, as an indicator draws itself.
    QImage Compose(const TPanel& Panel)
    {
        TBitmap Picture;
        Picture.Assign(Panel.Base());
        for (int I = 0; I < Panel.Count(); ++I) {
            if (!Panel.Shown(I))
                continue;
            const TCustomScope& Scope = Panel.At(I);
            const TRect Bounds = Scope.BoundsRect();
            // The indicator's own work bitmap: a ring draws its scale there, whatever bitmap it is given.
            TBitmap& Work = Scope.WorkBitmap();
            Work.SetSize(Bounds.Width() + 1, Bounds.Height() + 1);
            const TRect All = Rect(0, 0, Work.Width(), Work.Height());
            Work.Canvas().CopyRect(All, Picture.Canvas(), Bounds);
            const TRect Area = Clipped(Bounds, Picture.Width(), Picture.Height());
            const QImage Under = Picture.Image().copy(Area.Left, Area.Top, Area.Width(), Area.Height());
            FPaint.at (&Scope)(Work);
            Picture.Canvas().CopyRect(Bounds, Work.Canvas(), All);
            if (Area.Width() > 0 && Area.Height() > 0)
                PaintQualityLook(Picture, Area, Under, Scope.Transparent(), Panel.QualityAt(I));
        }
        return Picture.Image().copy();
    }

private:
    static TRect Clipped(const TRect& R, int Width, int Height)
    {
        return Rect(std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, Width), std::min(R.Bottom, Height));
    }

    template <class T> std::unique_ptr<TCustomScope> Keep(std::unique_ptr<T> Scope)
    {
        T* Raw = Scope.get();
        FPaint[Raw] = [Raw](TBitmap& B) { Raw->Paint(B); };
        return Scope;
    }

    std::map<const TCustomScope*, std::function<void(TBitmap&)>> FPaint;
};

// A picture of random pixels: any pixel written back wrong shows.
inline void FillNoise(TImage& Image, int Width, int Height, unsigned Seed)
{
    Image.SetWidth(Width);
    Image.SetHeight(Height);
    QImage Picture(Width, Height, QImage::Format_RGB888);
    std::mt19937 Gen(Seed);
    for (int Y = 0; Y < Height; ++Y) {
        uchar* Line = Picture.scanLine(Y);
        for (int X = 0; X < Width * 3; ++X)
            Line[X] = uchar(Gen());
    }
    Image.Picture().AssignImage(Picture);
}

}  // namespace paneltest
