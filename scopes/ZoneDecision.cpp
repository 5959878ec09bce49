#include "scopes/ZoneDecision.h"

std::optional<TValueZone> DecideZone(TValueControl Mode, const TZoneBounds& Bounds, long double X)
{
    if (X < Bounds.MinValue || X > Bounds.MaxValue)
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
        Controlled = !(Bounds.EndPosBound <= 0);
        InBand = Bounds.BegPosBound > 0 && Bounds.BegPosBound <= X && X < Bounds.EndPosBound;
        PastEnd = X >= Bounds.EndPosBound;
    } else {
        Controlled = !(Bounds.EndNegBound >= 0);
        InBand = Bounds.BegNegBound < 0 && Bounds.EndNegBound < X && X <= Bounds.BegNegBound;
        PastEnd = X <= Bounds.EndNegBound;
    }
    if (!Controlled)
        return Normal;

    // Threshold control warns inside the band; tolerance control wants the value there.
    if (Mode == vcThreshold)
        return InBand ? vzWarning : PastEnd ? vzAlarm : Normal;
    return InBand ? Normal : vzAlarm;
}
