/*
 * Reads a history query's id, from and to and, for a trend, points. Each parameter goes through
 * Single, which refuses a name that is repeated or a required one that is missing. Parsing stops
 * at the first bad parameter and leaves its Russian reason.
 */
#include "operator/web/HistoryParams.h"

#include "operator/web/HttpRequest.h"

#include <charconv>

namespace {

// A whole number of at most 16 digits within [0, Max].
bool Whole(const QByteArray& Text, qint64 Max, qint64& Value)
{
    // Digits only, so no sign, space or plus is accepted. Sixteen digits stay far below qint64's
    // limit, so from_chars cannot overflow before the Max check; "0042" reads as 42.
    if (Text.isEmpty() || Text.size() > 16)
        return false;
    for (const char C : Text)
        if (C < '0' || C > '9')
            return false;
    const auto [End, Code] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Code == std::errc() && End == Text.data() + Text.size() && Value <= Max;
}

bool Single(QByteArrayView Query, const char* Name, bool Required, TQueryValue& Value, QString& Reason)
{
    Value = QueryValue(Query, Name);
    if (Value.Many)
        Reason = QStringLiteral("Запрос: параметр %1 указан несколько раз.").arg(QLatin1String(Name));
    else if (Required && !Value.Present)
        Reason = QStringLiteral("Запрос: нужен параметр %1.").arg(QLatin1String(Name));
    // Success is judged by Reason staying empty, so Reason must be empty on entry;
    // ParseHistoryParams clears it first.
    return Reason.isEmpty();
}

bool ReadId(QByteArrayView Query, THistoryParams& P, QString& Reason)
{
    TQueryValue Id;
    if (!Single(Query, "id", true, Id, Reason))
        return false;
    P.Id = QString::fromUtf8(Id.Value);
    // fromUtf8 replaces invalid bytes, so comparing the re-encoded id with the raw bytes refuses
    // any id that is not valid UTF-8.
    bool Plain = !Id.Value.isEmpty() && Id.Value.size() <= MaxHistoryIdBytes && P.Id.toUtf8() == Id.Value;
    for (const QChar C : P.Id)
        Plain = Plain && !C.isNull() && C.category() != QChar::Other_Control;
    if (!Plain)
        Reason = QStringLiteral("Запрос: параметр id — непустой идентификатор индикатора в UTF-8 не длиннее %1 байт "
                                "без управляющих знаков.")
                     .arg(MaxHistoryIdBytes);
    return Plain;
}

bool ReadTimes(QByteArrayView Query, THistoryParams& P, QString& Reason)
{
    TQueryValue From;
    TQueryValue To;
    if (!Single(Query, "from", true, From, Reason) || !Single(Query, "to", true, To, Reason))
        return false;
    const QString Bad = QStringLiteral("Запрос: параметр %1 — время в миллисекундах от 1970 года, целое от 0 до %2.");
    // Both times must be whole milliseconds within [0, MaxHistoryTimeMs], and to must be strictly
    // later: from=5 with to=5 is refused.
    if (!Whole(From.Value, MaxHistoryTimeMs, P.FromMs))
        Reason = Bad.arg(QStringLiteral("from")).arg(MaxHistoryTimeMs);
    else if (!Whole(To.Value, MaxHistoryTimeMs, P.ToMs))
        Reason = Bad.arg(QStringLiteral("to")).arg(MaxHistoryTimeMs);
    else if (P.ToMs <= P.FromMs)
        Reason = QStringLiteral("Запрос: параметр to должен быть больше from.");
    return Reason.isEmpty();
}

bool ReadPoints(QByteArrayView Query, THistoryParams& P, QString& Reason)
{
    TQueryValue Points;
    if (!Single(Query, "points", false, Points, Reason))
        return false;
    qint64 N = DefaultTrendPoints;
    // An absent points keeps the default of 1000. "0" passes Whole but fails N < 1, and 10001
    // fails Whole.
    if (Points.Present && (!Whole(Points.Value, MaxTrendPoints, N) || N < 1)) {
        Reason = QStringLiteral("Запрос: параметр points — целое от 1 до %1.").arg(MaxTrendPoints);
        return false;
    }
    P.Points = int(N);
    return true;
}

}  // namespace

bool ParseHistoryParams(QByteArrayView Query, bool Trend, THistoryParams& P, QString& Reason)
{
    // P starts from its defaults, so rows keep Points at 0. On failure P may still hold the
    // parameters read before the bad one.
    P = THistoryParams();
    Reason.clear();
    if (!ReadId(Query, P, Reason) || !ReadTimes(Query, P, Reason))
        return false;
    if (Trend)
        return ReadPoints(Query, P, Reason);
    // Rows carry no points: one given is a mistake worth saying.
    if (QueryValue(Query, "points").Present) {
        Reason = QStringLiteral("Запрос: у /history.csv нет параметра points.");
        return false;
    }
    return true;
}
