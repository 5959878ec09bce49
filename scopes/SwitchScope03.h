#pragma once

#include "scopes/CustomScope01.h"

#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

// A two-state lamp on a small raised panel: silver OFF at 0, green ON up to MaxValue, red ERROR
// outside 0..MaxValue. In ERROR it blinks: its own timer flips its visibility every 500 ms.
class TSwitchScope : public TCustomScope {
public:
    enum TSwitchState : std::uint8_t { ssOff, ssOn, ssError };

    TSwitchScope(TImage* Image, int Left, int Top);
    ~TSwitchScope() override;  // the timer goes first, so no tick can reach a dying switch

    std::optional<TScopeKind> Kind() const override { return skSwitch; }
    bool Blinking() const override;
    void StopBlinking() override;

    QTimer* BlinkTimer() const { return FBlinkTimer.get(); }
    TRect LampRect() const { return FLampRect; }
    TRect FaceRect() const { return FFaceRect; }

    // The blink timer's tick.
    void BlinkTimerTimer();

protected:
    void UpdateLayout() override;
    void Paint(TBitmap& Bitmap) override;

private:
    void CalcLayout();
    TSwitchState StateOf(long double X) const;

    std::unique_ptr<QTimer> FBlinkTimer;
    TRect FLampRect;
    TRect FFaceRect;
};
