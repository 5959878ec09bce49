/*
 * Draws a horizontal line indicator into the bitmap handed to Paint: a lamp and the value text
 * always, and, unless compact, a bar, a row of scale marks and the name. UpdateLayout measures
 * text on the work bitmap's canvas, places each part, resizes the indicator and recomputes the
 * zero mark. UpdateScale only recomputes the zero mark after a range change. Paint and PaintTicks
 * share the zero mark and the pixels-per-unit factor, so CalcPixelsPerUnit must run again after
 * any change to the bar or the range.
 */
#include "scopes/LineScope03.h"

#include "graphics/TCanvas.h"
#include "scopes/Bevel.h"
#include "scopes/ScopeUTL.h"

#include <cmath>

namespace {

constexpr TColor FaceColor = RGBColor(200, 220, 240);

}  // namespace

TLineScope::TLineScope(TImage* Image, int Left, int Top) : TCustomScope(Image, Left, Top, 200, 40)
{
    // The first letter is a Latin K; the rest is Cyrillic.
    SetName(QStringLiteral("K") + QStringLiteral("онтрольная точка"));
    FBarWidth = 192;
    FBarHeight = 8;
    SetCompact(false);
    SetTransparent(false);
    SetUnits(QStringLiteral(" ед. "));
    SetMinValue(-100);
    SetMaxValue(100);
    // With -100 and 100 this is 0, the middle of the range.
    SetValue((MaxValue() - MinValue()) / 2 + MinValue());
    // Again now that the units are known: the value text's room includes them.
    UpdateLayout();
    // Made visible last: until here the indicator is hidden, since FVisible starts false.
    SetVisible(true);
}

TLineScope::~TLineScope()
{
    // Hidden here rather than in the base destructor, because by then virtual calls reach only
    // TCustomScope and no longer this class's hooks.
    SetVisible(false);
}

void TLineScope::UpdateZero()
{
    CalcPixelsPerUnit();
    // Where 0 falls on the bar when Min is at or below 0. For -100…100 on a 192-pixel bar starting
    // at 4, this is 4 + Round(100 × 0.96) = 100.
    FZeroX = FBarRect.Left + ValueToPixels(MinValue());
}

void TLineScope::UpdateScale()
{
    UpdateZero();
}

void TLineScope::UpdateLayout()
{
    TCanvas& Measure = WorkBitmap().Canvas();

    FLampRect = Rect(4, 4, 18, 18);
    FValueTextX = FLampRect.Right + 4;
    FValueTextY = FLampRect.Top;
    FValueTextBottom = FValueTextY + Measure.TextHeight(QStringLiteral("0"));
    // A fixed sample, so the layout never follows the value; the comma is part of the sample.
    FValueTextRight = FValueTextX + Measure.TextWidth(QStringLiteral(" 123,123  ") + Units());

    // Below the taller of the lamp and the value text, with a 4-pixel gap.
    int H = std::max(FLampRect.Bottom, FValueTextBottom) + 4;
    int W = FValueTextRight + 4;

    if (!Compact()) {
        FBarRect = Rect(4, H, 4 + FBarWidth, H + FBarHeight);
        // The panel keeps 8 pixels to the right of the bar. A 192-pixel bar starting at 4 makes
        // the panel at least 204 wide.
        if (W < FBarRect.Right + 8)
            W = FBarRect.Right + 8;
        H = FBarRect.Bottom + 10;  // the row of scale marks and a margin
        if (!Name().isEmpty()) {
            FNameX = 4;
            FNameY = H;
            FNameBottom = FNameY + Measure.TextHeight(QStringLiteral("0"));
            FNameRight = FNameX + Measure.TextWidth(Name()) + 4;
            if (W < FNameRight + 8) {
                // A long name widens the panel and the bar follows it.
                W = FNameRight + 4;
                FBarRect.Right = W - 8;
            }
            H = FNameBottom + 8;
        }
    }

    FPanelRect = Rect(0, 0, W, H);
    SetSize(W, H);
    // The bar may have moved or changed width, so the zero mark is computed again from the new
    // bar.
    UpdateZero();
}

void TLineScope::CalcPixelsPerUnit()
{
    // Zero is left for a range with no width or with inverted ends. ValueToPixels then returns 0,
    // so Paint draws no bar.
    FPixelsPerUnit = 0;
    const long double Range = MaxValue() - MinValue();
    if (MinValue() < MaxValue() && Range != 0)
        FPixelsPerUnit = (long double)(FBarRect.Right - FBarRect.Left) / Range;
}

std::int32_t TLineScope::ValueToPixels(long double X) const
{
    // Written as a negation so that a NaN factor also returns 0.
    if (!(FPixelsPerUnit > 0))
        return 0;
    long double Magnitude;
    // Beyond the range, the bar stops at that end. With -100…100 and 0.96 px per unit, a value of
    // 150 gives Round(100 × 0.96) = 96.
    if (X > MaxValue())
        Magnitude = std::fabs(MaxValue());
    else if (X < MinValue())
        Magnitude = std::fabs(MinValue());
    else
        Magnitude = std::fabs(X);
    return Round32(Magnitude * FPixelsPerUnit);
}

void TLineScope::Paint(TBitmap& Bitmap)
{
    if (!Visible())
        return;
    TCanvas& C = Bitmap.Canvas();

    // ValueColor also fires the warning or alarm event when the value lies in those zones, so each
    // Paint may fire one.
    const TColor Zone = ValueColor(zpMedium, Value());

    C.Pen().SetColor(clBlack);
    C.Pen().SetStyle(psSolid);
    C.Pen().SetWidth(1);

    if (!Transparent()) {
        C.Brush().SetColor(FaceColor);
        C.Brush().SetStyle(bsSolid);
        Bevel(C, FPanelRect, clWhite, clBlack);  // raised
    }

    C.Brush().SetColor(Zone);
    C.Brush().SetStyle(bsSolid);
    C.Ellipse(FLampRect);

    C.Brush().SetStyle(bsClear);
    C.TextOut(FValueTextX, FValueTextY,
              QStringLiteral(" ") + FormatFloat(Value(), 6, 3) + QStringLiteral(" ") + Units() + QStringLiteral(" "));

    if (Compact())
        return;

    C.Brush().SetColor(FaceColor);
    C.Brush().SetStyle(bsSolid);
    C.Rectangle(FBarRect);

    // The fill has no outline; the end line drawn next marks where it stops.
    C.Pen().SetStyle(psClear);
    C.Brush().SetColor(Zone);
    C.Brush().SetStyle(bsSolid);
    const int L = ValueToPixels(Value());
    int E;
    if (Value() >= 0) {
        E = FZeroX + L;
        // The fill starts one pixel below the bar's top so the bar's frame line stays visible.
        C.Rectangle(FZeroX, FBarRect.Top + 1, E, FBarRect.Bottom);
    } else {
        E = FZeroX - L;
        C.Rectangle(E, FBarRect.Top + 1, FZeroX, FBarRect.Bottom);
    }
    C.Pen().SetStyle(psSolid);
    C.MoveTo(E, FBarRect.Top);
    C.LineTo(E, FBarRect.Bottom);

    // The 2-pixel zero mark is drawn after the fill, so the fill never covers it.
    C.Pen().SetWidth(2);
    C.MoveTo(FZeroX, FBarRect.Top);
    C.LineTo(FZeroX, FBarRect.Bottom - 1);

    if (!Name().isEmpty()) {
        C.Brush().SetStyle(bsClear);
        C.TextOut(FNameX, FNameY, Name());
    }

    PaintTicks(Bitmap);
}

void TLineScope::PaintTicks(TBitmap& Bitmap)
{
    const long double R = MaxValue() - MinValue();
    // An endless range would never let the walk reach its end.
    if (!(R > 0) || !std::isfinite(R))
        return;
    TCanvas& C = Bitmap.Canvas();

    const int W = FBarRect.Right - FBarRect.Left;
    // One mark about every 6 pixels. For a 192-pixel bar and -100…100: N = 32, S = 6.25 units and
    // P = 6 pixels, giving 33 marks from -100 at x 4 to 100 at x 196.
    const long double N = (long double)W / 6;
    const long double S = R / N;
    const long double P = W / N;

    C.Pen().SetWidth(2);
    C.Pen().SetStyle(psSolid);
    C.Brush().SetStyle(bsClear);

    long double V = MinValue();
    long double Q = 0;
    while (V <= MaxValue()) {
        // Each mark takes its zone colour, and ValueColor fires warning or alarm events for marks
        // in those zones too.
        C.Pen().SetColor(ValueColor(zpStandard, V));
        const int X = FBarRect.Left + int(Round32(Q));
        C.Rectangle(X, FBarRect.Bottom + 4, X + 2, FBarRect.Bottom + 6);
        V += S;
        Q += P;
    }
}
