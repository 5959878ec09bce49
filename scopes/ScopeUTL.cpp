#include "scopes/ScopeUTL.h"

#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <vector>

std::int64_t Round(long double X)
{
    if (std::isnan(X))
        return 0;
    // 2^63 - 1 is exact in the 64-bit mantissa; anything from there up would overflow llrintl.
    if (X >= 9223372036854775807.0L)
        return std::numeric_limits<std::int64_t>::max();
    if (X <= -9223372036854775808.0L)
        return std::numeric_limits<std::int64_t>::min();
    // The default rounding mode sends an exact half to the even neighbour.
    return llrintl(X);
}

std::int32_t Round32(long double X)
{
    const std::int64_t R = Round(X);
    if (R > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (R < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(R);
}

void SinCos(long double Angle, long double& Sin, long double& Cos)
{
    sincosl(Angle, &Sin, &Cos);
}

namespace {

// printf under the "C" numeric locale, whatever the process locale is; the separator is ours to set.
locale_t ClassicNumericLocale()
{
    static const locale_t Loc = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return Loc;
}

}  // namespace

QString FormatFloat(long double Value, int Width, int Decimals)
{
    if (Width < 0)
        Width = 0;
    if (Decimals < 0)
        Decimals = 0;

    const locale_t Old = uselocale(ClassicNumericLocale());
    char Small[64];
    int N = std::snprintf(Small, sizeof Small, "%*.*Lf", Width, Decimals, Value);
    QString Text;
    if (N >= 0 && std::size_t(N) < sizeof Small) {
        Text = QString::fromLatin1(Small, N);
    } else if (N > 0) {
        std::vector<char> Big(std::size_t(N) + 1);
        std::snprintf(Big.data(), Big.size(), "%*.*Lf", Width, Decimals, Value);
        Text = QString::fromLatin1(Big.data(), N);
    }
    uselocale(Old);

    const QString Point = QLocale().decimalPoint();
    if (Point != QLatin1String("."))
        Text.replace(QLatin1Char('.'), Point);
    return Text;
}
