/*
 * Maps each TValueQuality to a recording token and a Russian name, and maps a token back to its
 * value. Parsing compares the input against QualityToken for each of the four values in turn, so
 * the token table exists in one place only.
 */
#include "panel/ValueQuality.h"

#include <array>

namespace {

constexpr std::array<TValueQuality, 4> All = {TValueQuality::Good, TValueQuality::Stale, TValueQuality::Bad,
                                              TValueQuality::Offline};

}  // namespace

const char* QualityToken(TValueQuality Quality)
{
    switch (Quality) {
    case TValueQuality::Good: return "good";
    case TValueQuality::Stale: return "stale";
    case TValueQuality::Bad: return "bad";
    case TValueQuality::Offline: return "offline";
    }
    // A value outside the enum, such as a cast integer, falls back to "offline".
    return "offline";
}

std::optional<TValueQuality> QualityFromToken(QStringView Token)
{
    for (const TValueQuality Q : All) {
        if (Token == QLatin1String(QualityToken(Q)))
            return Q;
    }
    // Matching is exact and case-sensitive. Any other token, including an empty one, gives
    // nullopt.
    return std::nullopt;
}

QString QualityName(TValueQuality Quality)
{
    switch (Quality) {
    case TValueQuality::Good: return QStringLiteral("в порядке");
    case TValueQuality::Stale: return QStringLiteral("устарело");
    case TValueQuality::Bad: return QStringLiteral("ошибка в данных");
    case TValueQuality::Offline: return QStringLiteral("нет связи");
    }
    // A value outside the enum has no name.
    return QString();
}
