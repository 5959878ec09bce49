/*
 * Turns a signal text such as steps:…, ramp:…, sine:…, csv:FILE or sweep into a TSignal that gives
 * one value per tick. MakeSignal splits the text at its first ':' and passes the rest to the maker
 * for that kind. Steps, sweep and csv share WithLevels and CountLevels, which fix the tick count
 * from the hold and --ticks; ramp and sine work out their own counts. Each maker refuses, with the
 * reason in Error, a signal longer than MaxSignalTicks that --ticks does not bound.
 */
#include "check/CheckSignal.h"

#include "check/CheckNumbers.h"
#include "codecs/SystemReason.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

long double TSignal::At(std::uint64_t Tick) const
{
    switch (Kind) {
    case TSignalKind::Steps:
    // The index is capped at the last level, which then holds for any tick beyond the levels'
    // span.
    case TSignalKind::Sweep: return Levels[std::size_t(std::min<std::uint64_t>(LevelIndex(Tick), Levels.size() - 1))];
    // Csv holds each value for one tick and its Count never exceeds the value count, so Tick
    // indexes the values directly.
    case TSignalKind::Csv: return Levels[std::size_t(Tick)];
    // Example: ramp:0:1:0.1 has 11 ticks. At tick 10 the value 10 × 0.1 lies within a billionth of
    // a step of 1, so the ramp returns 1 exactly.
    case TSignalKind::Ramp:
        // Each value from the start, so no rounding piles up; the last one is TO exactly.
        return Tick + 1 == Count && std::fabs(From + (long double)Tick * Step - To) <= std::fabs(Step) * 1e-9L
                 ? To
                 : From + (long double)Tick * Step;
    case TSignalKind::Sine:
        // Period is counted in ticks and need not be whole; the sine swings around Offset.
        return Offset + Amplitude * std::sin(2 * std::numbers::pi_v<long double> * (long double)Tick / Period);
    }
    return 0;
}

namespace {

QString Bad(const QString& SignalText, const QString& Why)
{
    return QStringLiteral("Сигнал «%1»: %2.").arg(SignalText, Why);
}

// The ticks a list of levels fills, each held Hold ticks; false when there are too many.
bool CountLevels(TSignal& S, std::uint64_t PerLevel, const TSignalRequest& R, QString& Error)
{
    const std::uint64_t N = S.Levels.size();
    if (N == 0) {
        Error = Bad(R.SignalText, QStringLiteral("нет ни одного значения"));
        return false;
    }
    // The product is taken in long double, so a huge list or hold cannot wrap around before the
    // limit test.
    const long double Total = (long double)N * (long double)PerLevel;
    // With --ticks the count is the smaller of the levels' span and --ticks, and the limit does
    // not apply.
    if (R.Ticks)
        S.Count = Total < (long double)*R.Ticks ? N * PerLevel : *R.Ticks;
    else if (Total > (long double)MaxSignalTicks) {
        Error =
            Bad(R.SignalText, QStringLiteral("больше %1 тактов; ограничьте их параметром --ticks").arg(MaxSignalTicks));
        return false;
    } else
        S.Count = N * PerLevel;
    return true;
}

// Example: "1,5;2" splits at ';' into the items "1,5" and "2", while "1,5,2" gives three items.
std::optional<std::vector<long double>> ParseList(const QString& SignalText, QStringView List, QString& Error)
{
    // Values are separated by ',' or ';'; a decimal comma then needs ';' between values.
    const QChar Sep = List.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    std::vector<long double> Values;
    for (const QStringView Item : List.split(Sep)) {
        const std::optional<long double> V = ParseReal(Item);
        if (!V) {
            Error = Bad(SignalText, QStringLiteral("«%1» — не число").arg(Item.toString()));
            return std::nullopt;
        }
        Values.push_back(*V);
    }
    return Values;
}

std::optional<long double> Real(const QString& SignalText, QStringView Text, const QString& What, QString& Error)
{
    const std::optional<long double> V = ParseReal(Text);
    if (!V)
        Error = Bad(SignalText, QStringLiteral("%1 «%2» — не число").arg(What, Text.toString()));
    return V;
}

}  // namespace

std::vector<long double> SweepLevels(const TZoneBounds& B)
{
    std::vector<long double> Points{B.Min, B.Max};
    // A bound is set once it leaves zero.
    for (const long double Bound : {B.EndPos, B.BegPos, B.BegNeg, B.EndNeg})
        if (Bound != 0)
            Points.push_back(Bound);
    // Each point is probed just below, at and just above, one millionth of the range apart. On a
    // 0…100 scale a bound at 80 gives 79.9999, 80 and 80.0001. Sorting and unique then merge
    // values that coincide.
    const long double Eps = (B.Max - B.Min) * 1e-6L;
    std::vector<long double> Levels;
    for (const long double P : Points) {
        Levels.push_back(P - Eps);
        Levels.push_back(P);
        Levels.push_back(P + Eps);
    }
    std::sort(Levels.begin(), Levels.end());
    Levels.erase(std::unique(Levels.begin(), Levels.end()), Levels.end());
    return Levels;
}

std::optional<std::vector<long double>> ParseCsvValues(const QString& Text, const QString& FileName, QString& Error)
{
    QStringList Lines = Text.split(QLatin1Char('\n'));
    for (QString& L : Lines)
        if (L.endsWith(QLatin1Char('\r')))
            L.chop(1);

    // One separator is chosen for the whole text: ';' if present, otherwise a tab, otherwise maybe
    // a comma. A null Sep means each line is a single field.
    QChar Sep;
    if (Text.contains(QLatin1Char(';')))
        Sep = QLatin1Char(';');
    else if (Text.contains(QLatin1Char('\t')))
        Sep = QLatin1Char('\t');
    else {
        // Commas split columns unless every data line is one number with a decimal comma.
        bool Whole = true;
        // A first line without commas may be skipped as a header. Any other line that does not
        // parse as one number means commas split columns.
        bool First = true;
        for (const QString& L : Lines) {
            if (L.trimmed().isEmpty())
                continue;
            // Only a first line without commas may be a header of one column.
            if (!ParseReal(L) && !(First && !L.contains(QLatin1Char(',')))) {
                Whole = false;
                break;
            }
            First = false;
        }
        if (!Whole)
            Sep = QLatin1Char(',');
    }

    std::vector<long double> Values;
    bool First = true;
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        const QString& L = Lines[I];
        if (L.trimmed().isEmpty())
            continue;
        // The value is always a line's last field, so rows of "time;value" yield the value column.
        QString Field = Sep.isNull() ? L : L.section(Sep, -1);
        Field = Field.trimmed();
        // Surrounding double quotes are stripped, so "3.5" in quotes reads as 3.5.
        if (Field.size() >= 2 && Field.startsWith(QLatin1Char('"')) && Field.endsWith(QLatin1Char('"')))
            Field = Field.mid(1, Field.size() - 2);
        const std::optional<long double> V = ParseReal(Field);
        // Only the first non-empty line may fail as a header. A later bad field stops the parse,
        // and its line number counts from 1 with blank lines included.
        const bool Header = First;
        First = false;
        if (!V) {
            if (Header)
                continue;
            Error = QStringLiteral("Файл «%1», строка %2: «%3» — не число.").arg(FileName).arg(I + 1).arg(Field);
            return std::nullopt;
        }
        Values.push_back(*V);
    }
    return Values;
}

namespace {

// What a signal text says: its kind, and what follows the first ':' (none without one).
struct TSignalText {
    const TSignalRequest& Request;
    QString Kind;
    std::optional<QStringView> Params;

    const QString& Text() const { return Request.SignalText; }
};

TSignal Start(TSignalKind Kind, const TSignalRequest& R)
{
    TSignal S;
    S.Kind = Kind;
    // A hold of 0 becomes 1, so every level lasts at least one tick.
    S.Hold = std::max<std::uint64_t>(R.Hold, 1);
    return S;
}

// A signal made of levels: steps, sweep and csv differ only in where the levels come from.
std::optional<TSignal> WithLevels(TSignalKind Kind, std::vector<long double> Levels, std::uint64_t PerLevel,
                                  const TSignalRequest& R, QString& Error)
{
    TSignal S = Start(Kind, R);
    S.Levels = std::move(Levels);
    // PerLevel 0 means use the hold: steps and sweep pass 0, and csv passes 1 so its values ignore
    // the hold.
    if (!CountLevels(S, PerLevel == 0 ? S.Hold : PerLevel, R, Error))
        return std::nullopt;
    return S;
}

std::optional<TSignal> MakeSteps(const TSignalText& Signal, QString& Error)
{
    // Parameters that are present but blank count as missing.
    if (!Signal.Params || Signal.Params->trimmed().isEmpty()) {
        Error = Bad(Signal.Text(), QStringLiteral("нужны значения: steps:V1,V2,…"));
        return std::nullopt;
    }
    std::optional<std::vector<long double>> L = ParseList(Signal.Text(), *Signal.Params, Error);
    if (!L)
        return std::nullopt;
    return WithLevels(TSignalKind::Steps, std::move(*L), 0, Signal.Request, Error);
}

std::optional<TSignal> MakeSweep(const TSignalText& Signal, QString& Error)
{
    // Sweep takes its levels from the indicator's bounds, so any ':' after it is refused.
    if (Signal.Params) {
        Error = Bad(Signal.Text(), QStringLiteral("у sweep нет параметров"));
        return std::nullopt;
    }
    return WithLevels(TSignalKind::Sweep, SweepLevels(Signal.Request.Bounds), 0, Signal.Request, Error);
}

std::optional<TSignal> MakeCsv(const TSignalText& Signal, QString& Error)
{
    // Everything after the first ':' is the file name, so a name containing ':' stays whole.
    const QString FileName = Signal.Params ? Signal.Params->toString() : QString();
    if (FileName.isEmpty()) {
        Error = Bad(Signal.Text(), QStringLiteral("нужен файл: csv:FILE"));
        return std::nullopt;
    }
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Не удалось прочитать файл сигнала «%1»: %2.").arg(FileName, DeviceErrorText(File));
        return std::nullopt;
    }
    std::optional<std::vector<long double>> L = ParseCsvValues(QString::fromUtf8(File.readAll()), FileName, Error);
    if (!L)
        return std::nullopt;
    return WithLevels(TSignalKind::Csv, std::move(*L), 1, Signal.Request, Error);
}

// The numbers of a signal's ':'-separated parameters, each with its name for a fault; the first
// bad one stops the reading. Callers check the count first.
std::optional<std::vector<long double>> ReadParams(const TSignalText& Signal, std::initializer_list<const char*> Names,
                                                   QString& Error)
{
    // Each part takes the next name, so Names needs at least as many entries as there are parts;
    // the ParamCount check beforehand ensures that.
    const QList<QStringView> Parts = Signal.Params->split(QLatin1Char(':'));
    std::vector<long double> Values;
    auto Name = Names.begin();
    for (const QStringView Part : Parts) {
        const auto V = Real(Signal.Text(), Part, QString::fromUtf8(*Name++), Error);
        if (!V)
            return std::nullopt;
        Values.push_back(*V);
    }
    return Values;
}

qsizetype ParamCount(const TSignalText& Signal)
{
    // No parameters gives 0, and "a:b:c" has two colons and gives 3.
    return Signal.Params ? Signal.Params->count(QLatin1Char(':')) + 1 : 0;
}

std::optional<TSignal> MakeRamp(const TSignalText& Signal, QString& Error)
{
    if (ParamCount(Signal) != 3) {
        Error = Bad(Signal.Text(), QStringLiteral("нужно ramp:FROM:TO:STEP"));
        return std::nullopt;
    }
    const auto P = ReadParams(Signal, {"начало", "конец", "шаг"}, Error);
    if (!P)
        return std::nullopt;
    const long double From = (*P)[0], To = (*P)[1], Step = (*P)[2];
    // The step must lead from From toward To: ramp:10:0:-2 passes, and ramp:10:0:2 is refused.
    if (Step == 0 || (To - From) * Step < 0) {
        Error = Bad(Signal.Text(), QStringLiteral("шаг должен быть ненулевым и вести от начала к концу"));
        return std::nullopt;
    }
    // A last step that falls short of TO by rounding alone still reaches it.
    const long double Q = (To - From) / Step;
    const long double Near = std::round(Q);
    // Example: 0 to 1 by 0.1 gives Q within rounding of 10, so 10 steps. 0 to 1 by 0.3 gives Q =
    // 3.33…, floored to 3, so the ramp's last value is 0.9.
    const long double Steps = std::fabs(Q - Near) <= 1e-9L * std::max(1.0L, Q) ? Near : std::floor(Q);
    const std::optional<std::uint64_t> Ticks = Signal.Request.Ticks;
    if (!std::isfinite(Steps) || (!Ticks && Steps + 1 > (long double)MaxSignalTicks)) {
        Error = Bad(Signal.Text(),
                    QStringLiteral("больше %1 тактов; ограничьте их параметром --ticks").arg(MaxSignalTicks));
        return std::nullopt;
    }
    TSignal S = Start(TSignalKind::Ramp, Signal.Request);
    S.From = From;
    S.To = To;
    S.Step = Step;
    // The count is Steps + 1, capped at ten times the limit before --ticks trims it, which keeps
    // the conversion to uint64_t in range.
    S.Count = (std::uint64_t)std::min<long double>(Steps + 1, (long double)MaxSignalTicks * 10);
    if (Ticks)
        S.Count = std::min(S.Count, *Ticks);
    return S;
}

std::optional<TSignal> MakeSine(const TSignalText& Signal, QString& Error)
{
    if (ParamCount(Signal) < 2 || ParamCount(Signal) > 3) {
        Error = Bad(Signal.Text(), QStringLiteral("нужно sine:AMPLITUDE:PERIOD[:OFFSET]"));
        return std::nullopt;
    }
    const auto P = ReadParams(Signal, {"амплитуда", "период", "смещение"}, Error);
    if (!P)
        return std::nullopt;
    const long double Period = (*P)[1];
    // Writing !(Period > 0) refuses a NaN period as well as zero and negative ones.
    if (!(Period > 0)) {
        Error = Bad(Signal.Text(), QStringLiteral("период должен быть больше нуля"));
        return std::nullopt;
    }
    // Without --ticks, one whole period.
    const long double Ticks = std::ceil(Period);
    // Example: a period of 12.5 without --ticks runs 13 ticks.
    if (!Signal.Request.Ticks && Ticks > (long double)MaxSignalTicks) {
        Error = Bad(Signal.Text(), QStringLiteral("период длиннее %1 тактов; задайте --ticks").arg(MaxSignalTicks));
        return std::nullopt;
    }
    TSignal S = Start(TSignalKind::Sine, Signal.Request);
    S.Amplitude = (*P)[0];
    S.Period = Period;
    // The offset is 0 when only amplitude and period are given.
    S.Offset = P->size() == 3 ? (*P)[2] : 0.0L;
    S.Count = Signal.Request.Ticks ? *Signal.Request.Ticks : (std::uint64_t)Ticks;
    return S;
}

}  // namespace

std::optional<TSignal> MakeSignal(const TSignalRequest& R, QString& Error)
{
    const QString& SignalText = R.SignalText;
    const qsizetype Colon = SignalText.indexOf(QLatin1Char(':'));
    // The kind is the trimmed text before the first ':'. Params is absent only when there is no
    // ':' at all, which sweep requires and steps and csv refuse.
    TSignalText Signal{R, (Colon < 0 ? SignalText : SignalText.left(Colon)).trimmed(), std::nullopt};
    if (Colon >= 0)
        Signal.Params = QStringView(SignalText).mid(Colon + 1);

    using TMaker = std::optional<TSignal> (*)(const TSignalText&, QString&);
    // Kinds are matched exactly and case-sensitively against this table.
    static const std::pair<const char*, TMaker> Makers[] = {
        {"steps", MakeSteps}, {"sweep", MakeSweep}, {"csv", MakeCsv}, {"ramp", MakeRamp}, {"sine", MakeSine}};
    for (const auto& [Kind, Make] : Makers)
        if (Signal.Kind == QLatin1String(Kind))
            return Make(Signal, Error);
    Error = Bad(SignalText, QStringLiteral("неизвестный вид; нужен steps, ramp, sine, csv или sweep"));
    return std::nullopt;
}
