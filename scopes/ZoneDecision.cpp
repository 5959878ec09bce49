#include "scopes/ZoneDecision.h"

std::optional<TValueZone> DecideZone(TValueControl Mode, const TZoneBounds& Bounds, long double X)
{
    if (X < Bounds.Min || X > Bounds.Max)
        return std::nullopt;

    // Zero belongs to the positive side.
    const bool Positive = X >= 0;
    const TValueZone Normal = Positive ? vzPositive : vzNegative;
    if (Mode != vcThreshold && Mode != vcTolerance)
        return Normal;

    // A side is controlled only once its end bound is set. The band runs from the start bound
    // (included) towards the end bound (excluded); an unset start bound leaves no band.
    bool Controlled, InBand, PastEnd;
    if (Positive) {
        Controlled = !(Bounds.EndPos <= 0);
        InBand = Bounds.BegPos > 0 && Bounds.BegPos <= X && X < Bounds.EndPos;
        PastEnd = X >= Bounds.EndPos;
    } else {
        Controlled = !(Bounds.EndNeg >= 0);
        InBand = Bounds.BegNeg < 0 && Bounds.EndNeg < X && X <= Bounds.BegNeg;
        PastEnd = X <= Bounds.EndNeg;
    }
    if (!Controlled)
        return Normal;

    // Threshold control warns inside the band; tolerance control wants the value there.
    if (Mode == vcThreshold)
        return InBand ? vzWarning : PastEnd ? vzAlarm : Normal;
    return InBand ? Normal : vzAlarm;
}
