// Writing a design file: two spaces a level, one key a line, the keys in a fixed order.
#include "design/DesignFile.h"

#include "design/DesignNumbers.h"
#include "design/DesignRules.h"
#include "scopes/ScopeKinds.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

void AppendString(std::string& Out, const QString& Text)
{
    Out += '"';
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const char16_t U = Text[I].unicode();
        char Escape[8];
        switch (U) {
        case u'"': Out += "\\\""; continue;
        case u'\\': Out += "\\\\"; continue;
        case u'\b': Out += "\\b"; continue;
        case u'\f': Out += "\\f"; continue;
        case u'\n': Out += "\\n"; continue;
        case u'\r': Out += "\\r"; continue;
        case u'\t': Out += "\\t"; continue;
        default: break;
        }
        char32_t Code = U;
        // A high unit followed by a low one joins into one code point (D83D DE00 gives U+1F600),
        // and the low unit is skipped.
        if (QChar::isHighSurrogate(U) && I + 1 < Text.size() && Text[I + 1].isLowSurrogate()) {
            Code = QChar::surrogateToUcs4(U, Text[I + 1].unicode());
            ++I;
        } else if (U < 0x20 || QChar::isSurrogate(U)) {
            // Controls and a surrogate without its partner have no UTF-8 form of their own.
            std::snprintf(Escape, sizeof Escape, "\\u%04x", unsigned(U));
            Out += Escape;
            continue;
        }
        // UTF-8 by range: U+0416 is below 0x800 and gives 0xC0|0x10 = 0xD0, then 0x80|0x16 = 0x96.
        if (Code < 0x80) {
            Out += char(Code);
        } else if (Code < 0x800) {
            Out += char(0xC0 | (Code >> 6));
            Out += char(0x80 | (Code & 0x3F));
        } else if (Code < 0x10000) {
            Out += char(0xE0 | (Code >> 12));
            Out += char(0x80 | ((Code >> 6) & 0x3F));
            Out += char(0x80 | (Code & 0x3F));
        } else {
            Out += char(0xF0 | (Code >> 18));
            Out += char(0x80 | ((Code >> 12) & 0x3F));
            Out += char(0x80 | ((Code >> 6) & 0x3F));
            Out += char(0x80 | (Code & 0x3F));
        }
    }
    Out += '"';
}

// Builds the text in the file's layout. Open and Close push and pop one nesting level, while Key
// and Item start a member on a line of its own and put ",\n" before every member of a level but
// the first. The writer does not track indents: callers pass them and must agree (2 for the top
// object, 4 for array items, 6 for an item's keys, 8 for a nested object's).
class TWriter {
public:
    std::string Out;

    void Key(int Indent, const char* Name)
    {
        Separate();
        Out.append(std::size_t(Indent), ' ');
        Out += '"';
        Out += Name;
        Out += "\": ";
    }
    // An array's item, on a line of its own.
    void Item(int Indent)
    {
        Separate();
        Out.append(std::size_t(Indent), ' ');
    }
    void Open(char Bracket = '{')
    {
        Out += Bracket;
        Out += '\n';
        FFirst.push_back(true);
    }
    // The bracket goes on a new line after the level's last member, so an empty level would leave
    // a blank line; callers write "[]" themselves for an empty list.
    void Close(int Indent, char Bracket = '}')
    {
        FFirst.pop_back();
        Out += '\n';
        Out.append(std::size_t(Indent), ' ');
        Out += Bracket;
    }

private:
    void Separate()
    {
        if (!FFirst.empty() && !FFirst.back())
            Out += ",\n";
        if (!FFirst.empty())
            FFirst.back() = false;
    }

    // One flag per open level, true until that level's first member is written.
    std::vector<bool> FFirst;
};

const char* Bool(bool Value)
{
    return Value ? "true" : "false";
}

// The six reals in the file's order.
std::array<std::pair<const char*, long double>, 6> Reals(const TIndicatorDesign& D)
{
    // Both the check and the writer take the reals from here, so the order they are checked in is
    // the order they are written in.
    return {{{"min", D.Range.Min},
             {"max", D.Range.Max},
             {"begNeg", D.Range.BegNeg},
             {"endNeg", D.Range.EndNeg},
             {"begPos", D.Range.BegPos},
             {"endPos", D.Range.EndPos}}};
}

// Why Design cannot be written, as the key's path and the reason; empty when it can.
struct TRefusal {
    QString Key;
    QString Problem;
};

// Reports the first of three faults: the source's own fields, a device id missing from
// Design.Devices, then staleAfter. Problem.Key is appended to P, so a key "address" becomes
// "indicators[0].source.address".
std::optional<TRefusal> CheckModbusSource(const TScopeDesign& Design, const TIndicatorDesign& D, const QString& P)
{
    const TModbusSourceDesign& M = D.Source->Modbus;
    if (const TModbusProblem Problem = ModbusSourceProblem(M); !Problem.Key.isEmpty())
        return TRefusal{P + Problem.Key, QStringLiteral("индикатор «%1»: %2").arg(D.Id, Problem.Problem)};
    if (!FindDevice(Design, M.Device))
        return TRefusal{P + QStringLiteral("device"),
                        QStringLiteral("индикатор «%1»: устройства «%2» нет в devices").arg(D.Id, M.Device)};
    if (const QString Problem = StaleAfterProblem(D.Source->StaleAfter); !Problem.isEmpty())
        return TRefusal{P + QStringLiteral("staleAfter"), Problem};
    return std::nullopt;
}

// Checks qualityField, topic, field and staleAfter in that order and reports only the first fault;
// an empty qualityField passes, because FieldProblem accepts empty.
std::optional<TRefusal> CheckSource(const TSourceDesign& S, const QString& P)
{
    if (const QString Problem = FieldProblem(S.QualityField); !Problem.isEmpty())
        return TRefusal{P + QStringLiteral("qualityField"), Problem};
    if (const QString Problem = TopicProblem(S.Topic); !Problem.isEmpty())
        return TRefusal{P + QStringLiteral("topic"), Problem};
    if (const QString Problem = FieldProblem(S.Field); !Problem.isEmpty())
        return TRefusal{P + QStringLiteral("field"), Problem};
    if (const QString Problem = StaleAfterProblem(S.StaleAfter); !Problem.isEmpty())
        return TRefusal{P + QStringLiteral("staleAfter"), Problem};
    return std::nullopt;
}

std::optional<TRefusal> CheckAlarm(const TAlarmDesign& A, const QString& P, const QString& Id)
{
    // All three are evaluated first, and the first fault in file order is the one reported.
    const std::pair<const char*, QString> Problems[] = {{"delayOn", AlarmDelayProblem(A.DelayOn)},
                                                        {"delayOff", AlarmDelayProblem(A.DelayOff)},
                                                        {"deadband", DeadbandProblem(A.Deadband)}};
    for (const auto& [Key, Problem] : Problems)
        if (!Problem.isEmpty())
            return TRefusal{P + QLatin1String(Key), QStringLiteral("индикатор «%1»: %2").arg(Id, Problem)};
    return std::nullopt;
}

// Stops at the first failing key, in the order id, kind, mode, filter, the six reals, alarm,
// source, so a design with several faults is refused for one of them.
std::optional<TRefusal> CheckIndicator(const TScopeDesign& Design, const TIndicatorDesign& D, const QString& P)
{
    if (const QString Problem = IdProblem(D.Id); !Problem.isEmpty())
        return TRefusal{P + QStringLiteral("id"), Problem};
    if (!FindScopeKind(D.Kind))
        return TRefusal{P + QStringLiteral("kind"), QStringLiteral("неизвестный вид индикатора")};
    if (D.Mode > vcTolerance)
        return TRefusal{P + QStringLiteral("mode"), QStringLiteral("неизвестный режим контроля")};
    if (D.Filter < 0 || D.Filter > DesignMaxFilter)
        return TRefusal{P + QStringLiteral("filter"),
                        QStringLiteral("длина фильтра вне диапазона от 0 до %1").arg(DesignMaxFilter)};
    for (const auto& [Key, Value] : Reals(D)) {
        if (std::isfinite(Value))
            continue;
        // Names the value in words, since JSON has no number for NaN or an infinity.
        const QString Shown = std::isnan(Value) ? QStringLiteral("NAN")
                            : Value > 0         ? QStringLiteral("INF")
                                                : QStringLiteral("-INF");
        return TRefusal{P + QLatin1String(Key), QStringLiteral("значение %1 не записывается числом JSON").arg(Shown)};
    }
    if (D.Alarm)
        if (auto Refusal = CheckAlarm(*D.Alarm, P + QStringLiteral("alarm."), D.Id))
            return Refusal;
    // A Modbus source is checked against the design's devices; any other source is checked as
    // MQTT.
    if (D.Source && D.Source->Kind == TSourceProtocol::Modbus)
        return CheckModbusSource(Design, D, P + QStringLiteral("source."));
    if (D.Source)
        return CheckSource(*D.Source, P + QStringLiteral("source."));
    return std::nullopt;
}

// Each device is compared with every device before it, so a repeat is reported at its later index
// and names the earlier one: devices[2] repeating devices[0].
std::optional<TRefusal> CheckDevices(const TScopeDesign& Design)
{
    for (std::size_t I = 0; I < Design.Devices.size(); ++I) {
        const QString P = QStringLiteral("devices[%1].").arg(I);
        if (const TModbusProblem Problem = DeviceProblem(Design.Devices[I]); !Problem.Key.isEmpty())
            return TRefusal{P + Problem.Key, Problem.Problem};
        for (std::size_t J = 0; J < I; ++J)
            if (Design.Devices[J].Id == Design.Devices[I].Id)
                return TRefusal{P + QStringLiteral("id"),
                                QStringLiteral("id «%1» уже есть у devices[%2]").arg(Design.Devices[I].Id).arg(J)};
    }
    return std::nullopt;
}

std::optional<TRefusal> Check(const TScopeDesign& Design)
{
    // Devices are checked before indicators, so a bad device is reported ahead of any indicator
    // fault, and the device lookups in CheckModbusSource run over a list that has already passed.
    if (const auto Refusal = CheckDevices(Design))
        return Refusal;
    for (std::size_t I = 0; I < Design.Indicators.size(); ++I) {
        const QString P = QStringLiteral("indicators[%1].").arg(I);
        if (const auto Refusal = CheckIndicator(Design, Design.Indicators[I], P))
            return Refusal;
        // As with devices, a repeated id is reported at the later indicator and names the earlier
        // one: indicators[3] against indicators[1].
        for (std::size_t J = 0; J < I; ++J)
            if (Design.Indicators[J].Id == Design.Indicators[I].Id)
                return TRefusal{
                    P + QStringLiteral("id"),
                    QStringLiteral("id «%1» уже есть у indicators[%2]").arg(Design.Indicators[I].Id).arg(J)};
    }
    return std::nullopt;
}

void WriteModbusSource(TWriter& W, const TSourceDesign& Source)
{
    const TModbusSourceDesign& M = Source.Modbus;
    W.Key(8, "kind");
    W.Out += "\"modbus\"";
    W.Key(8, "device");
    AppendString(W.Out, M.Device);
    // The three enums are written by name, looked up in tables by their values; address comes
    // first, so the file's order is address, table, type, order.
    const std::pair<const char*, const char*> Names[] = {{"table", ModbusTableNames[int(M.Table)]},
                                                         {"type", ModbusTypeNames[int(M.Type)]},
                                                         {"order", ModbusOrderNames[int(M.Order)]}};
    W.Key(8, "address");
    W.Out += std::to_string(M.Address);
    for (const auto& [Key, Name] : Names) {
        W.Key(8, Key);
        W.Out += '"';
        W.Out += Name;
        W.Out += '"';
    }
    // A negative Bit means no bit, and then the key is left out.
    if (M.Bit >= 0) {
        W.Key(8, "bit");
        W.Out += std::to_string(M.Bit);
    }
    W.Key(8, "scale");
    W.Out += ExtendedToJson(M.Scale);
    W.Key(8, "offset");
    W.Out += ExtendedToJson(M.Offset);
}

// A missing source is written as null, so every indicator has a "source" key. In a version 2 file
// an MQTT source carries no "kind". qualityField is written only when it is not empty, and a
// non-empty one already makes the design version 3.
void WriteSource(TWriter& W, const std::optional<TSourceDesign>& Source, int Version)
{
    if (!Source) {
        W.Out += "null";
        return;
    }
    W.Open();
    if (Source->Kind == TSourceProtocol::Modbus) {
        WriteModbusSource(W, *Source);
    } else {
        if (Version >= 3) {
            W.Key(8, "kind");
            W.Out += "\"mqtt\"";
        }
        W.Key(8, "topic");
        AppendString(W.Out, Source->Topic);
        W.Key(8, "field");
        AppendString(W.Out, Source->Field);
        if (!Source->QualityField.isEmpty()) {
            W.Key(8, "qualityField");
            AppendString(W.Out, Source->QualityField);
        }
    }
    // staleAfter closes the object for both kinds, after the kind's own keys.
    W.Key(8, "staleAfter");
    W.Out += ExtendedToJson(Source->StaleAfter);
    W.Close(6);
}

void WriteDevices(TWriter& W, const std::vector<TDeviceDesign>& Devices)
{
    W.Key(2, "devices");
    W.Open('[');
    for (const TDeviceDesign& D : Devices) {
        W.Item(4);
        W.Open();
        W.Key(6, "id");
        AppendString(W.Out, D.Id);
        W.Key(6, "url");
        AppendString(W.Out, D.Url);
        // The four integers follow id and url, in the order unit, period, timeout, gap.
        for (const auto& [Key, Value] :
             {std::pair{"unit", D.Unit}, {"period", D.Period}, {"timeout", D.Timeout}, {"gap", D.Gap}}) {
            W.Key(6, Key);
            W.Out += std::to_string(Value);
        }
        W.Close(4);
    }
    W.Close(2, ']');
}

void WriteIndicator(TWriter& W, const TIndicatorDesign& D, int Version)
{
    // Keys at indent 6 in a fixed order; "alarm" is written only when set, so an indicator without
    // one stays readable as version 2.
    W.Item(4);
    W.Open();
    W.Key(6, "id");
    AppendString(W.Out, D.Id);
    W.Key(6, "kind");
    AppendString(W.Out, ScopeKindName(D.Kind));
    W.Key(6, "left");
    W.Out += std::to_string(D.Left);
    W.Key(6, "top");
    W.Out += std::to_string(D.Top);
    W.Key(6, "name");
    AppendString(W.Out, D.Name);
    W.Key(6, "units");
    AppendString(W.Out, D.Units);
    W.Key(6, "style");
    W.Out += std::to_string(D.Style);
    W.Key(6, "compact");
    W.Out += Bool(D.Compact);
    W.Key(6, "transparent");
    W.Out += Bool(D.Transparent);
    W.Key(6, "visible");
    W.Out += Bool(D.Visible);
    for (const auto& [Key, Value] : Reals(D)) {
        W.Key(6, Key);
        W.Out += ExtendedToJson(Value);
    }
    W.Key(6, "mode");
    AppendString(W.Out, ControlModeName(D.Mode));
    W.Key(6, "filter");
    W.Out += std::to_string(D.Filter);
    W.Key(6, "source");
    WriteSource(W, D.Source, Version);
    if (D.Alarm) {
        W.Key(6, "alarm");
        W.Open();
        W.Key(8, "enabled");
        W.Out += Bool(D.Alarm->Enabled);
        W.Key(8, "delayOn");
        W.Out += ExtendedToJson(D.Alarm->DelayOn);
        W.Key(8, "delayOff");
        W.Out += ExtendedToJson(D.Alarm->DelayOff);
        W.Key(8, "deadband");
        W.Out += ExtendedToJson(D.Alarm->Deadband);
        W.Close(6);
    }
    W.Close(4);
}

}  // namespace

std::optional<QByteArray> DesignToBytes(const TScopeDesign& Design, const QString& FileName, TDesignError& Error)
{
    // Nothing is built for a design the reader would refuse. Error gets the key's path, a full
    // message naming the file and the key, and the bare reason.
    if (const std::optional<TRefusal> Refusal = Check(Design)) {
        Error = {Refusal->Key,
                 QStringLiteral("Проект «%1» не сохранён: ключ «%2» — %3.")
                     .arg(ShownFileName(FileName), Refusal->Key, Refusal->Problem),
                 Refusal->Problem};
        return std::nullopt;
    }
    TWriter W;
    W.Open();
    W.Key(2, "format");
    W.Out += '"';
    W.Out += DesignFormat;
    W.Out += '"';
    W.Key(2, "version");
    // Decided once for the whole file and passed down, because it changes how MQTT sources are
    // written.
    const int Version = DesignWriteVersion(Design);
    W.Out += std::to_string(Version);
    W.Key(2, "picture");
    AppendString(W.Out, Design.Picture);
    W.Key(2, "indicators");
    // Written inline, since Open and Close around no items would leave a blank line.
    if (Design.Indicators.empty()) {
        W.Out += "[]";
    } else {
        W.Open('[');
        for (const TIndicatorDesign& D : Design.Indicators)
            WriteIndicator(W, D, Version);
        W.Close(2, ']');
    }
    // The key appears only when there are devices, which also makes DesignWriteVersion return 3.
    if (!Design.Devices.empty())
        WriteDevices(W, Design.Devices);
    W.Close(0);
    // The file ends with one line break after the closing brace.
    W.Out += '\n';
    // The string already holds UTF-8, so its bytes are copied as they are.
    return QByteArray(W.Out.data(), qsizetype(W.Out.size()));
}
