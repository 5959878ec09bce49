#include "graphics/Rasterizer.h"
#include "graphics/Dilation.h"
#include "graphics/MaskPaint.h"
#include "graphics/TBitmap.h"
#include "graphics/TCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace raster {

namespace {

// Wider pens are drawn this wide; the work per figure grows with the pen.
constexpr int MaxPenWidth = 256;

PenShape ShapeOf(const TPen& Pen)
{
    const int W = std::clamp(Pen.Width(), 1, MaxPenWidth);
    return {W / 2, (W - 1) / 2};
}

// Path pixels that can reach the bitmap through the pen.
Box PathArea(const Box& Bitmap, const PenShape& S)
{
    return {Bitmap.L - S.After, Bitmap.T - S.After, Bitmap.R + S.Before, Bitmap.B + S.Before};
}

// The set of pixels of a closed figure, one inclusive span per row (empty when Left > Right).
struct Span {
    i64 Left = 1, Right = 0;
};

// Pixel centres inside the ellipse inscribed in the box.
Span EllipseRow(const Box& Fig, i64 Y)
{
    if (Y < Fig.T || Y >= Fig.B || Fig.Empty())
        return {};
    using ld = long double;
    const ld Dy = ld(2 * Y + 1 - (Fig.T + Fig.B)) / ld(Fig.B - Fig.T);
    const ld T = 1.0L - Dy * Dy;
    if (T < 0)
        return {};
    const ld Half = ld(Fig.R - Fig.L) * std::sqrt(T);
    const ld Cx = ld(Fig.L + Fig.R) - 1.0L;
    Span S{i64(std::ceil((Cx - Half) / 2)), i64(std::floor((Cx + Half) / 2))};
    S.Left = std::max(S.Left, Fig.L);
    S.Right = std::min(S.Right, Fig.R - 1);
    return S;
}

// Directions of the rays of Arc and Pie, y pointing up, in half pixels from the box centre.
struct Sweep {
    long double Sx, Sy, Ex, Ey;
    long double Cx, Cy;  // the box centre, in half pixels
    bool Reflex;

    static long double Cross(long double Ax, long double Ay, long double Bx, long double By)
    {
        return Ax * By - Ay * Bx;
    }

    bool Contains(long double Px, long double Py) const
    {
        const bool AfterStart = Cross(Sx, Sy, Px, Py) >= 0;
        const bool BeforeEnd = Cross(Px, Py, Ex, Ey) >= 0;
        return Reflex ? (AfterStart || BeforeEnd) : (AfterStart && BeforeEnd);
    }
    // Whether the centre of pixel (X, Y) lies within the sweep.
    bool HasPixel(i64 X, i64 Y) const { return Contains((long double)(2 * X + 1) - Cx, Cy - (long double)(2 * Y + 1)); }
};

// False when the two rays coincide: such a call draws nothing (an empty sweep rather than a
// full turn, so a value that rounds onto zero shows no arc).
bool MakeSweep(const Box& Fig, i64 X3, i64 Y3, i64 X4, i64 Y4, Sweep& S)
{
    using ld = long double;
    const i64 Cx = Fig.L + Fig.R, Cy = Fig.T + Fig.B;
    S.Cx = ld(Cx);
    S.Cy = ld(Cy);
    S.Sx = ld(2 * X3 - Cx);
    S.Sy = ld(Cy - 2 * Y3);
    S.Ex = ld(2 * X4 - Cx);
    S.Ey = ld(Cy - 2 * Y4);
    // A point on the centre gives no direction; it counts as 3 o'clock.
    if (S.Sx == 0 && S.Sy == 0)
        S.Sx = 1;
    if (S.Ex == 0 && S.Ey == 0)
        S.Ex = 1;
    const ld C = Sweep::Cross(S.Sx, S.Sy, S.Ex, S.Ey);
    if (C == 0 && S.Sx * S.Ex + S.Sy * S.Ey > 0)
        return false;
    S.Reflex = C < 0;
    return true;
}

enum class FigureKind { Rectangle, Ellipse, Pie, Arc };

// Rectangle, Ellipse, Pie and Arc: the figure is a set of pixels; its border (pixels with a
// 4-neighbour outside the set) is what the pen draws, the brush fills the rest of the set (all
// of it without a pen). Only the part of the set that can reach the bitmap is computed.
struct FigureMasks {
    Box Fig;                     // the figure's box
    Box PathBox;                 // the border pixels that can reach the bitmap through the pen
    Box FillBox;                 // the set's pixels on the bitmap, within PathBox
    std::optional<Mask> Border;  // with a pen
    std::optional<Mask> Fill;    // with a brush
};

// The rows [Top, Bottom] of a rectangle or an ellipse.
std::vector<Span> RowSpans(FigureKind Kind, const Box& Fig, i64 Top, i64 Bottom)
{
    std::vector<Span> Rows(size_t(Bottom - Top + 1));
    for (i64 Y = Top; Y <= Bottom; ++Y)
        Rows[size_t(Y - Top)] = Kind == FigureKind::Rectangle
                                  ? (Y >= Fig.T && Y < Fig.B ? Span{Fig.L, Fig.R - 1} : Span{})
                                  : EllipseRow(Fig, Y);
    return Rows;
}

// Rectangles, ellipses and the ellipse of an arc. Each row is one span, so a row's inner part
// (pixels whose four neighbours are all in the set) is its span less the ends, cut to the spans
// of the rows above and below; the border is the rest. No per-pixel work.
void SpanMasks(FigureMasks& M, FigureKind Kind)
{
    const i64 Top = M.PathBox.T - 1;
    const std::vector<Span> Rows = RowSpans(Kind, M.Fig, Top, M.PathBox.B);
    for (i64 Y = M.PathBox.T; Y < M.PathBox.B; ++Y) {
        const Span S = Rows[size_t(Y - Top)], U = Rows[size_t(Y - 1 - Top)], D = Rows[size_t(Y + 1 - Top)];
        if (S.Left > S.Right)
            continue;
        const i64 InL = std::max({S.Left + 1, U.Left, D.Left}), InR = std::min({S.Right - 1, U.Right, D.Right});
        if (M.Border) {
            if (InL > InR) {
                M.Border->SetSpan(Y, S.Left, S.Right);
            } else {
                M.Border->SetSpan(Y, S.Left, InL - 1);
                M.Border->SetSpan(Y, InR + 1, S.Right);
            }
        }
        if (M.Fill && !M.Border)
            M.Fill->SetSpan(Y, S.Left, S.Right);
        else if (M.Fill && InL <= InR)
            M.Fill->SetSpan(Y, InL, InR);
    }
}

// The set of a pie over the border's box and one pixel more, so that the border test sees the
// neighbours; with one unset pixel all round, so that it reads them unchecked.
Mask PieSet(const FigureMasks& M, const Sweep& Sw)
{
    const Box SetBox = Intersect(Grow(M.PathBox, 1, 1), M.Fig);
    Mask Set(Grow(SetBox, 1, 1));
    for (i64 Y = SetBox.T; Y < SetBox.B; ++Y) {
        const Span S = EllipseRow(M.Fig, Y);
        std::uint8_t* Row = Set.Row(Y);
        for (i64 X = std::max(S.Left, SetBox.L); X <= std::min(S.Right, SetBox.R - 1); ++X)
            if (Sw.HasPixel(X, Y))
                Row[X - Set.Area.L] = 1;
    }
    return Set;
}

// A pie is an ellipse cut by the sweep, no longer one span per row: its masks are worked out
// pixel by pixel from its set.
void PieMasks(FigureMasks& M, const Sweep& Sw)
{
    const Mask Set = PieSet(M, Sw);
    const i64 PadW = Set.Area.W();
    auto At = [&](i64 X, i64 Y) { return Set.Row(Y) + (X - Set.Area.L); };
    const Box& PathBox = M.PathBox;
    if (M.Border)
        for (i64 Y = PathBox.T; Y < PathBox.B; ++Y) {
            const std::uint8_t* P = At(PathBox.L, Y);
            std::uint8_t* Row = M.Border->Row(Y);
            // Bytes are 0 or 1, so the test runs without a branch.
            for (i64 I = 0; I < PathBox.W(); ++I, ++P)
                Row[I] = std::uint8_t(P[0] & (1 ^ (P[-1] & P[1] & P[-PadW] & P[PadW])));
        }
    if (!M.Fill)
        return;
    const Box& FillBox = M.FillBox;
    for (i64 Y = FillBox.T; Y < FillBox.B; ++Y) {
        std::uint8_t* Row = M.Fill->Row(Y);
        const std::uint8_t* In = At(FillBox.L, Y);
        if (!M.Border) {
            std::memcpy(Row, In, size_t(FillBox.W()));
            continue;
        }
        const std::uint8_t* Edge = M.Border->Row(Y) + (FillBox.L - PathBox.L);
        for (i64 I = 0; I < FillBox.W(); ++I)
            Row[I] = std::uint8_t(In[I] & (1 ^ Edge[I]));
    }
}

// The pen runs along the border; an arc keeps only the part within its sweep, a dotted pen
// every other pixel of it.
Mask PenMask(const FigureMasks& M, FigureKind Kind, const TPen& Pen, const Sweep* Sw, const Box& Bm)
{
    const PenShape Shape = ShapeOf(Pen);
    const bool Dotted = Pen.Style() == psDot;
    const bool Arc = Kind == FigureKind::Arc;
    const Mask& Border = *M.Border;
    if (!Arc && !Dotted)
        return Dilate(Border, Shape, Bm);
    auto OnPath = [&](i64 X, i64 Y) {
        if (Arc && !Sw->HasPixel(X, Y))
            return false;
        return !Dotted || ((X - M.Fig.L) + (Y - M.Fig.T)) % 2 == 0;
    };
    const Box& PathBox = Border.Area;
    Mask Path(PathBox);
    for (i64 Y = PathBox.T; Y < PathBox.B; ++Y) {
        const std::uint8_t* In = Border.Row(Y);
        std::uint8_t* Row = Path.Row(Y);
        for (i64 I = 0; I < PathBox.W(); ++I)
            if (In[I] && OnPath(PathBox.L + I, Y))
                Row[I] = 1;
    }
    return Dilate(Path, Shape, Bm);
}

// Brush is null for an arc, which has no inside.
void DrawFigure(TBitmap& Bitmap, const TPen& Pen, const TBrush* Brush, FigureKind Kind, const Box& Fig, const Sweep* Sw)
{
    const Box Bm{0, 0, Bitmap.Width(), Bitmap.Height()};
    if (Fig.Empty() || Bm.Empty())
        return;
    const bool HasPen = Pen.Style() != psClear;
    // A white brush in not-xor mode changes nothing; skipping it keeps a drag frame cheap.
    const bool HasFill =
        Brush && Brush->Style() != bsClear && !(Pen.Mode() == pmNotXor && (Brush->Color() & 0xFFFFFF) == 0xFFFFFF);
    if (!HasPen && !HasFill)
        return;
    FigureMasks M;
    M.Fig = Fig;
    M.PathBox = Intersect(PathArea(Bm, HasPen ? ShapeOf(Pen) : PenShape{}), Fig);
    M.FillBox = Intersect(Fig, Bm);
    if (M.PathBox.Empty())
        return;
    if (HasPen)
        M.Border.emplace(M.PathBox);
    if (HasFill)
        M.Fill.emplace(M.FillBox);
    if (Kind == FigureKind::Pie)
        PieMasks(M, *Sw);
    else
        SpanMasks(M, Kind);
    std::optional<Mask> PenPixels;
    if (HasPen)
        PenPixels = PenMask(M, Kind, Pen, Sw, Bm);
    PaintMasks(Bitmap, PenPixels ? &*PenPixels : nullptr, Pen.Color(), M.Fill ? &*M.Fill : nullptr,
               HasFill ? Brush->Color() : 0, Pen.Mode());
}

}  // namespace

void DrawLine(TBitmap& Bitmap, const TPen& Pen, i64 X0, i64 Y0, i64 X1, i64 Y1)
{
    const Box Bm{0, 0, Bitmap.Width(), Bitmap.Height()};
    if (Pen.Style() == psClear || Bm.Empty() || (X0 == X1 && Y0 == Y1))
        return;
    const PenShape Shape = ShapeOf(Pen);
    const Box PathBox = Intersect(PathArea(Bm, Shape),
                                  Box{std::min(X0, X1), std::min(Y0, Y1), std::max(X0, X1) + 1, std::max(Y0, Y1) + 1});
    if (PathBox.Empty())
        return;
    Mask Path(PathBox);
    // Steps along the longer axis; the other coordinate is rounded from the exact line.
    const bool XMajor = std::abs(X1 - X0) >= std::abs(Y1 - Y0);
    const i64 A0 = XMajor ? X0 : Y0, A1 = XMajor ? X1 : Y1;
    const i64 B0 = XMajor ? Y0 : X0, B1 = XMajor ? Y1 : X1;
    const i64 N = std::abs(A1 - A0), Step = A1 > A0 ? 1 : -1, DB = B1 - B0;
    const i64 Lo = XMajor ? PathBox.L : PathBox.T, Hi = XMajor ? PathBox.R : PathBox.B;
    // Steps K in [0, N) whose major coordinate A0 + K * Step lies in [Lo, Hi).
    i64 KFirst = Step > 0 ? Lo - A0 : A0 - Hi + 1;
    i64 KLast = Step > 0 ? Hi - 1 - A0 : A0 - Lo;
    KFirst = std::max<i64>(KFirst, 0);
    KLast = std::min<i64>(KLast, N - 1);
    for (i64 K = KFirst; K <= KLast; ++K) {
        if (Pen.Style() == psDot && K % 2 != 0)
            continue;
        const i128 Num = i128(2) * K * DB + N;
        const i128 Den = i128(2) * N;
        i128 Q = Num / Den;
        if (Num % Den != 0 && Num < 0)
            --Q;
        const i64 A = A0 + K * Step, B = B0 + i64(Q);
        if (XMajor)
            Path.Set(A, B);
        else
            Path.Set(B, A);
    }
    const Mask PenMask = Dilate(Path, Shape, Bm);
    PaintMasks(Bitmap, &PenMask, Pen.Color(), nullptr, 0, Pen.Mode());
}

void DrawRectangle(TBitmap& Bitmap, const TPen& Pen, const TBrush& Brush, const Box& Fig)
{
    DrawFigure(Bitmap, Pen, &Brush, FigureKind::Rectangle, Fig, nullptr);
}

void DrawEllipse(TBitmap& Bitmap, const TPen& Pen, const TBrush& Brush, const Box& Fig)
{
    DrawFigure(Bitmap, Pen, &Brush, FigureKind::Ellipse, Fig, nullptr);
}

void DrawArc(TBitmap& Bitmap, const TPen& Pen, const Box& Fig, i64 X3, i64 Y3, i64 X4, i64 Y4)
{
    Sweep S{};
    if (MakeSweep(Fig, X3, Y3, X4, Y4, S))
        DrawFigure(Bitmap, Pen, nullptr, FigureKind::Arc, Fig, &S);
}

void DrawPie(TBitmap& Bitmap, const TPen& Pen, const TBrush& Brush, const Box& Fig, i64 X3, i64 Y3, i64 X4, i64 Y4)
{
    Sweep S{};
    if (MakeSweep(Fig, X3, Y3, X4, Y4, S))
        DrawFigure(Bitmap, Pen, &Brush, FigureKind::Pie, Fig, &S);
}

}  // namespace raster
