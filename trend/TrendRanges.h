#pragma once

#include <QString>

#include <vector>

// The ranges a trend offers: «10 мин» to «30 сут».
struct TTrendRange {
    QString Label;
    qint64 Ms = 0;
};
const std::vector<TTrendRange>& TrendRanges();

// The shortest and longest span the wheel zooms to.
inline constexpr qint64 TrendMinSpanMs = 60'000;
inline constexpr qint64 TrendMaxSpanMs = 366LL * 24 * 3600'000;
