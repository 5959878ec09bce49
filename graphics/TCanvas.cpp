#include "graphics/TCanvas.h"
#include "graphics/TBitmap.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// Figures are rasterised here rather than by QPainter: every pixel gets exactly the pen or
// brush colour, the mix mode applies per pixel, and only the part of a figure that lies on
// the bitmap is ever computed, however far its coordinates reach. All geometry is 64-bit.

namespace {

using i64 = std::int64_t;
using i128 = __int128;

// Wider pens are drawn this wide; the work per figure grows with the pen.
constexpr int MaxPenWidth = 256;

struct Box {
    i64 L = 0, T = 0, R = 0, B = 0;
    bool Empty() const { return L >= R || T >= B; }
    i64 W() const { return Empty() ? 0 : R - L; }
    i64 H() const { return Empty() ? 0 : B - T; }
};

Box Intersect(const Box& A, const Box& B)
{
    return {std::max(A.L, B.L), std::max(A.T, B.T), std::min(A.R, B.R), std::min(A.B, B.B)};
}

Box Grow(const Box& A, i64 Before, i64 After)
{
    return {A.L - Before, A.T - Before, A.R + After, A.B + After};
}

// Normalised bounding box of two opposite corners.
Box Corners(i64 X1, i64 Y1, i64 X2, i64 Y2)
{
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

TRect ToRect(const Box& A)
{
    return Rect(int(A.L), int(A.T), int(A.R), int(A.B));
}

// One byte per pixel over a rectangle; outside it nothing is set.
struct Mask {
    Box Area;
    std::vector<std::uint8_t> Bits;

    explicit Mask(const Box& A) : Area(A.Empty() ? Box{} : A), Bits(size_t(Area.W() * Area.H()), 0) {}

    bool Has(i64 X, i64 Y) const
    {
        if (X < Area.L || X >= Area.R || Y < Area.T || Y >= Area.B)
            return false;
        return Bits[size_t((Y - Area.T) * Area.W() + (X - Area.L))] != 0;
    }
    std::uint8_t* Row(i64 Y) { return Bits.data() + (Y - Area.T) * Area.W(); }
    const std::uint8_t* Row(i64 Y) const { return Bits.data() + (Y - Area.T) * Area.W(); }
    void Set(i64 X, i64 Y)
    {
        if (X >= Area.L && X < Area.R && Y >= Area.T && Y < Area.B)
            Bits[size_t((Y - Area.T) * Area.W() + (X - Area.L))] = 1;
    }
    // Inclusive span, clipped.
    void SetSpan(i64 Y, i64 X0, i64 X1)
    {
        if (Y < Area.T || Y >= Area.B)
            return;
        X0 = std::max(X0, Area.L);
        X1 = std::min(X1, Area.R - 1);
        if (X0 <= X1)
            std::memset(Row(Y) + (X0 - Area.L), 1, size_t(X1 - X0 + 1));
    }
};

// A pen stamps a square of Width pixels on every pixel of the 1-pixel path: Before pixels to
// the left and above, After to the right and below (for width 2: the path and one pixel up/left).
struct PenShape {
    i64 Before = 0;
    i64 After = 0;
};

PenShape ShapeOf(TPen& Pen)
{
    const int W = std::clamp(Pen.Width(), 1, MaxPenWidth);
    return {W / 2, (W - 1) / 2};
}

// Path pixels that can reach the bitmap through the pen.
Box PathArea(const Box& Bitmap, const PenShape& S)
{
    return {Bitmap.L - S.After, Bitmap.T - S.After, Bitmap.R + S.Before, Bitmap.B + S.Before};
}

// The pixels of the bitmap that the pen covers when it runs along Path.
Mask Dilate(const Mask& Path, const PenShape& S, const Box& Bitmap)
{
    const Box& P = Path.Area;
    const Box Out = Intersect(Grow(P, S.Before, S.After), Bitmap);
    Mask Result(Out);
    if (Out.Empty() || P.Empty())
        return Result;
    // A one-pixel pen covers just the path: the rows are copied over.
    if (S.Before == 0 && S.After == 0) {
        for (i64 Y = Out.T; Y < Out.B; ++Y)
            std::memcpy(Result.Row(Y), Path.Row(Y) + (Out.L - P.L), size_t(Out.W()));
        return Result;
    }
    // An outline is a thin path in a large box: stamping the pen's square on each of its pixels
    // costs far less than the two sweeps over the whole box below.
    const i64 Side = S.Before + S.After + 1;
    i64 PathPixels = 0;
    for (const std::uint8_t B : Path.Bits)
        PathPixels += B;
    if (PathPixels * Side * Side < P.W() * P.H()) {
        for (i64 Y = P.T; Y < P.B; ++Y) {
            const std::uint8_t* Src = Path.Row(Y);
            const i64 Y0 = std::max(Y - S.Before, Out.T), Y1 = std::min(Y + S.After, Out.B - 1);
            for (i64 I = 0; I < P.W(); ++I) {
                if (!Src[I])
                    continue;
                const i64 X = P.L + I;
                const i64 X0 = std::max(X - S.Before, Out.L), X1 = std::min(X + S.After, Out.R - 1);
                if (X0 > X1)
                    continue;
                for (i64 Q = Y0; Q <= Y1; ++Q)
                    std::memset(Result.Row(Q) + (X0 - Out.L), 1, size_t(X1 - X0 + 1));
            }
        }
        return Result;
    }
    // Rows first: a pixel q of a row is set when the path has a pixel in [q - After, q + Before].
    Mask Wide(Box{Out.L, P.T, Out.R, P.B});
    std::vector<int> Prefix(size_t(P.W() + 1));
    for (i64 Y = P.T; Y < P.B; ++Y) {
        const std::uint8_t* Src = Path.Row(Y);
        Prefix[0] = 0;
        for (i64 I = 0; I < P.W(); ++I)
            Prefix[size_t(I + 1)] = Prefix[size_t(I)] + Src[I];
        if (Prefix[size_t(P.W())] == 0)
            continue;
        std::uint8_t* Dst = Wide.Row(Y);
        for (i64 Q = Out.L; Q < Out.R; ++Q) {
            const i64 A = std::max(Q - S.After, P.L), Z = std::min(Q + S.Before, P.R - 1);
            if (A <= Z && Prefix[size_t(Z + 1 - P.L)] != Prefix[size_t(A - P.L)])
                Dst[Q - Out.L] = 1;
        }
    }
    // Then columns, with a running count over the window of rows [y - After, y + Before].
    std::vector<int> Count(size_t(Out.W()), 0);
    auto Add = [&](i64 Y, int Sign) {
        if (Y < P.T || Y >= P.B)
            return;
        const std::uint8_t* Src = Wide.Row(Y);
        for (i64 I = 0; I < Out.W(); ++I)
            Count[size_t(I)] += Sign * Src[I];
    };
    for (i64 Y = Out.T - S.After; Y < Out.T + S.Before; ++Y)
        Add(Y, +1);
    for (i64 Y = Out.T; Y < Out.B; ++Y) {
        Add(Y + S.Before, +1);
        std::uint8_t* Dst = Result.Row(Y);
        for (i64 I = 0; I < Out.W(); ++I)
            Dst[I] = Count[size_t(I)] != 0;
        Add(Y - S.After, -1);
    }
    return Result;
}

inline __attribute__((always_inline)) void Mix(std::uint8_t* P, TColor Color, TPenMode Mode)
{
    const std::uint8_t C[3] = {std::uint8_t(Color), std::uint8_t(Color >> 8), std::uint8_t(Color >> 16)};
    if (Mode == pmNotXor) {
        for (int I = 0; I < 3; ++I)
            P[I] = std::uint8_t(~(C[I] ^ P[I]));
    } else {
        P[0] = C[0];
        P[1] = C[1];
        P[2] = C[2];
    }
}

// One row of a mask over the columns [L, R): the row's bytes for those columns, or nothing
// where the mask does not reach (then every pixel counts as unset).
struct MaskRow {
    const std::uint8_t* Bits = nullptr;   // indexed by X - L
    i64 L = 0, R = 0;                     // the columns the mask covers on this row

    MaskRow(const Mask* M, i64 Y)
    {
        if (!M || M->Area.Empty() || Y < M->Area.T || Y >= M->Area.B)
            return;
        L = M->Area.L;
        R = M->Area.R;
        Bits = M->Row(Y);
    }
    bool Has(i64 X) const { return Bits && X >= L && X < R && Bits[X - L] != 0; }
};

// Mixes Color into the pixels of Line that Row sets within [L, R), except those Except sets;
// widens [First, Last] to the pixels changed.
void PaintRow(uchar* Line, const MaskRow& Row, i64 L, i64 R, TColor Color, TPenMode Mode, const MaskRow* Except,
              i64& First, i64& Last)
{
    L = std::max(L, Row.L);
    R = std::min(R, Row.R);
    const std::uint8_t* Set = Row.Bits;
    auto Has = [&](i64 X) { return Set[X - Row.L] != 0; };
    while (L < R && !Has(L))
        ++L;
    while (R > L && !Has(R - 1))
        --R;
    if (L >= R)
        return;
    if (Except && Except->Bits) {
        for (i64 X = L; X < R; ++X) {
            if (!Has(X) || Except->Has(X))
                continue;
            Mix(Line + X * 3, Color, Mode);
            First = std::min(First, X);
            Last = std::max(Last, X);
        }
        return;
    }
    const std::uint8_t C0 = std::uint8_t(Color), C1 = std::uint8_t(Color >> 8), C2 = std::uint8_t(Color >> 16);
    uchar* P = Line + L * 3;
    const std::uint8_t* In = Set + (L - Row.L);
    const i64 N = R - L;
    if (Mode == pmNotXor) {
        for (i64 I = 0; I < N; ++I, P += 3)
            if (In[I]) {
                P[0] = std::uint8_t(~(C0 ^ P[0]));
                P[1] = std::uint8_t(~(C1 ^ P[1]));
                P[2] = std::uint8_t(~(C2 ^ P[2]));
            }
    } else {
        for (i64 I = 0; I < N; ++I, P += 3)
            if (In[I]) {
                P[0] = C0;
                P[1] = C1;
                P[2] = C2;
            }
    }
    // The run starts and ends on set pixels.
    First = std::min(First, L);
    Last = std::max(Last, R - 1);
}

// Paints pen pixels over brush pixels and reports the rectangle touched.
void Apply(TBitmap& Bitmap, const Mask* Pen, TPen& PenState, const Mask* Fill, TBrush& Brush)
{
    const Box Bm{0, 0, Bitmap.Width(), Bitmap.Height()};
    Box Area{};
    auto Unite = [&](const Box& A) {
        if (A.Empty())
            return;
        Area = Area.Empty() ? A : Box{std::min(Area.L, A.L), std::min(Area.T, A.T), std::max(Area.R, A.R), std::max(Area.B, A.B)};
    };
    if (Pen)
        Unite(Pen->Area);
    if (Fill)
        Unite(Fill->Area);
    Area = Intersect(Area, Bm);
    if (Area.Empty())
        return;
    QImage& Image = Bitmap.Image();
    uchar* Bits = Image.bits();
    const qsizetype Stride = Image.bytesPerLine();
    const TColor PenColor = PenState.Color(), BrushColor = Brush.Color();
    const TPenMode Mode = PenState.Mode();
    Box Touched{};
    for (i64 Y = Area.T; Y < Area.B; ++Y) {
        const MaskRow PenRow(Pen, Y), FillRow(Fill, Y);
        if (!PenRow.Bits && !FillRow.Bits)
            continue;
        uchar* Line = Bits + Y * Stride;
        i64 First = Area.R, Last = Area.L - 1;
        // Brush pixels, then pen pixels over them. In copy mode a pen pixel simply overwrites
        // the brush; in not-xor mode a pixel must change once, so the brush leaves pen pixels out.
        if (FillRow.Bits)
            PaintRow(Line, FillRow, Area.L, Area.R, BrushColor, Mode, Mode == pmNotXor ? &PenRow : nullptr, First, Last);
        if (PenRow.Bits)
            PaintRow(Line, PenRow, Area.L, Area.R, PenColor, Mode, nullptr, First, Last);
        if (Last < First)
            continue;
        Touched = Touched.Empty() ? Box{First, Y, Last + 1, Y + 1}
                                  : Box{std::min(Touched.L, First), Touched.T, std::max(Touched.R, Last + 1), Y + 1};
    }
    if (!Touched.Empty())
        Bitmap.Changed(ToRect(Touched));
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
    bool Reflex;

    static long double Cross(long double Ax, long double Ay, long double Bx, long double By) { return Ax * By - Ay * Bx; }

    bool Contains(long double Px, long double Py) const
    {
        const bool AfterStart = Cross(Sx, Sy, Px, Py) >= 0;
        const bool BeforeEnd = Cross(Px, Py, Ex, Ey) >= 0;
        return Reflex ? (AfterStart || BeforeEnd) : (AfterStart && BeforeEnd);
    }
};

// False when the two rays coincide: such a call draws nothing (an empty sweep rather than a
// full turn, so a value that rounds onto zero shows no arc).
bool MakeSweep(const Box& Fig, i64 X3, i64 Y3, i64 X4, i64 Y4, Sweep& S)
{
    using ld = long double;
    const i64 Cx = Fig.L + Fig.R, Cy = Fig.T + Fig.B;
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

} // namespace

TCanvas::TCanvas(TBitmap& Owner) : FOwner(Owner) {}

namespace {

enum class FigureKind { Rectangle, Ellipse, Pie, Arc };

// Rectangle, Ellipse, Pie and Arc: the figure is a set of pixels; its outline is the set's
// border (pixels with a 4-neighbour outside), its inside the rest.
void DrawFigure(TBitmap& Bitmap, TPen& Pen, TBrush& Brush, FigureKind Kind, const Box& Fig, const Sweep* Sw)
{
    const Box Bm{0, 0, Bitmap.Width(), Bitmap.Height()};
    if (Fig.Empty() || Bm.Empty())
        return;
    const bool HasPen = Pen.Style() != psClear;
    // A white brush in not-xor mode changes nothing; skipping it keeps a drag frame cheap.
    const bool HasFill = Kind != FigureKind::Arc && Brush.Style() != bsClear
        && !(Pen.Mode() == pmNotXor && (Brush.Color() & 0xFFFFFF) == 0xFFFFFF);
    if (!HasPen && !HasFill)
        return;
    const PenShape Shape = HasPen ? ShapeOf(Pen) : PenShape{};
    const Box PathBox = Intersect(PathArea(Bm, Shape), Fig);
    // One pixel more, so that the border test sees the neighbours.
    const Box SetBox = Intersect(Grow(PathBox, 1, 1), Fig);
    if (SetBox.Empty())
        return;
    const long double Cx = (long double)(Fig.L + Fig.R), Cy = (long double)(Fig.T + Fig.B);
    auto InSweep = [&](i64 X, i64 Y) {
        return Sw->Contains((long double)(2 * X + 1) - Cx, Cy - (long double)(2 * Y + 1));
    };

    // The set's border, its pixels with a 4-neighbour outside it, is what the pen draws; the
    // brush fills the rest of the set (all of it without a pen).
    const Box FillBox = Intersect(Fig, Bm);   // within PathBox
    if (PathBox.Empty())
        return;
    std::optional<Mask> Border;
    std::optional<Mask> FillMask;
    if (HasPen)
        Border.emplace(PathBox);
    if (HasFill)
        FillMask.emplace(FillBox);
    // Sets [A, B] of a mask row, clipped to the mask.
    auto Run = [](Mask& M, i64 Y, i64 A, i64 B) {
        A = std::max(A, M.Area.L);
        B = std::min(B, M.Area.R - 1);
        if (A <= B)
            std::memset(M.Row(Y) + (A - M.Area.L), 1, size_t(B - A + 1));
    };
    if (Kind != FigureKind::Pie) {
        // Each row of a rectangle or an ellipse is one span, so a row's inner part (pixels whose
        // four neighbours are all in the set) is its span less the ends, cut to the spans of the
        // rows above and below; the border is the rest. No per-pixel work.
        const i64 Top = PathBox.T - 1;
        std::vector<Span> Rows(size_t(PathBox.H() + 2));
        for (i64 Y = Top; Y <= PathBox.B; ++Y)
            Rows[size_t(Y - Top)] = Kind == FigureKind::Rectangle
                ? (Y >= Fig.T && Y < Fig.B ? Span{Fig.L, Fig.R - 1} : Span{})
                : EllipseRow(Fig, Y);
        for (i64 Y = PathBox.T; Y < PathBox.B; ++Y) {
            const Span S = Rows[size_t(Y - Top)], U = Rows[size_t(Y - 1 - Top)], D = Rows[size_t(Y + 1 - Top)];
            if (S.Left > S.Right)
                continue;
            const i64 InL = std::max({S.Left + 1, U.Left, D.Left}), InR = std::min({S.Right - 1, U.Right, D.Right});
            if (HasPen) {
                if (InL > InR) {
                    Run(*Border, Y, S.Left, S.Right);
                } else {
                    Run(*Border, Y, S.Left, InL - 1);
                    Run(*Border, Y, InR + 1, S.Right);
                }
            }
            if (HasFill && Y >= FillBox.T && Y < FillBox.B) {
                if (!HasPen)
                    Run(*FillMask, Y, S.Left, S.Right);
                else if (InL <= InR)
                    Run(*FillMask, Y, InL, InR);
            }
        }
    } else {
        // The set with one unset pixel all round, so the border test reads neighbours unchecked.
        const Box PadBox = Grow(SetBox, 1, 1);
        Mask Set(PadBox);
        const i64 PadW = PadBox.W();
        auto At = [&](i64 X, i64 Y) { return Set.Bits.data() + (Y - PadBox.T) * PadW + (X - PadBox.L); };
        for (i64 Y = SetBox.T; Y < SetBox.B; ++Y) {
            const Span S = EllipseRow(Fig, Y);
            for (i64 X = std::max(S.Left, SetBox.L); X <= std::min(S.Right, SetBox.R - 1); ++X)
                if (InSweep(X, Y))
                    *At(X, Y) = 1;
        }
        if (HasPen)
            for (i64 Y = PathBox.T; Y < PathBox.B; ++Y) {
                const std::uint8_t* P = At(PathBox.L, Y);
                std::uint8_t* Row = Border->Row(Y);
                // Bytes are 0 or 1, so the test runs without a branch.
                for (i64 I = 0; I < PathBox.W(); ++I, ++P)
                    Row[I] = std::uint8_t(P[0] & (1 ^ (P[-1] & P[1] & P[-PadW] & P[PadW])));
            }
        if (HasFill)
            for (i64 Y = FillBox.T; Y < FillBox.B; ++Y) {
                std::uint8_t* Row = FillMask->Row(Y);
                const std::uint8_t* In = At(FillBox.L, Y);
                if (!HasPen) {
                    std::memcpy(Row, In, size_t(FillBox.W()));
                    continue;
                }
                const std::uint8_t* Edge = Border->Row(Y) + (FillBox.L - PathBox.L);
                for (i64 I = 0; I < FillBox.W(); ++I)
                    Row[I] = std::uint8_t(In[I] & (1 ^ Edge[I]));
            }
    }

    std::optional<Mask> PenMask;
    if (HasPen) {
        const bool Dotted = Pen.Style() == psDot;
        if (Kind != FigureKind::Arc && !Dotted) {
            PenMask = Dilate(*Border, Shape, Bm);
        } else {
            Mask Path(PathBox);
            for (i64 Y = PathBox.T; Y < PathBox.B; ++Y) {
                const std::uint8_t* In = Border->Row(Y);
                std::uint8_t* Row = Path.Row(Y);
                for (i64 I = 0; I < PathBox.W(); ++I) {
                    if (!In[I])
                        continue;
                    const i64 X = PathBox.L + I;
                    if (Kind == FigureKind::Arc && !InSweep(X, Y))
                        continue;
                    if (Dotted && ((X - Fig.L) + (Y - Fig.T)) % 2 != 0)
                        continue;
                    Row[I] = 1;
                }
            }
            PenMask = Dilate(Path, Shape, Bm);
        }
    }
    Apply(Bitmap, PenMask ? &*PenMask : nullptr, Pen, FillMask ? &*FillMask : nullptr, Brush);
}

} // namespace

void TCanvas::MoveTo(int X, int Y)
{
    FPenX = X;
    FPenY = Y;
}

void TCanvas::LineTo(int X, int Y)
{
    const i64 X0 = FPenX, Y0 = FPenY, X1 = X, Y1 = Y;
    FPenX = X;
    FPenY = Y;
    const Box Bm{0, 0, FOwner.Width(), FOwner.Height()};
    if (FPen.Style() == psClear || Bm.Empty() || (X0 == X1 && Y0 == Y1))
        return;
    const PenShape Shape = ShapeOf(FPen);
    const Box PathBox = Intersect(PathArea(Bm, Shape), Box{std::min(X0, X1), std::min(Y0, Y1), std::max(X0, X1) + 1, std::max(Y0, Y1) + 1});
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
        if (FPen.Style() == psDot && K % 2 != 0)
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
    Apply(FOwner, &PenMask, FPen, nullptr, FBrush);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    DrawFigure(FOwner, FPen, FBrush, FigureKind::Rectangle, Corners(X1, Y1, X2, Y2), nullptr);
}

void TCanvas::Rectangle(const TRect& R)
{
    Rectangle(R.Left, R.Top, R.Right, R.Bottom);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    DrawFigure(FOwner, FPen, FBrush, FigureKind::Ellipse, Corners(X1, Y1, X2, Y2), nullptr);
}

void TCanvas::Ellipse(const TRect& R)
{
    Ellipse(R.Left, R.Top, R.Right, R.Bottom);
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    const Box Fig = Corners(X1, Y1, X2, Y2);
    Sweep S{};
    if (MakeSweep(Fig, X3, Y3, X4, Y4, S))
        DrawFigure(FOwner, FPen, FBrush, FigureKind::Arc, Fig, &S);
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    const Box Fig = Corners(X1, Y1, X2, Y2);
    Sweep S{};
    if (MakeSweep(Fig, X3, Y3, X4, Y4, S))
        DrawFigure(FOwner, FPen, FBrush, FigureKind::Pie, Fig, &S);
}

namespace {

// The pixels a text's glyphs cover in one font, wherever it is drawn: a box relative to the
// text's origin and one byte per pixel of it. Panel texts repeat at every redraw (names,
// units, states), and shaping and rendering them is most of a text's cost.
struct TTextShape {
    QString Font;   // QFont::key()
    QString Text;
    Box Frame;      // relative to the origin
    std::vector<std::uint8_t> Ink;
};

// Larger texts are rendered each time, and only where they meet the bitmap.
constexpr i64 MaxShapePixels = 1 << 16;
constexpr size_t ShapeCacheSize = 64;

// The advance box and the ink box together, with a little room for overhanging glyphs.
Box TextFrame(const QFontMetrics& Metrics, const QString& Text)
{
    const QRect Ink = Metrics.boundingRect(Text);
    const i64 Ascent = Metrics.ascent();
    const i64 Margin = 2;
    return Box{
        std::min<i64>(0, Ink.left()) - Margin,
        std::min<i64>(0, Ascent + Ink.top()) - Margin,
        std::max<i64>(Metrics.horizontalAdvance(Text), Ink.right() + 1) + Margin,
        std::max<i64>(Metrics.height(), Ascent + Ink.bottom() + 1) + Margin,
    };
}

// Renders Text with its origin at (OriginX, OriginY) of a transparent layer of W x H pixels;
// the glyphs' pixels are those with at least half coverage.
QImage RenderText(const QFont& Font, const QFontMetrics& Metrics, const QString& Text, i64 OriginX, i64 OriginY, i64 W, i64 H)
{
    QImage Layer(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    Layer.fill(Qt::transparent);
    QPainter Painter(&Layer);
    Painter.setFont(Font);
    Painter.setPen(Qt::white);
    Painter.drawText(QPointF(double(OriginX), double(OriginY + Metrics.ascent())), Text);
    return Layer;
}

const TTextShape* CachedShape(const QFont& Font, const QString& Text)
{
    static std::vector<TTextShape> Cache;
    static size_t Next = 0;   // the entry to replace when the cache is full
    const QString Key = Font.key();
    for (const TTextShape& S : Cache)
        if (S.Text == Text && S.Font == Key)
            return &S;
    const QFontMetrics Metrics(Font);
    const Box Frame = TextFrame(Metrics, Text);
    if (Frame.W() * Frame.H() > MaxShapePixels)
        return nullptr;
    TTextShape Shape{Key, Text, Frame, std::vector<std::uint8_t>(size_t(Frame.W() * Frame.H()))};
    const QImage Layer = RenderText(Font, Metrics, Text, -Frame.L, -Frame.T, Frame.W(), Frame.H());
    for (int LY = 0; LY < Layer.height(); ++LY) {
        const QRgb* Src = reinterpret_cast<const QRgb*>(Layer.constScanLine(LY));
        for (int LX = 0; LX < Layer.width(); ++LX)
            Shape.Ink[size_t(LY * Frame.W() + LX)] = qAlpha(Src[LX]) >= 128;
    }
    if (Cache.size() < ShapeCacheSize) {
        Cache.push_back(std::move(Shape));
        return &Cache.back();
    }
    TTextShape& Slot = Cache[Next];
    Next = (Next + 1) % ShapeCacheSize;
    Slot = std::move(Shape);
    return &Slot;
}

} // namespace

void TCanvas::TextOut(int X, int Y, const QString& Text)
{
    const Box Bm{0, 0, FOwner.Width(), FOwner.Height()};
    if (Text.isEmpty() || Bm.Empty())
        return;
    const QFont Font = FFont.ToQFont();
    const TTextShape* Shape = CachedShape(Font, Text);
    std::optional<QFontMetrics> Metrics;
    const Box Frame = Shape ? Shape->Frame : TextFrame(Metrics.emplace(Font), Text);
    const Box Placed{i64(X) + Frame.L, i64(Y) + Frame.T, i64(X) + Frame.R, i64(Y) + Frame.B};
    const Box Area = Intersect(Placed, Bm);
    if (Area.Empty())
        return;
    // Without a cached shape the glyphs are rendered into a transparent layer the size of the
    // visible part only, so the painter never sees far-away coordinates.
    QImage Layer;
    if (!Shape)
        Layer = RenderText(Font, *Metrics, Text, i64(X) - Area.L, i64(Y) - Area.T, Area.W(), Area.H());
    auto Covered = [&](i64 PX, i64 PY) {
        if (Shape)
            return Shape->Ink[size_t((PY - Placed.T) * Frame.W() + (PX - Placed.L))] != 0;
        return qAlpha(reinterpret_cast<const QRgb*>(Layer.constScanLine(int(PY - Area.T)))[PX - Area.L]) >= 128;
    };
    const TColor Color = FFont.Color();
    QImage& Image = FOwner.Image();
    uchar* Bits = Image.bits();
    const qsizetype Stride = Image.bytesPerLine();
    Box Touched{};
    for (i64 PY = Area.T; PY < Area.B; ++PY)
        for (i64 PX = Area.L; PX < Area.R; ++PX) {
            if (!Covered(PX, PY))
                continue;
            Mix(Bits + PY * Stride + PX * 3, Color, pmCopy);
            Touched = Touched.Empty() ? Box{PX, PY, PX + 1, PY + 1}
                                      : Box{std::min(Touched.L, PX), Touched.T, std::max(Touched.R, PX + 1), PY + 1};
        }
    if (!Touched.Empty())
        FOwner.Changed(ToRect(Touched));
}

int TCanvas::TextWidth(const QString& Text) const
{
    return QFontMetrics(FFont.ToQFont()).horizontalAdvance(Text);
}

int TCanvas::TextHeight(const QString&) const
{
    return QFontMetrics(FFont.ToQFont()).height();
}

namespace {

// Source index for each destination index of one axis (dest offsets 0 .. DestLen - 1).
// Sizes that differ by one copy 1:1 from the start, dropping or repeating the last source
// line, so that an area saved into a bitmap one pixel larger comes back unchanged.
// Larger differences sample the nearest source pixel centre.
i64 MapIndex(i64 Offset, i64 DestLen, i64 SrcLen)
{
    if (std::abs(DestLen - SrcLen) <= 1)
        return std::min(Offset, SrcLen - 1);
    return i64((i128(2) * Offset + 1) * SrcLen / (i128(2) * DestLen));
}

} // namespace

void TCanvas::CopyRect(const TRect& DestRect, TCanvas& Source, const TRect& SourceRect)
{
    TBitmap& Src = Source.FOwner;
    const Box D{DestRect.Left, DestRect.Top, DestRect.Right, DestRect.Bottom};
    const Box S{SourceRect.Left, SourceRect.Top, SourceRect.Right, SourceRect.Bottom};
    const Box Bm{0, 0, FOwner.Width(), FOwner.Height()};
    const Box SrcBm{0, 0, Src.Width(), Src.Height()};
    // Rectangles given right-to-left or bottom-up are empty: nothing is mirrored.
    if (D.Empty() || S.Empty() || Bm.Empty() || SrcBm.Empty())
        return;
    const Box Visible = Intersect(D, Bm);
    if (Visible.Empty())
        return;
    // Per axis: the destination pixels whose source pixel exists, and where each comes from.
    // The mapping is monotonic, so those pixels form one run.
    auto Axis = [](i64 From, i64 To, i64 DStart, i64 DLen, i64 SStart, i64 SLen, i64 SLimit,
                   std::vector<i64>& Map, i64& First) {
        Map.clear();
        First = To;
        for (i64 V = From; V < To; ++V) {
            const i64 SIdx = SStart + MapIndex(V - DStart, DLen, SLen);
            if (SIdx < 0 || SIdx >= SLimit) {
                if (!Map.empty())
                    break;
                continue;
            }
            if (Map.empty())
                First = V;
            Map.push_back(SIdx);
        }
    };
    std::vector<i64> Cols, Rows;
    i64 X0 = 0, Y0 = 0;
    Axis(Visible.L, Visible.R, D.L, D.W(), S.L, S.W(), SrcBm.R, Cols, X0);
    Axis(Visible.T, Visible.B, D.T, D.H(), S.T, S.H(), SrcBm.B, Rows, Y0);
    if (Cols.empty() || Rows.empty())
        return;

    // Reading from the picture being written: take the source rows first.
    const QImage& SrcImage = Src.Image();
    QImage Snapshot;
    const QImage* From = &SrcImage;
    if (&Src == &FOwner) {
        const i64 SY0 = *std::min_element(Rows.begin(), Rows.end()), SY1 = *std::max_element(Rows.begin(), Rows.end());
        Snapshot = SrcImage.copy(0, int(SY0), SrcImage.width(), int(SY1 - SY0 + 1));
        for (i64& R : Rows)
            R -= SY0;
        From = &Snapshot;
    }
    QImage& Image = FOwner.Image();
    uchar* Bits = Image.bits();
    const qsizetype Stride = Image.bytesPerLine();
    const bool Contiguous = Cols.size() == 1 || Cols.back() - Cols.front() == i64(Cols.size()) - 1;
    for (size_t J = 0; J < Rows.size(); ++J) {
        uchar* Dst = Bits + (Y0 + i64(J)) * Stride + X0 * 3;
        const uchar* Line = From->constScanLine(int(Rows[J]));
        if (Contiguous) {
            std::memcpy(Dst, Line + Cols.front() * 3, Cols.size() * 3);
            continue;
        }
        for (size_t I = 0; I < Cols.size(); ++I)
            std::memcpy(Dst + I * 3, Line + Cols[I] * 3, 3);
    }
    FOwner.Changed(ToRect(Box{X0, Y0, X0 + i64(Cols.size()), Y0 + i64(Rows.size())}));
}
