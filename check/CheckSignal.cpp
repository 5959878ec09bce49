#include "check/CheckSignal.h"

#include "check/CheckNumbers.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

long double TSignal::At(std::uint64_t Tick) const
{
    switch (Kind) {
    case TSignalKind::Steps:
    case TSignalKind::Sweep: return Levels[std::size_t(std::min<std::uint64_t>(LevelIndex(Tick), Levels.size() - 1))];
    case TSignalKind::Csv: return Levels[std::size_t(Tick)];
    case TSignalKind::Ramp:
        // Each value from the start, so no rounding piles up; the last one is TO exactly.
        return Tick + 1 == Count && std::fabs(From + (long double)Tick * Step - To) <= std::fabs(Step) * 1e-9L
                 ? To
                 : From + (long double)Tick * Step;
    case TSignalKind::Sine:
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
    const long double Total = (long double)N * (long double)PerLevel;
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

    QChar Sep;
    if (Text.contains(QLatin1Char(';')))
        Sep = QLatin1Char(';');
    else if (Text.contains(QLatin1Char('\t')))
        Sep = QLatin1Char('\t');
    else {
        // Commas split columns unless every data line is one number with a decimal comma.
        bool Whole = true;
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
        QString Field = Sep.isNull() ? L : L.section(Sep, -1);
        Field = Field.trimmed();
        if (Field.size() >= 2 && Field.startsWith(QLatin1Char('"')) && Field.endsWith(QLatin1Char('"')))
            Field = Field.mid(1, Field.size() - 2);
        const std::optional<long double> V = ParseReal(Field);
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

std::optional<TSignal> MakeSignal(const TSignalRequest& R, QString& Error)
{
    TSignal S;
    S.Hold = std::max<std::uint64_t>(R.Hold, 1);
    const QString& SignalText = R.SignalText;
    const qsizetype Colon = SignalText.indexOf(QLatin1Char(':'));
    const QString Kind = (Colon < 0 ? SignalText : SignalText.left(Colon)).trimmed();
    const QStringView Rest = Colon < 0 ? QStringView() : QStringView(SignalText).mid(Colon + 1);

    if (Kind == QLatin1String("steps")) {
        if (Colon < 0 || Rest.trimmed().isEmpty()) {
            Error = Bad(SignalText, QStringLiteral("нужны значения: steps:V1,V2,…"));
            return std::nullopt;
        }
        std::optional<std::vector<long double>> L = ParseList(SignalText, Rest, Error);
        if (!L)
            return std::nullopt;
        S.Kind = TSignalKind::Steps;
        S.Levels = std::move(*L);
        if (!CountLevels(S, S.Hold, R, Error))
            return std::nullopt;
        return S;
    }

    if (Kind == QLatin1String("sweep")) {
        if (Colon >= 0) {
            Error = Bad(SignalText, QStringLiteral("у sweep нет параметров"));
            return std::nullopt;
        }
        S.Kind = TSignalKind::Sweep;
        S.Levels = SweepLevels(R.Bounds);
        if (!CountLevels(S, S.Hold, R, Error))
            return std::nullopt;
        return S;
    }

    if (Kind == QLatin1String("csv")) {
        const QString FileName = Rest.toString();
        if (FileName.isEmpty()) {
            Error = Bad(SignalText, QStringLiteral("нужен файл: csv:FILE"));
            return std::nullopt;
        }
        QFile File(FileName);
        if (!File.open(QIODevice::ReadOnly)) {
            Error = QStringLiteral("Не удалось прочитать файл сигнала «%1»: %2.").arg(FileName, File.errorString());
            return std::nullopt;
        }
        std::optional<std::vector<long double>> L = ParseCsvValues(QString::fromUtf8(File.readAll()), FileName, Error);
        if (!L)
            return std::nullopt;
        S.Kind = TSignalKind::Csv;
        S.Levels = std::move(*L);
        if (!CountLevels(S, 1, R, Error))
            return std::nullopt;
        return S;
    }

    const QList<QStringView> Parts = Rest.split(QLatin1Char(':'));
    if (Kind == QLatin1String("ramp")) {
        if (Colon < 0 || Parts.size() != 3) {
            Error = Bad(SignalText, QStringLiteral("нужно ramp:FROM:TO:STEP"));
            return std::nullopt;
        }
        const auto From = Real(SignalText, Parts[0], QStringLiteral("начало"), Error);
        const auto To = From ? Real(SignalText, Parts[1], QStringLiteral("конец"), Error) : std::nullopt;
        const auto Step = To ? Real(SignalText, Parts[2], QStringLiteral("шаг"), Error) : std::nullopt;
        if (!Step)
            return std::nullopt;
        if (*Step == 0 || (*To - *From) * *Step < 0) {
            Error = Bad(SignalText, QStringLiteral("шаг должен быть ненулевым и вести от начала к концу"));
            return std::nullopt;
        }
        S.Kind = TSignalKind::Ramp;
        S.From = *From;
        S.To = *To;
        S.Step = *Step;
        // A last step that falls short of TO by rounding alone still reaches it.
        const long double Q = (*To - *From) / *Step;
        const long double Near = std::round(Q);
        const long double Steps = std::fabs(Q - Near) <= 1e-9L * std::max(1.0L, Q) ? Near : std::floor(Q);
        if (!std::isfinite(Steps) || (!R.Ticks && Steps + 1 > (long double)MaxSignalTicks)) {
            Error = Bad(SignalText,
                        QStringLiteral("больше %1 тактов; ограничьте их параметром --ticks").arg(MaxSignalTicks));
            return std::nullopt;
        }
        S.Count = (std::uint64_t)std::min<long double>(Steps + 1, (long double)MaxSignalTicks * 10);
        if (R.Ticks)
            S.Count = std::min(S.Count, *R.Ticks);
        return S;
    }

    if (Kind == QLatin1String("sine")) {
        if (Colon < 0 || Parts.size() < 2 || Parts.size() > 3) {
            Error = Bad(SignalText, QStringLiteral("нужно sine:AMPLITUDE:PERIOD[:OFFSET]"));
            return std::nullopt;
        }
        const auto A = Real(SignalText, Parts[0], QStringLiteral("амплитуда"), Error);
        const auto P = A ? Real(SignalText, Parts[1], QStringLiteral("период"), Error) : std::nullopt;
        if (!P)
            return std::nullopt;
        std::optional<long double> O = 0.0L;
        if (Parts.size() == 3 && !(O = Real(SignalText, Parts[2], QStringLiteral("смещение"), Error)))
            return std::nullopt;
        if (!(*P > 0)) {
            Error = Bad(SignalText, QStringLiteral("период должен быть больше нуля"));
            return std::nullopt;
        }
        S.Kind = TSignalKind::Sine;
        S.Amplitude = *A;
        S.Period = *P;
        S.Offset = *O;
        // Without --ticks, one whole period.
        const long double Ticks = std::ceil(*P);
        if (!R.Ticks && Ticks > (long double)MaxSignalTicks) {
            Error = Bad(SignalText, QStringLiteral("период длиннее %1 тактов; задайте --ticks").arg(MaxSignalTicks));
            return std::nullopt;
        }
        S.Count = R.Ticks ? *R.Ticks : (std::uint64_t)Ticks;
        return S;
    }

    Error = Bad(SignalText, QStringLiteral("неизвестный вид; нужен steps, ramp, sine, csv или sweep"));
    return std::nullopt;
}
