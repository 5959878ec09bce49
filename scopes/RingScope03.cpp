/*
 * Draws a round indicator: a face, the value as a coloured arc or sector turning counter-clockwise
 * from a zero point at 3 o'clock, a ring of coloured scale dots, and the texts. Paint draws the
 * face and then DrawValue, which picks the arc or sector by style, adds the dots and writes the
 * texts over them. Angles come from the value divided by FullScale, the larger end's magnitude, so
 * that end lies at 270°. CalcArcPoints stores the end offsets that ArcEnds, DrawSector and
 * DrawTexts read afterwards, so it must run first.
 */
#include "scopes/RingScope03.h"

#include "graphics/TCanvas.h"
#include "graphics/TrimBlanks.h"
#include "scopes/ScopeUTL.h"

#include <cmath>

namespace {

const TColor FaceColor = RGBColor(160, 180, 200);

}  // namespace

TRingScope::TRingScope(TImage* Image, int Left, int Top) : TCustomScope(Image, Left, Top, 110, 110)
{
    // For a 110-pixel ring: centre at 55,55, outer radius 55, scale dots at 49, pointer arc at 43,
    // inner disc and zero mark at 35.
    FRingSize = 110;
    FCenterX = FRingSize / 2;
    FCenterY = FRingSize / 2;
    FOuterRadius = FRingSize / 2;
    FScaleRadius = FOuterRadius - 6;
    FPointerRadius = FOuterRadius - 12;
    FInnerRadius = FOuterRadius - 20;
    FZeroMarkLength = FOuterRadius - 20;

    // Hidden until the last call, so none of these draws.
    SetStyle(rsArc);
    SetTransparent(true);
    SetName(QStringLiteral("Ring"));
    SetUnits(QStringLiteral("(mV)"));
    SetMinValue(-100);
    SetMaxValue(100);
    SetControlMode(vcOff);
    SetValue(0);
    SetVisible(true);
}

TRingScope::~TRingScope()
{
    SetVisible(false);
}

long double TRingScope::FullScale() const
{
    // The magnitude of the larger end: -100…100 gives 100, and -200…100 gives 200.
    return std::fabs(MaxValue()) >= std::fabs(MinValue()) ? MaxValue() : std::fabs(MinValue());
}

void TRingScope::Paint(TBitmap& Bitmap)
{
    DrawFace(Bitmap);
    DrawValue(Bitmap, Value());
}

void TRingScope::DrawFace(TBitmap& Bitmap)
{
    TCanvas& C = Bitmap.Canvas();
    C.Pen().SetWidth(1);
    C.Pen().SetStyle(psSolid);
    C.Pen().SetColor(clBlack);
    C.Brush().SetColor(FaceColor);
    C.Brush().SetStyle(Transparent() ? bsClear : bsSolid);
    C.Ellipse(0, 0, FRingSize, FRingSize);
    C.Ellipse(FCenterX - FInnerRadius, FCenterY + FInnerRadius, FCenterX + FInnerRadius, FCenterY - FInnerRadius);
}

void TRingScope::CalcArcPoints(int R)
{
    // A radius below 1 keeps the previous end offsets.
    if (R < 1)
        return;
    // Not clamped: a value beyond the range points beyond 270°.
    const long double Theta = (ThreePiDiv2 * Value()) / FullScale();
    FStartDX = R;
    // The start is the zero point at angle 0, to the right of the centre.
    FStartDY = 0;
    long double S, Co;
    SinCos(Theta, S, Co);
    FEndDX = Round32(R * Co);
    FEndDY = Round32(R * S);
}

void TRingScope::ArcEnds(long double V, int& X3, int& Y3, int& X4, int& Y4) const
{
    const int ZX = FCenterX + FStartDX, ZY = FCenterY - FStartDY;
    // Offsets count upward from the centre, so Y is subtracted to reach screen rows.
    const int VX = FCenterX + FEndDX, VY = FCenterY - FEndDY;
    // Counter-clockwise from the first point: zero first for a positive value.
    if (V > 0) {
        X3 = ZX;
        Y3 = ZY;
        X4 = VX;
        Y4 = VY;
    } else {
        X3 = VX;
        Y3 = VY;
        X4 = ZX;
        Y4 = ZY;
    }
}

void TRingScope::DrawValue(TBitmap& Bitmap, long double V)
{
    TCanvas& C = Bitmap.Canvas();
    const std::uint8_t St = Style();
    // Any other style draws only the dots, with no arc, sector or texts.
    if (St == rsArc)
        DrawArc(C, V);
    else if (St == rsSector)
        DrawSector(C, V);

    DrawScale(V);

    if (St == rsArc || St == rsSector)
        DrawTexts(C, V);
}

void TRingScope::DrawArc(TCanvas& C, long double V)
{
    CalcArcPoints(FPointerRadius);
    C.Pen().SetWidth(3);
    C.Brush().SetStyle(bsClear);
    const TColor Col = ValueColor(zpStandard, V);
    // A zero value draws no arc here, because its end point would be the zero point itself.
    if (V != 0) {
        C.Pen().SetColor(Col);
        int X3, Y3, X4, Y4;
        ArcEnds(V, X3, Y3, X4, Y4);
        C.Arc(FCenterX - FPointerRadius, FCenterY - FPointerRadius, FCenterX + FPointerRadius,
              FCenterY + FPointerRadius, X3, Y3, X4, Y4);
    }
}

void TRingScope::DrawSector(TCanvas& C, long double V)
{
    CalcArcPoints(FPointerRadius);
    const TColor Col = ValueColor(zpPale, V);
    C.Pen().SetWidth(1);
    C.Pen().SetColor(Col);
    C.Pen().SetStyle(psSolid);
    C.Brush().SetStyle(bsSolid);
    if (V != 0) {
        C.Pen().SetColor(Col);
        C.Brush().SetColor(Col);
        int X3, Y3, X4, Y4;
        ArcEnds(V, X3, Y3, X4, Y4);
        C.Pie(FCenterX - FInnerRadius, FCenterY - FInnerRadius, FCenterX + FInnerRadius, FCenterY + FInnerRadius, X3,
              Y3, X4, Y4);
    }
    C.Pen().SetWidth(2);
    C.Pen().SetStyle(psSolid);
    C.Pen().SetColor(clBlack);
    // A black zero mark along the 3 o'clock radius and a needle to the value's end point, both
    // starting from the centre.
    C.MoveTo(FCenterX, FCenterY);
    C.LineTo(FCenterX + FZeroMarkLength, FCenterY);
    C.MoveTo(FCenterX, FCenterY);
    C.LineTo(FCenterX + FEndDX, FCenterY - FEndDY);
    C.Pen().SetWidth(1);
    C.Pen().SetColor(clBlack);
    C.Brush().SetStyle(bsClear);
    // The inner circle's outline is drawn again over the pie's edge.
    C.Ellipse(FCenterX - FInnerRadius, FCenterY + FInnerRadius, FCenterX + FInnerRadius, FCenterY - FInnerRadius);
}

// The value, the units and, with the arc, the name; drawn over the scale.
void TRingScope::DrawTexts(TCanvas& C, long double V)
{
    C.Font().SetColor(clBlack);
    C.Font().SetBold(true);
    C.Brush().SetStyle(bsClear);
    const int H = C.TextHeight(QStringLiteral("0"));
    const int W = C.TextWidth(Units());

    if (Style() == rsSector) {
        int ValueY, UnitsY;
        if (FEndDY >= 0) {  // needle on or above the horizontal: texts below the centre
            ValueY = FCenterY + 2;
            UnitsY = FCenterY + 2 + H;
        } else {
            // Above the centre when the needle points below the horizontal.
            ValueY = FCenterY - H - 4;
            UnitsY = FCenterY - 2 * H - 4;
        }
        C.TextOut(FCenterX - 24, ValueY, FormatFloat(V, 6, 3));
        C.Font().SetBold(false);
        C.TextOut(FCenterX - W / 2, UnitsY, Units());
    } else {
        const int HH = H / 2;
        // With centre 55 and a zero mark of 35, the value text starts at x 26, centred vertically
        // on the centre row; the units go below it and the name above.
        C.TextOut(FCenterX - FZeroMarkLength + 6, FCenterY - HH, FormatFloat(V, 8, 4));
        C.Font().SetBold(false);
        C.TextOut(FCenterX - W / 2, FCenterY + H - HH, Units());
        // The name is trimmed of blanks and cut to 8 characters.
        const QString N = TrimBlanks(Name()).left(8);
        C.TextOut(FCenterX - C.TextWidth(N) / 2, FCenterY - H - HH, N);
    }
}

void TRingScope::DrawScale(long double V)
{
    if (MaxValue() - MinValue() <= 0)
        return;
    // Dots step through the value by a thirtieth of the full scale and through the angle by π/20
    // (9°), so 30 steps reach 270° at full scale.
    const long double Step = FullScale() / 30;
    long double Delta, Span;
    // Dots are drawn on the value's side only, up to that side's end: clockwise for a negative
    // value, counter-clockwise otherwise.
    if (V < 0) {
        Delta = -PiDiv20;
        Span = std::fabs(MinValue());
    } else {
        Delta = PiDiv20;
        Span = std::fabs(MaxValue());
    }

    TCanvas& C = WorkBitmap().Canvas();
    C.Pen().SetWidth(3);
    C.Pen().SetStyle(psSolid);
    C.Brush().SetStyle(bsClear);

    // Both sums accumulate by repeated addition; whether the last dot lands depends on it.
    long double D = 0;
    long double A = 0;
    // For -200…100 with a positive value, a step of about 6.667 over a span of 100 gives 16 dots,
    // up to 135°, where the maximum lies.
    while (std::fabs(A) <= ThreePiDiv2 && D <= Span) {
        long double S, Co;
        SinCos(A, S, Co);
        const int DX = Round32(FScaleRadius * Co);
        const int DY = Round32(FScaleRadius * S);
        // ValueColor fires warning or alarm events for dots in those zones as well, and the dot at
        // zero is black.
        TColor Col = ValueColor(zpStandard, V >= 0 ? D : -D);
        if (D == 0)
            Col = clBlack;
        C.Pen().SetColor(Col);
        // A 2-pixel box centred on the dot's point.
        C.Ellipse(FCenterX + DX - 1, FCenterY - DY + 1, FCenterX + DX + 1, FCenterY - DY - 1);
        D = D + Step;
        A = A + Delta;
    }
}
