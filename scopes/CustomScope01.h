#pragma once

#include "graphics/TBitmap.h"
#include "graphics/TImage.h"
#include "scopes/ScopeKind.h"
#include "scopes/ScopeRange.h"
#include "scopes/ZoneDecision.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum TZonePalette : std::uint8_t { zpStandard = 0, zpPale = 1, zpMedium = 2 };

class TCustomScope;
using TScopeValueEvent = std::function<void(TCustomScope* Sender, long double Value)>;

// The colour of a zone in a palette; black for any other palette or zone number.
TColor ZoneColor(TZonePalette Palette, TValueZone Zone);

// Base of every indicator: geometry, look, the saved background under it and the value side.
// An indicator paints straight into the picture of a TImage; whatever it covers is saved first
// and written back when it is hidden, moved, laid out anew or destroyed.
class TCustomScope {
public:
    virtual ~TCustomScope();  // filter to 0, picture written back, bitmaps freed
    TCustomScope(const TCustomScope&) = delete;
    TCustomScope& operator=(const TCustomScope&) = delete;

    // Fields, read-only from outside.
    TImage* Image() const { return FImage; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TRect BoundsRect() const { return FBoundsRect; }
    const TBitmap& Background() const { return *FBackground; }
    TBitmap& WorkBitmap() const { return *FWorkBitmap; }
    bool Visible() const { return FVisible; }
    bool Transparent() const { return FTransparent; }
    std::uint8_t Style() const { return FStyle; }
    bool Compact() const { return FCompact; }
    const QString& Name() const { return FName; }
    long double MaxValue() const { return FRange.Max; }
    long double MinValue() const { return FRange.Min; }
    long double EndPosBound() const { return FRange.EndPos; }
    long double BegPosBound() const { return FRange.BegPos; }
    long double BegNegBound() const { return FRange.BegNeg; }
    long double EndNegBound() const { return FRange.EndNeg; }
    TValueControl ControlMode() const { return FControlMode; }
    TScopeRange ZoneBounds() const { return FRange; }
    const TScopeValueEvent& OnWarning() const { return FOnWarning; }
    const TScopeValueEvent& OnAlarm() const { return FOnAlarm; }
    const std::vector<long double>& FilterBuffer() const { return FFilterBuffer; }
    int FilterCount() const { return FFilterCount; }
    const QString& Units() const { return FUnits; }
    long double Value() const { return FValue; }

    // The kind this indicator is; none for a class of some other program's own.
    virtual std::optional<TScopeKind> Kind() const { return std::nullopt; }
    // Whether its own timer is hiding and showing it (a switch in error), and a stop to that while
    // something else draws over it; its next drawing starts it again.
    virtual bool Blinking() const { return false; }
    virtual void StopBlinking() {}

    void SetOnWarning(TScopeValueEvent Handler) { FOnWarning = std::move(Handler); }
    void SetOnAlarm(TScopeValueEvent Handler) { FOnAlarm = std::move(Handler); }

    // Look, place and size; each change runs the change protocol.
    void SetVisible(bool Value);
    void SetTransparent(bool Value);
    void SetCompact(bool Value);
    void SetStyle(std::uint8_t Value);
    void SetName(const QString& Value);
    void SetUnits(const QString& Value);
    void SetSize(int Width, int Height);
    void SetPosition(int Left, int Top);
    void Redraw();
    void SaveBackground();
    // Takes the picture into the saved background only where Part (picture coordinates) lies,
    // the rest as it was: for a composer that rebuilt the picture under the indicator in Part.
    void SaveBackgroundPart(const TRect& Part);
    void RestoreBackground();

    // Value side.
    void SetMaxValue(long double X);
    void SetMinValue(long double X);
    void SetEndPosBound(long double X);
    void SetBegPosBound(long double X);
    void SetBegNegBound(long double X);
    void SetEndNegBound(long double X);
    void SetControlMode(TValueControl Mode);
    // The range and all four bounds exactly as Range holds them, none judged against another:
    // an indicator's own values brought back (undo, a copy). The setters above would correct a
    // bound that the range was narrowed under after it was set.
    void RestoreZoneBounds(const TScopeRange& Range);
    // The colour of the value's zone; a warning or alarm zone fires its event each time.
    TColor ValueColor(TZonePalette Palette, long double X);
    void DoWarning(long double X);
    void DoAlarm(long double X);
    void SetFilterLength(int Length);
    int GetFilterLength() const { return int(FFilterBuffer.size()); }
    void SetValue(long double X);
    // X through the filter, counted as SetValue counts it: what SetValue would show. None for NaN,
    // and when opposite infinities in the window average to NaN (the shown value stays then).
    // Every value an indicator takes goes through here, whoever shows it.
    std::optional<long double> FilterValue(long double X);
    // Shows X as it is, past the filter, whose samples stay as they were.
    void ShowValue(long double X);
    long double FilterAverage(long double X);
    void ShiftFilter();

protected:
    TCustomScope(TImage* Image, int Left, int Top, int Width, int Height);

    // The three hooks of a concrete indicator, in this order.
    virtual void UpdateScale() {}
    virtual void UpdateLayout() {}
    virtual void Paint(TBitmap& Bitmap) = 0;

private:
    // Hide, store, hook, show again as before.
    template <class Store> void ChangeProtocol(Store&& StoreValues);

    TImage* FImage;
    int FLeft;
    int FTop;
    int FWidth;
    int FHeight;
    TRect FBoundsRect;
    std::unique_ptr<TBitmap> FBackground;
    std::unique_ptr<TBitmap> FWorkBitmap;
    bool FVisible = false;
    bool FTransparent = false;
    std::uint8_t FStyle = 0;
    bool FCompact = false;
    QString FName;
    TScopeRange FRange;
    TValueControl FControlMode = vcOff;
    TScopeValueEvent FOnWarning;
    TScopeValueEvent FOnAlarm;
    std::vector<long double> FFilterBuffer;
    int FFilterCount = 0;
    QString FUnits;
    long double FValue = 0;
};
