/*
 * Builds, once and on first call, the fixed list of trend ranges as a label and a length in
 * milliseconds, from ten minutes to thirty days.
 */
#include "trend/TrendRanges.h"

const std::vector<TTrendRange>& TrendRanges()
{
    constexpr qint64 Minute = 60'000, Hour = 60 * Minute, Day = 24 * Hour;
    static const std::vector<TTrendRange> Ranges{
        {QStringLiteral("10 мин"), 10 * Minute}, {QStringLiteral("1 ч"), Hour},
        {QStringLiteral("8 ч"), 8 * Hour},       {QStringLiteral("24 ч"), Day},
        {QStringLiteral("7 сут"), 7 * Day},      {QStringLiteral("30 сут"), 30 * Day},
    };
    return Ranges;
}
