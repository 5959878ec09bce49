#include "graphics/StretchCopy.h"
#include "graphics/PixelBox.h"
#include "graphics/TBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace raster {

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

}  // namespace

void StretchCopy(TBitmap& Dest, const TRect& DestRect, const TBitmap& Src, const TRect& SourceRect)
{
    const Box D{DestRect.Left, DestRect.Top, DestRect.Right, DestRect.Bottom};
    const Box S{SourceRect.Left, SourceRect.Top, SourceRect.Right, SourceRect.Bottom};
    const Box Bm{0, 0, Dest.Width(), Dest.Height()};
    const Box SrcBm{0, 0, Src.Width(), Src.Height()};
    // Rectangles given right-to-left or bottom-up are empty: nothing is mirrored.
    if (D.Empty() || S.Empty() || Bm.Empty() || SrcBm.Empty())
        return;
    const Box Visible = Intersect(D, Bm);
    if (Visible.Empty())
        return;
    // Per axis: the destination pixels whose source pixel exists, and where each comes from.
    // The mapping is monotonic, so those pixels form one run.
    auto Axis = [](i64 From, i64 To, i64 DStart, i64 DLen, i64 SStart, i64 SLen, i64 SLimit, std::vector<i64>& Map,
                   i64& First) {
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
    if (&Src == &Dest) {
        const i64 SY0 = *std::min_element(Rows.begin(), Rows.end()), SY1 = *std::max_element(Rows.begin(), Rows.end());
        Snapshot = SrcImage.copy(0, int(SY0), SrcImage.width(), int(SY1 - SY0 + 1));
        for (i64& R : Rows)
            R -= SY0;
        From = &Snapshot;
    }
    QImage& Image = Dest.Image();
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
    Dest.Changed(ToRect(Box{X0, Y0, X0 + i64(Cols.size()), Y0 + i64(Rows.size())}));
}

}  // namespace raster
