#include "trend/TrendBands.h"

#include <algorithm>

TTrendZone TrendZoneOf(TValueControl Mode, const TZoneBounds& Bounds, double X)
{
    const std::optional<TValueZone> Zone = DecideZone(Mode, Bounds, X);
    if (Zone == vzWarning)
        return TTrendZone::Warning;
    if (Zone == vzAlarm)
        return TTrendZone::Alarm;
    return TTrendZone::Normal;
}

std::vector<TTrendBand> TrendBands(TValueControl Mode, const TZoneBounds& Bounds)
{
    const double Min = double(Bounds.Min), Max = double(Bounds.Max);
    if (!(Min < Max))
        return {};
    // The control's zones change only at its bounds and at zero: one decision inside each piece
    // between them gives the piece's zone, so the control's own rule is the only one.
    std::vector<double> Cuts{Min, Max, 0.0};
    for (const long double B : {Bounds.BegNeg, Bounds.EndNeg, Bounds.BegPos, Bounds.EndPos})
        Cuts.push_back(double(B));
    std::erase_if(Cuts, [&](double C) { return !(C >= Min && C <= Max); });
    std::sort(Cuts.begin(), Cuts.end());
    Cuts.erase(std::unique(Cuts.begin(), Cuts.end()), Cuts.end());
    std::vector<TTrendBand> Bands;
    for (std::size_t I = 0; I + 1 < Cuts.size(); ++I) {
        const TTrendZone Zone = TrendZoneOf(Mode, Bounds, (Cuts[I] + Cuts[I + 1]) / 2);
        if (!Bands.empty() && Bands.back().Zone == Zone)
            Bands.back().Hi = Cuts[I + 1];
        else
            Bands.push_back({Cuts[I], Cuts[I + 1], Zone});
    }
    return Bands;
}
