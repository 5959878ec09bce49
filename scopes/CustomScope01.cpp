/*
 * Implements the base indicator drawn straight onto a TImage. Each scope saves the image area
 * under its bounds, one pixel larger each way. Redraw starts the work bitmap from that saved copy,
 * lets Paint draw on it and copies it back, and hiding copies the saved area back over the image.
 * Setters that change the look, size or place go through ChangeProtocol, which hides, stores and
 * shows again, so the old area is restored and the new one saved before drawing. On the value
 * side, NaN is refused, an optional moving average is applied, and ValueColor colours by zone and
 * fires warning or alarm handlers.
 */
#include "scopes/CustomScope01.h"

#include "graphics/TCanvas.h"
#include "scopes/ScopeUTL.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// |V| without the overflow of |INT_MIN|.
int AbsInt(int V)
{
    // INT_MIN has no positive counterpart, so INT_MAX, one less, stands in.
    if (V == std::numeric_limits<int>::min())
        return std::numeric_limits<int>::max();
    return V < 0 ? -V : V;
}

int ClampToInt(std::int64_t V)
{
    if (V > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (V < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(V);
}

TRect MakeBounds(int Left, int Top, int Width, int Height)
{
    // The sums are done in 64 bits and clamped: Left 2,000,000,000 with Width 500,000,000 gives
    // Right INT_MAX instead of wrapping.
    return Rect(Left, Top, ClampToInt(std::int64_t(Left) + Width), ClampToInt(std::int64_t(Top) + Height));
}

}  // namespace

// Any palette or zone outside these switches falls through to black; the warning yellow is the
// same in the standard and medium palettes.
TColor ZoneColor(TZonePalette Palette, TValueZone Zone)
{
    switch (Palette) {
    case zpStandard:
        switch (Zone) {
        case vzPositive: return RGBColor(0, 128, 0);
        case vzNegative: return RGBColor(0, 0, 255);
        case vzWarning: return RGBColor(255, 255, 0);
        case vzAlarm: return RGBColor(255, 0, 0);
        }
        break;
    case zpPale:
        switch (Zone) {
        case vzPositive: return RGBColor(180, 255, 200);
        case vzNegative: return RGBColor(180, 200, 255);
        case vzWarning: return RGBColor(255, 255, 180);
        case vzAlarm: return RGBColor(255, 180, 180);
        }
        break;
    case zpMedium:
        switch (Zone) {
        case vzPositive: return RGBColor(100, 255, 100);
        case vzNegative: return RGBColor(100, 100, 255);
        case vzWarning: return RGBColor(255, 255, 0);
        case vzAlarm: return RGBColor(255, 100, 100);
        }
        break;
    }
    return clBlack;
}

TCustomScope::TCustomScope(TImage* Image, int Left, int Top, int Width, int Height) : FImage(Image)
{
    // The picture takes the control's size and 24 bits, the same format as the background and work
    // bitmaps made below.
    if (FImage) {
        TBitmap& Picture = FImage->Picture();
        if (Picture.Width() != FImage->Width())
            Picture.SetWidth(FImage->Width());
        if (Picture.Height() != FImage->Height())
            Picture.SetHeight(FImage->Height());
        if (Picture.PixelFormat() != pf24bit)
            Picture.SetPixelFormat(pf24bit);
    }

    // Every scope starts hidden: the background is saved but nothing is drawn until
    // SetVisible(true).
    FVisible = false;
    FTransparent = false;
    FCompact = false;

    FLeft = Left;
    FTop = Top;
    // A negative size is taken by its magnitude, while zero is kept here even though SetSize
    // refuses it.
    FWidth = AbsInt(Width);
    FHeight = AbsInt(Height);
    FBoundsRect = MakeBounds(FLeft, FTop, FWidth, FHeight);

    FBackground = std::make_unique<TBitmap>();
    FBackground->SetPixelFormat(pf24bit);
    FWorkBitmap = std::make_unique<TBitmap>();
    FWorkBitmap->SetPixelFormat(pf24bit);
    FWorkBitmap->Canvas().Font().SetName(QStringLiteral("Tahoma"));
    FWorkBitmap->Canvas().Font().SetSize(8);

    SaveBackground();

    FControlMode = vcOff;
    FRange.EndPos = 0;
    FRange.BegPos = 0;
    FRange.BegNeg = 0;
    FRange.EndNeg = 0;
    FOnWarning = nullptr;
    FOnAlarm = nullptr;
    // A length of zero leaves the filter window empty, so values pass through unaveraged.
    SetFilterLength(0);
}

TCustomScope::~TCustomScope()
{
    // RestoreBackground acts only while visible, so a visible scope erases itself from the image
    // as it is destroyed.
    SetFilterLength(0);
    if (FBackground) {
        RestoreBackground();
        FBackground.reset();
    }
    FWorkBitmap.reset();
}

template <class Store> void TCustomScope::ChangeProtocol(Store&& StoreValues)
{
    const bool WasVisible = FVisible;
    // Hiding first restores the area under the old bounds and look. Showing again afterwards saves
    // the area under the new ones and redraws; a hidden scope only stores.
    if (WasVisible)
        SetVisible(false);
    StoreValues();
    SetVisible(WasVisible);
}

// ---- Look, place and size -------------------------------------------------------------------

void TCustomScope::SetVisible(bool Value)
{
    // Without this test a second SetVisible(true) would save the scope's own drawing as its
    // background.
    if (Value == FVisible)
        return;
    if (Value) {
        // The area is saved before the scope is marked visible and drawn, so the saved copy holds
        // the image without it.
        SaveBackground();
        FVisible = true;
        Redraw();
    } else {
        // The restore comes before the flag clears, since RestoreBackground does nothing for a
        // hidden scope.
        RestoreBackground();
        FVisible = false;
    }
}

void TCustomScope::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    ChangeProtocol([&] { FTransparent = Value; });
}

void TCustomScope::SetCompact(bool Value)
{
    if (Value == FCompact)
        return;
    ChangeProtocol([&] {
        FCompact = Value;
        UpdateLayout();
    });
}

void TCustomScope::SetStyle(std::uint8_t Value)
{
    if (Value == FStyle)
        return;
    ChangeProtocol([&] {
        FStyle = Value;
        UpdateLayout();
    });
}

void TCustomScope::SetName(const QString& Value)
{
    if (Value == FName)
        return;
    ChangeProtocol([&] {
        FName = Value;
        UpdateLayout();
    });
}

void TCustomScope::SetUnits(const QString& Value)
{
    // Units keep at most eight characters, so "kilopascal" becomes "kilopasc". The size is
    // unchanged, so no hide and show is needed.
    FUnits = Value.size() > 8 ? Value.left(8) : Value;
    Redraw();
}

void TCustomScope::SetSize(int Width, int Height)
{
    const int W = AbsInt(Width);
    const int H = AbsInt(Height);
    // A zero size is refused, and -20 counts as 20.
    if (W < 1 || H < 1 || (W == FWidth && H == FHeight))
        return;
    ChangeProtocol([&] {
        FWidth = W;
        FHeight = H;
        FBoundsRect = MakeBounds(FLeft, FTop, FWidth, FHeight);
    });
}

void TCustomScope::SetPosition(int Left, int Top)
{
    const int ImageWidth = FImage ? FImage->Width() : 0;
    const int ImageHeight = FImage ? FImage->Height() : 0;
    // Both edges of the image are allowed, so Left may equal its width. Without an image, only 0,0
    // passes.
    if (Left < 0 || Left > ImageWidth || Top < 0 || Top > ImageHeight)
        return;
    // No test for an unchanged place: the same position saves the background anew.
    ChangeProtocol([&] {
        FLeft = Left;
        FTop = Top;
        FBoundsRect = MakeBounds(FLeft, FTop, FWidth, FHeight);
    });
}

void TCustomScope::Redraw()
{
    if (!FVisible || !FImage)
        return;
    // Each redraw starts from the saved background, so nothing of the previous value's drawing is
    // left.
    FWorkBitmap->Assign(*FBackground);
    Paint(*FWorkBitmap);
    FImage->Canvas().CopyRect(FBoundsRect, FWorkBitmap->Canvas(),
                              Rect(0, 0, FWorkBitmap->Width(), FWorkBitmap->Height()));
}

void TCustomScope::SaveBackground()
{
    if (!FImage || !FBackground)
        return;
    // One pixel more each way than the area covered.
    FBackground->SetHeight(ClampToInt(std::int64_t(FBoundsRect.Bottom) - FBoundsRect.Top + 1));
    FBackground->SetWidth(ClampToInt(std::int64_t(FBoundsRect.Right) - FBoundsRect.Left + 1));
    FBackground->Canvas().CopyRect(Rect(0, 0, FBackground->Width(), FBackground->Height()), FImage->Canvas(),
                                   FBoundsRect);
    // The work bitmap keeps the background's size so Assign and the copy back match it.
    FWorkBitmap->SetHeight(FBackground->Height());
    FWorkBitmap->SetWidth(FBackground->Width());
}

void TCustomScope::SaveBackgroundPart(const TRect& Part)
{
    if (!FImage || !FBackground)
        return;
    // Refreshes only the overlap of Part with the saved area, in image coordinates. With bounds at
    // 10,20 and a 31×41 background, Part 0,0,15,25 gives 10,20,15,25, copied into the bitmap at
    // 0,0,5,5.
    const std::int64_t L = std::max<std::int64_t>(Part.Left, FBoundsRect.Left);
    const std::int64_t T = std::max<std::int64_t>(Part.Top, FBoundsRect.Top);
    const std::int64_t R = std::min<std::int64_t>(Part.Right, std::int64_t(FBoundsRect.Left) + FBackground->Width());
    const std::int64_t B = std::min<std::int64_t>(Part.Bottom, std::int64_t(FBoundsRect.Top) + FBackground->Height());
    // No overlap leaves the saved background untouched.
    if (L >= R || T >= B)
        return;
    const TRect Into =
        Rect(int(L - FBoundsRect.Left), int(T - FBoundsRect.Top), int(R - FBoundsRect.Left), int(B - FBoundsRect.Top));
    FBackground->Canvas().CopyRect(Into, FImage->Canvas(), Rect(int(L), int(T), int(R), int(B)));
}

void TCustomScope::RestoreBackground()
{
    if (!FVisible || !FImage || !FBackground)
        return;
    FImage->Canvas().CopyRect(FBoundsRect, FBackground->Canvas(),
                              Rect(0, 0, FBackground->Width(), FBackground->Height()));
}

// ---- Value side -----------------------------------------------------------------------------
// A NaN argument is refused everywhere: it compares unequal to everything and would
// otherwise redraw and reclassify without end.

void TCustomScope::SetMaxValue(long double X)
{
    if (std::isnan(X) || X == FRange.Max)
        return;
    // Max cannot go below zero, and a value equal to Min is refused. With Min 0, X -5 becomes 0
    // and changes nothing.
    const long double V = X < 0 ? 0 : X;
    if (V == FRange.Min)
        return;
    ChangeProtocol([&] {
        FRange.Max = V;
        UpdateScale();
    });
}

void TCustomScope::SetMinValue(long double X)
{
    if (std::isnan(X) || X == FRange.Min)
        return;
    // Min cannot go above zero, mirroring Max.
    const long double V = X > 0 ? 0 : X;
    if (V == FRange.Max)
        return;
    ChangeProtocol([&] {
        FRange.Min = V;
        UpdateScale();
    });
}

void TCustomScope::SetEndPosBound(long double X)
{
    if (std::isnan(X) || X == FRange.EndPos)
        return;
    ChangeProtocol([&] {
        // EndPos must lie in (0, Max]. Anything else clears both positive bounds; with Max 100, X
        // 120 resets EndPos and BegPos to 0.
        if (X > 0 && X <= FRange.Max) {
            FRange.EndPos = X;
        } else {
            FRange.EndPos = 0;
            FRange.BegPos = 0;
        }
        UpdateScale();
    });
}

void TCustomScope::SetBegPosBound(long double X)
{
    if (std::isnan(X) || X == FRange.BegPos)
        return;
    ChangeProtocol([&] {
        // BegPos is checked against the current EndPos, so EndPos must be set first; otherwise
        // BegPos becomes 0.
        FRange.BegPos = (FRange.EndPos > 0 && X < FRange.EndPos) ? X : 0;
        UpdateScale();
    });
}

void TCustomScope::SetBegNegBound(long double X)
{
    if (std::isnan(X) || X == FRange.BegNeg)
        return;
    ChangeProtocol([&] {
        // BegNeg must lie in (EndNeg, 0], so EndNeg must be set first.
        FRange.BegNeg = (FRange.EndNeg < X && X <= 0) ? X : 0;
        UpdateScale();
    });
}

void TCustomScope::SetEndNegBound(long double X)
{
    if (std::isnan(X) || X == FRange.EndNeg)
        return;
    ChangeProtocol([&] {
        // EndNeg must lie in [Min, 0); anything else clears both negative bounds.
        if (FRange.Min <= X && X < 0) {
            FRange.EndNeg = X;
        } else {
            FRange.EndNeg = 0;
            FRange.BegNeg = 0;
        }
        UpdateScale();
    });
}

void TCustomScope::RestoreZoneBounds(const TScopeRange& Range)
{
    // The whole range is taken as given, with none of the single setters' checks, so the order of
    // its bounds does not matter.
    ChangeProtocol([&] {
        FRange = Range;
        UpdateScale();
    });
}

void TCustomScope::SetControlMode(TValueControl Mode)
{
    if (Mode == FControlMode)
        return;
    ChangeProtocol([&] { FControlMode = Mode; });
}

TColor TCustomScope::ValueColor(TZonePalette Palette, long double X)
{
    const std::optional<TValueZone> Zone = DecideZone(FControlMode, ZoneBounds(), X);
    // Off the scale: pure red in every palette, and no event.
    if (!Zone)
        return RGBColor(255, 0, 0);
    // Chosen before the event fires, so a handler cannot change it.
    const TColor C = ZoneColor(Palette, *Zone);
    // The handlers fire on every call that lands in a warning or alarm zone, not only when the
    // zone changes.
    if (*Zone == vzWarning)
        DoWarning(X);
    else if (*Zone == vzAlarm)
        DoAlarm(X);
    return C;
}

void TCustomScope::DoWarning(long double X)
{
    if (!FOnWarning)
        return;
    // A faulty handler must not stop the drawing.
    try {
        // The handler receives this scope and the value that caused the event.
        FOnWarning(this, X);
    } catch (...) {}
}

void TCustomScope::DoAlarm(long double X)
{
    if (!FOnAlarm)
        return;
    try {
        FOnAlarm(this, X);
    } catch (...) {}
}

void TCustomScope::SetFilterLength(int Length)
{
    if (Length < 0)
        return;
    // Every slot is reset to zero, and a negative length leaves the window as it was.
    FFilterBuffer.assign(std::size_t(Length), 0.0L);
}

long double TCustomScope::FilterAverage(long double X)
{
    const int N = int(FFilterBuffer.size());
    if (N == 0)
        return X;  // no samples to average over
    // A full window shifts out its oldest sample. With N 3 and three samples stored, the count
    // drops to 2 and the new value goes into slot 2.
    if (FFilterCount > N - 1)
        ShiftFilter();
    FFilterBuffer[std::size_t(FFilterCount)] = X;
    ++FFilterCount;
    long double Sum = 0;
    for (const long double S : FFilterBuffer)
        Sum += S;
    // The divisor is always the window length, so zeros from an unfilled window count: with length
    // 4, a first value of 8 gives 2.
    return Sum / N;
}

void TCustomScope::ShiftFilter()
{
    const int N = int(FFilterBuffer.size());
    for (int I = 0; I + 1 < N; ++I)
        FFilterBuffer[std::size_t(I)] = FFilterBuffer[std::size_t(I) + 1];
    // The last slot keeps a duplicate of its old value until the caller overwrites it.
    FFilterCount = N > 0 ? N - 1 : 0;
}

std::optional<long double> TCustomScope::FilterValue(long double X)
{
    if (std::isnan(X))
        return std::nullopt;
    // Below two samples the value passes through unaveraged.
    const long double V = GetFilterLength() >= 2 ? FilterAverage(X) : X;
    // Opposite infinities in the window average to NaN; keep the value shown.
    if (std::isnan(V))
        return std::nullopt;
    return V;
}

void TCustomScope::SetValue(long double X)
{
    const std::optional<long double> V = FilterValue(X);
    // An unchanged result, after filtering, causes no redraw.
    if (!V || *V == FValue)
        return;
    FValue = *V;
    Redraw();
}

void TCustomScope::ShowValue(long double X)
{
    // Shows X exactly, bypassing the filter and leaving its window as it was.
    if (std::isnan(X) || X == FValue)
        return;
    FValue = X;
    Redraw();
}
