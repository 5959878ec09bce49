#pragma once

#include "scopes/CustomScope01.h"

#include <cstdint>

// The ring's looks, as numbers of Style; any other number shows the face and the scale only.
enum TRingStyle : std::uint8_t { rsArc = 2, rsSector = 3 };

// The round dial: a fixed 110 × 110 square showing Value as an angle from 3 o'clock,
// counter-clockwise for positive values and clockwise for negative ones, with a dot scale
// in zone colours. rsArc draws a coloured arc, rsSector a pale sector with a needle.
class TRingScope : public TCustomScope {
public:
    TRingScope(TImage* Image, int Left, int Top);
    ~TRingScope() override;  // hides the ring, then the base releases the rest

    std::optional<TScopeKind> Kind() const override { return skRing; }

    int RingSize() const { return FRingSize; }
    int CenterX() const { return FCenterX; }
    int CenterY() const { return FCenterY; }
    int OuterRadius() const { return FOuterRadius; }
    int ScaleRadius() const { return FScaleRadius; }
    int PointerRadius() const { return FPointerRadius; }
    int InnerRadius() const { return FInnerRadius; }
    int ZeroMarkLength() const { return FZeroMarkLength; }
    // The zero point and the value point of the last drawing, y counted upward.
    int StartDX() const { return FStartDX; }
    int StartDY() const { return FStartDY; }
    int EndDX() const { return FEndDX; }
    int EndDY() const { return FEndDY; }

protected:
    void UpdateLayout() override {}  // nothing of the ring depends on style, compactness or name
    void Paint(TBitmap& Bitmap) override;

    void DrawFace(TBitmap& Bitmap);
    void DrawValue(TBitmap& Bitmap, long double V);
    void DrawArc(TCanvas& C, long double V);
    void DrawSector(TCanvas& C, long double V);
    void DrawTexts(TCanvas& C, long double V);
    void DrawScale(long double V);
    void CalcArcPoints(int R);

    // The larger of the two range magnitudes: the value that reaches 270°.
    long double FullScale() const;

private:
    // The arc's two end points on the canvas, in the counter-clockwise order the arc takes.
    void ArcEnds(long double V, int& X3, int& Y3, int& X4, int& Y4) const;

    int FRingSize = 0;
    int FCenterX = 0;
    int FCenterY = 0;
    int FOuterRadius = 0;
    int FScaleRadius = 0;
    int FPointerRadius = 0;
    int FInnerRadius = 0;
    int FZeroMarkLength = 0;
    int FStartDX = 0;
    int FStartDY = 0;
    int FEndDX = 0;
    int FEndDY = 0;
};
