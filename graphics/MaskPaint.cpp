#include "graphics/MaskPaint.h"
#include "graphics/PixelMix.h"
#include "graphics/TBitmap.h"

#include <algorithm>

namespace raster {

namespace {

// One row of a mask over the columns [L, R): the row's bytes for those columns, or nothing
// where the mask does not reach (then every pixel counts as unset).
struct MaskRow {
    const std::uint8_t* Bits = nullptr;  // indexed by X - L
    i64 L = 0, R = 0;                    // the columns the mask covers on this row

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

}  // namespace

void PaintMasks(TBitmap& Bitmap, const Mask* Pen, TColor PenColor, const Mask* Fill, TColor BrushColor, TPenMode Mode)
{
    const Box Bm{0, 0, Bitmap.Width(), Bitmap.Height()};
    Box Area{};
    auto Unite = [&](const Box& A) {
        if (A.Empty())
            return;
        Area = Area.Empty()
                 ? A
                 : Box{std::min(Area.L, A.L), std::min(Area.T, A.T), std::max(Area.R, A.R), std::max(Area.B, A.B)};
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
            PaintRow(Line, FillRow, Area.L, Area.R, BrushColor, Mode, Mode == pmNotXor ? &PenRow : nullptr, First,
                     Last);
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

}  // namespace raster
