#pragma once

#include "scopes/CustomScope01.h"

#include <cstdint>

// A horizontal line scale: a lamp in the zone colour, the value with its units, a bar that grows
// from the zero mark, a row of zone-coloured scale marks and the name below. The compact form is
// the lamp and the value text only.
class TLineScope : public TCustomScope {
public:
    TLineScope(TImage* Image, int Left, int Top);
    ~TLineScope() override;  // taken off the picture first, then the base clean-up

    std::optional<TScopeKind> Kind() const override { return skLine; }

    int BarWidth() const { return FBarWidth; }
    int BarHeight() const { return FBarHeight; }
    TRect LampRect() const { return FLampRect; }
    int ValueTextX() const { return FValueTextX; }
    int ValueTextY() const { return FValueTextY; }
    int ValueTextRight() const { return FValueTextRight; }
    int ValueTextBottom() const { return FValueTextBottom; }
    TRect BarRect() const { return FBarRect; }
    int NameX() const { return FNameX; }
    int NameY() const { return FNameY; }
    int NameRight() const { return FNameRight; }
    int NameBottom() const { return FNameBottom; }
    TRect PanelRect() const { return FPanelRect; }
    int ZeroX() const { return FZeroX; }
    long double PixelsPerUnit() const { return FPixelsPerUnit; }

    void CalcPixelsPerUnit();
    // Length in pixels of the bar for X, clamped to the range; never negative.
    std::int32_t ValueToPixels(long double X) const;

protected:
    void UpdateScale() override;
    void UpdateLayout() override;
    void Paint(TBitmap& Bitmap) override;
    void PaintTicks(TBitmap& Bitmap);

private:
    void UpdateZero();

    // Zero until the constructor sets them: the name is laid out once before that.
    int FBarWidth = 0;
    int FBarHeight = 0;
    TRect FLampRect;
    int FValueTextX = 0;
    int FValueTextY = 0;
    int FValueTextRight = 0;
    int FValueTextBottom = 0;
    TRect FBarRect;
    int FNameX = 0;
    int FNameY = 0;
    int FNameRight = 0;
    int FNameBottom = 0;
    TRect FPanelRect;
    int FZeroX = 0;
    long double FPixelsPerUnit = 0;
};
