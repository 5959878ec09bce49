#include "scopes/SwitchScope03.h"

#include "graphics/TCanvas.h"
#include "scopes/Bevel.h"
#include "scopes/ScopeUTL.h"

#include <QObject>

namespace {

constexpr TColor PanelColor = RGBColor(200, 220, 240);

TColor LampColor(TSwitchScope::TSwitchState State)
{
    switch (State) {
    case TSwitchScope::ssOff: return RGBColor(192, 192, 192);
    case TSwitchScope::ssOn: return RGBColor(0, 255, 0);
    default: return RGBColor(255, 0, 0);
    }
}

QString StateText(TSwitchScope::TSwitchState State)
{
    switch (State) {
    case TSwitchScope::ssOff: return QStringLiteral("OFF");
    case TSwitchScope::ssOn: return QStringLiteral("ON");
    default: return QStringLiteral("ERROR");
    }
}

}  // namespace

TSwitchScope::TSwitchScope(TImage* Image, int Left, int Top) : TCustomScope(Image, Left, Top, 86, 28)
{
    FBlinkTimer = std::make_unique<QTimer>();
    FBlinkTimer->setInterval(500);
    QObject::connect(FBlinkTimer.get(), &QTimer::timeout, [this] { BlinkTimerTimer(); });
    SetTransparent(false);
    SetName(QStringLiteral("Переключатель "));
    CalcLayout();
    SetMaxValue(1);
    SetMinValue(0);
    SetValue(0);
    SetVisible(true);
}

TSwitchScope::~TSwitchScope()
{
    // Stopped and freed before the base writes the picture back; a pending tick dies with it.
    if (FBlinkTimer)
        FBlinkTimer->stop();
    FBlinkTimer.reset();
}

bool TSwitchScope::Blinking() const
{
    return FBlinkTimer && FBlinkTimer->isActive();
}

void TSwitchScope::StopBlinking()
{
    if (FBlinkTimer)
        FBlinkTimer->stop();
}

void TSwitchScope::BlinkTimerTimer()
{
    SetVisible(!Visible());
}

void TSwitchScope::UpdateLayout()
{
    if (Visible())
        SetVisible(false);
    CalcLayout();
    SetVisible(true);
}

void TSwitchScope::CalcLayout()
{
    // Measured with whatever font the last drawing left on the canvas: bold after a compact
    // drawing, so leaving the compact look lays out by the bold width once. Kept as it is.
    TCanvas& Measure = WorkBitmap().Canvas();
    const int tw = Measure.TextWidth(Name()) + 12;
    const int th = Measure.TextHeight(Name());
    if (Compact()) {
        SetSize(34, 28);
        FFaceRect = Rect(0, 0, 34, 28);
    } else {
        const int w = tw < 86 ? 86 : tw;
        const int h = th + 28;
        SetSize(w, h);
        FFaceRect = Rect(0, 0, w, h);
    }
    FLampRect = Rect(6, 6, 28, 22);
}

TSwitchScope::TSwitchState TSwitchScope::StateOf(long double X) const
{
    if (X < 0 || X > MaxValue())
        return ssError;
    if (X == 0)
        return ssOff;
    if (X > 0 && X <= MaxValue())
        return ssOn;
    return ssError;  // not a number
}

void TSwitchScope::Paint(TBitmap& Bitmap)
{
    // Saturated: a value far outside the 32-bit range shows the nearest limit, a NaN shows 0.
    const std::int32_t n = Round32(Value());

    // Stopping and starting again restarts the period: each drawing stays up a full half second.
    if (FBlinkTimer)
        FBlinkTimer->stop();

    const TSwitchState State = StateOf(Value());
    if (State == ssError && FBlinkTimer)
        FBlinkTimer->start();

    TCanvas& C = Bitmap.Canvas();

    C.Pen().SetStyle(psSolid);
    C.Pen().SetWidth(2);
    C.Brush().SetStyle(bsSolid);
    if (!Transparent()) {
        C.Brush().SetColor(PanelColor);
        Bevel(C, FFaceRect, clWhite, clBlack);
    }
    C.Brush().SetColor(LampColor(State));
    Bevel(C, FLampRect, clBlack, clWhite);

    C.Font().SetName(QStringLiteral("Tahoma"));
    C.Font().SetSize(8);
    C.Font().SetBold(true);
    C.Brush().SetStyle(bsClear);
    C.TextOut(FLampRect.Left + 4, FLampRect.Top + 1, QString::number(n));

    if (!Compact()) {
        C.TextOut(FLampRect.Right + 4, FLampRect.Top + 1, StateText(State));
        C.Font().SetBold(false);
        C.TextOut(4, FLampRect.Bottom + 1, Name());
    }
}
