/*
 * Reads and writes a scope design as JSON. DesignFromBytes checks the size, parses the bytes with
 * ParseJson and hands the tree to TDesignReader, which checks format and version and then fills a
 * TScopeDesign key by key. The version decides which keys are allowed: version 1 has at most one
 * "indicator" without an id, version 2 has an "indicators" array, and version 3 adds Modbus
 * sources, "qualityField", "alarm" and "devices". The first failing check sets the TDesignError
 * and stops the read. LoadDesign and SaveDesign add file access and turn the picture path between
 * absolute in memory and relative to the project file on disk.
 */
#include "design/DesignFile.h"

#include "codecs/AtomicFile.h"
#include "codecs/SystemReason.h"
#include "design/DesignNumbers.h"
#include "design/DesignRules.h"
#include "design/JsonReader.h"
#include "scopes/ScopeKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

// The index of each name is the TValueControl value it stands for. Common casts the chosen index
// to TValueControl and ControlModeName indexes back by the value, so changing this order changes
// what stored files mean.
constexpr const char* ModeNames[] = {"off", "threshold", "tolerance"};

// Returns {Key, full message, Problem}. The key part is added only for a non-empty Key; for
// example, key "indicators[0].left" with problem "ключ отсутствует" reads "Проект «…» не прочитан:
// ключ «indicators[0].left» — ключ отсутствует."
TDesignError ReadError(const QString& FileName, const QString& Key, const QString& Problem)
{
    QString Message = QStringLiteral("Проект «%1» не прочитан: ").arg(ShownFileName(FileName));
    if (!Key.isEmpty())
        Message += QStringLiteral("ключ «%1» — ").arg(Key);
    return {Key, Message + Problem + u'.', Problem};
}

// ---- Reading --------------------------------------------------------------------------------

class TDesignReader {
public:
    // Error is held by reference and written only through Fail, so the caller's error object must
    // outlive the reader.
    TDesignReader(const QString& FileName, TDesignError& Error) : FFileName(FileName), FError(Error) {}

    // Always returns false so callers can write "return Fail(...)". Every caller stops at the
    // first false, so the first problem found is the one reported.
    bool Fail(const QString& Key, const QString& Problem)
    {
        FError = ReadError(FFileName, Key, Problem);
        return false;
    }

    // Path is empty or ends with '.', so the reported key is the full dotted path, such as
    // "indicators[3].units". A null result means the error is already set.
    const TJsonValue* Find(const TJsonValue& Object, const QString& Path, const char* Key)
    {
        const TJsonValue* Value = Object.Member(QString::fromLatin1(Key));
        if (!Value)
            Fail(Path + QString::fromLatin1(Key), QStringLiteral("ключ отсутствует"));
        return Value;
    }

    // On a mismatch the message names both the expected kind (What) and the kind found in the
    // file.
    bool Expect(const TJsonValue& Value, const QString& Key, TJsonValue::TKind Kind, const QString& What)
    {
        if (Value.Kind == Kind)
            return true;
        return Fail(Key, QStringLiteral("ожидается %1, а записано: %2").arg(What, JsonKindName(Value.Kind)));
    }

    bool String(const TJsonValue& Object, const QString& Path, const char* Key, QString& Out)
    {
        const TJsonValue* Value = Find(Object, Path, Key);
        if (!Value || !Expect(*Value, Path + QString::fromLatin1(Key), TJsonValue::jkString, QStringLiteral("строка")))
            return false;
        Out = Value->String;
        return true;
    }

    bool Bool(const TJsonValue& Object, const QString& Path, const char* Key, bool& Out)
    {
        const TJsonValue* Value = Find(Object, Path, Key);
        if (!Value
            || !Expect(*Value, Path + QString::fromLatin1(Key), TJsonValue::jkBool, QStringLiteral("true или false")))
            return false;
        Out = Value->Bool;
        return true;
    }

    // Rejects any number text containing '.', 'e' or 'E', so "1.0" and "1e3" fail even though
    // their values are whole. from_chars must consume the whole text; a value beyond long long
    // gives result_out_of_range and the same range message. Text longer than 40 characters is cut
    // to 40 plus "..." in the message.
    bool Integer(const TJsonValue& Object, const QString& Path, const char* Key, long long Min, long long Max,
                 long long& Out)
    {
        const QString Name = Path + QString::fromLatin1(Key);
        const TJsonValue* Value = Find(Object, Path, Key);
        if (!Value || !Expect(*Value, Name, TJsonValue::jkNumber, QStringLiteral("целое число")))
            return false;
        const std::string& Text = Value->Number;
        if (Text.find_first_of(".eE") != std::string::npos)
            return Fail(Name, QStringLiteral("ожидается целое число, а записано %1").arg(QString::fromStdString(Text)));
        long long Number = 0;
        const auto [End, Code] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
        if (Code != std::errc() || End != Text.data() + Text.size() || Number < Min || Number > Max)
            return Fail(Name, QStringLiteral("число %1 вне допустимого диапазона от %2 до %3")
                                  .arg(QString::fromStdString(Text.size() > 40 ? Text.substr(0, 40) + "..." : Text))
                                  .arg(Min)
                                  .arg(Max));
        Out = Number;
        return true;
    }

    // The range is the whole int range, so the narrowing cast below is exact.
    bool Int(const TJsonValue& Object, const QString& Path, const char* Key, int& Out)
    {
        long long Number = 0;
        if (!Integer(Object, Path, Key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), Number))
            return false;
        Out = int(Number);
        return true;
    }

    // Takes the number's text as written and fails with "too large" when JsonToExtended refuses
    // it.
    bool Real(const TJsonValue& Object, const QString& Path, const char* Key, long double& Out)
    {
        const QString Name = Path + QString::fromLatin1(Key);
        const TJsonValue* Value = Find(Object, Path, Key);
        if (!Value || !Expect(*Value, Name, TJsonValue::jkNumber, QStringLiteral("число")))
            return false;
        if (!JsonToExtended(Value->Number, Out))
            return Fail(Name, QStringLiteral("число слишком велико"));
        return true;
    }

    // One of Names, by its index.
    bool Choice(const TJsonValue& Object, const QString& Path, const char* Key, const char* const* Names, int Count,
                const QString& What, int& Out)
    {
        // Matching is exact and case-sensitive. Allowed is only complete when nothing matched,
        // which is the only time it is used; for example, mode "warn" lists "off", "threshold",
        // "tolerance".
        QString Text;
        if (!String(Object, Path, Key, Text))
            return false;
        QStringList Allowed;
        for (int I = 0; I < Count; ++I) {
            if (Text == QLatin1String(Names[I])) {
                Out = I;
                return true;
            }
            Allowed.append(u'"' + QString::fromLatin1(Names[I]) + u'"');
        }
        return Fail(Path + QString::fromLatin1(Key), QStringLiteral("%1 \"%2\" не существует (возможны %3)")
                                                         .arg(What, Text, Allowed.join(QStringLiteral(", "))));
    }

    // Checks members in file order and reports only the first one not in Known. Callers run it
    // after reading the values, so value errors come before unknown-key errors.
    bool OnlyKnown(const TJsonValue& Object, const QString& Path, std::initializer_list<const char*> Known)
    {
        for (const TJsonMember& Member : Object.Members) {
            bool Found = false;
            for (const char* Key : Known)
                Found = Found || Member.Key == QLatin1String(Key);
            if (!Found)
                return Fail(Path + Member.Key, QStringLiteral("неизвестный ключ"));
        }
        return true;
    }

    // The keys both versions have, under the path P ("indicators[2]." or "indicator.").
    bool Common(const TJsonValue& Object, const QString& P, TIndicatorDesign& D)
    {
        std::vector<const char*> KindNames;
        for (const TScopeKindRow& Row : ScopeKinds())
            KindNames.push_back(Row.FileName);
        int Kind = 0, Mode = 0;
        long long Style = 0, Filter = 0;
        if (!Choice(Object, P, "kind", KindNames.data(), int(KindNames.size()), QStringLiteral("вид индикатора"), Kind)
            || !Int(Object, P, "left", D.Left) || !Int(Object, P, "top", D.Top) || !String(Object, P, "name", D.Name)
            || !String(Object, P, "units", D.Units) || !Integer(Object, P, "style", 0, 255, Style)
            || !Bool(Object, P, "compact", D.Compact) || !Bool(Object, P, "transparent", D.Transparent)
            || !Bool(Object, P, "visible", D.Visible) || !Real(Object, P, "min", D.Range.Min)
            || !Real(Object, P, "max", D.Range.Max) || !Real(Object, P, "begNeg", D.Range.BegNeg)
            || !Real(Object, P, "endNeg", D.Range.EndNeg) || !Real(Object, P, "begPos", D.Range.BegPos)
            || !Real(Object, P, "endPos", D.Range.EndPos)
            || !Choice(Object, P, "mode", ModeNames, 3, QStringLiteral("режим контроля"), Mode)
            || !Integer(Object, P, "filter", 0, DesignMaxFilter, Filter))
            return false;
        D.Kind = ScopeKinds()[std::size_t(Kind)].Kind;
        D.Style = std::uint8_t(Style);
        D.Mode = TValueControl(Mode);
        D.Filter = int(Filter);
        return true;
    }

    // Version 1 indicators have no "id" or "source"; OnlyKnown rejects both, and each gets
    // DesignFirstId as its id.
    bool IndicatorV1(const TJsonValue& Object, TIndicatorDesign& D)
    {
        const QString P = QStringLiteral("indicator.");
        if (!Common(Object, P, D)
            || !OnlyKnown(Object, P,
                          {"kind", "left", "top", "name", "units", "style", "compact", "transparent", "visible", "min",
                           "max", "begNeg", "endNeg", "begPos", "endPos", "mode", "filter"}))
            return false;
        D.Id = QLatin1String(DesignFirstId);
        return true;
    }

    // Integer, Real and Choice for a key that may be left out: Out keeps its default then.
    bool OptInteger(const TJsonValue& Object, const QString& Path, const char* Key, long long Min, long long Max,
                    int& Out)
    {
        long long Number = Out;
        if (Object.Member(QString::fromLatin1(Key)) && !Integer(Object, Path, Key, Min, Max, Number))
            return false;
        Out = int(Number);
        return true;
    }
    bool OptReal(const TJsonValue& Object, const QString& Path, const char* Key, long double& Out)
    {
        return !Object.Member(QString::fromLatin1(Key)) || Real(Object, Path, Key, Out);
    }
    // N comes from the array's size. Out's current value serves as the default index, so the
    // enum's values must follow the order of Names.
    template <typename TEnum, std::size_t N>
    bool OptChoice(const TJsonValue& Object, const QString& Path, const char* Key, const char* const (&Names)[N],
                   const QString& What, TEnum& Out)
    {
        int Index = int(Out);
        if (Object.Member(QString::fromLatin1(Key)) && !Choice(Object, Path, Key, Names, int(N), What, Index))
            return false;
        Out = TEnum(Index);
        return true;
    }

    // "table" and "address" are required: Find fails first when either is absent, even though they
    // are read with the optional readers. The type defaults to Bool for coil and discrete tables,
    // or when "bit" is present, before "type" is read, so an explicit "type" still overrides it.
    // ModbusSourceProblem then checks the combination, and its key is appended to P.
    bool ModbusSource(const TJsonValue& Object, const QString& P, const QString& Id, TSourceDesign& S)
    {
        TModbusSourceDesign& M = S.Modbus;
        S.Kind = TSourceProtocol::Modbus;
        if (!String(Object, P, "device", M.Device) || !Find(Object, P, "table")
            || !OptChoice(Object, P, "table", ModbusTableNames, QStringLiteral("таблица"), M.Table)
            || !Find(Object, P, "address") || !OptInteger(Object, P, "address", 0, 65535, M.Address))
            return false;
        const bool BitTable = M.Table == TModbusTable::Coil || M.Table == TModbusTable::Discrete;
        if (BitTable || Object.Member(QStringLiteral("bit")))
            M.Type = TModbusType::Bool;
        if (!OptChoice(Object, P, "type", ModbusTypeNames, QStringLiteral("тип"), M.Type)
            || !OptChoice(Object, P, "order", ModbusOrderNames, QStringLiteral("порядок"), M.Order)
            || !OptInteger(Object, P, "bit", 0, 15, M.Bit) || !OptReal(Object, P, "scale", M.Scale)
            || !OptReal(Object, P, "offset", M.Offset) || !OptReal(Object, P, "staleAfter", S.StaleAfter)
            || !OnlyKnown(
                Object, P,
                {"kind", "device", "table", "address", "type", "order", "bit", "scale", "offset", "staleAfter"}))
            return false;
        if (const TModbusProblem Problem = ModbusSourceProblem(M); !Problem.Key.isEmpty())
            return Fail(P + Problem.Key, QStringLiteral("индикатор «%1»: %2").arg(Id, Problem.Problem));
        if (const QString Problem = StaleAfterProblem(S.StaleAfter); !Problem.isEmpty())
            return Fail(P + QStringLiteral("staleAfter"), Problem);
        return true;
    }

    // From version 3 on, a missing "kind" or "mqtt" takes the MQTT path below and "modbus" hands
    // over to ModbusSource. Before version 3 "kind" is never read, and OnlyKnown rejects it.
    bool Source(const TJsonValue& Object, const QString& P, const QString& Id, TSourceDesign& S)
    {
        if (FVersion >= 3 && Object.Member(QStringLiteral("kind"))) {
            const char* const Kinds[] = {"mqtt", "modbus"};
            int Kind = 0;
            if (!Choice(Object, P, "kind", Kinds, 2, QStringLiteral("вид источника"), Kind))
                return false;
            if (Kind == 1)
                return ModbusSource(Object, P, Id, S);
        }
        if (!String(Object, P, "topic", S.Topic) || !String(Object, P, "field", S.Field)
            || !Real(Object, P, "staleAfter", S.StaleAfter))
            return false;
        // "qualityField" is read only in version 3 and only when present; otherwise S.QualityField
        // keeps its default.
        if (FVersion >= 3 && Object.Member(QStringLiteral("qualityField"))
            && !String(Object, P, "qualityField", S.QualityField))
            return false;
        if (FVersion >= 3 ? !OnlyKnown(Object, P, {"kind", "topic", "field", "qualityField", "staleAfter"})
                          : !OnlyKnown(Object, P, {"topic", "field", "staleAfter"}))
            return false;
        if (const QString Problem = TopicProblem(S.Topic); !Problem.isEmpty())
            return Fail(P + QStringLiteral("topic"), Problem);
        if (const QString Problem = FieldProblem(S.Field); !Problem.isEmpty())
            return Fail(P + QStringLiteral("field"), Problem);
        if (const QString Problem = FieldProblem(S.QualityField); !Problem.isEmpty())
            return Fail(P + QStringLiteral("qualityField"), Problem);
        if (const QString Problem = StaleAfterProblem(S.StaleAfter); !Problem.isEmpty())
            return Fail(P + QStringLiteral("staleAfter"), Problem);
        return true;
    }

    // An optional real: absent keeps Out as it was.
    bool OptionalReal(const TJsonValue& Object, const QString& P, const char* Key, long double& Out,
                      QString (*Problem)(long double), const QString& Id)
    {
        if (!Object.Member(QString::fromLatin1(Key)))
            return true;
        if (!Real(Object, P, Key, Out))
            return false;
        if (const QString Text = Problem(Out); !Text.isEmpty())
            return Fail(P + QString::fromLatin1(Key), QStringLiteral("индикатор «%1»: %2").arg(Id, Text));
        return true;
    }

    // The indicator's "alarm" object (version 3); every key in it may be left out.
    bool Alarm(const TJsonValue& Object, const QString& P, TIndicatorDesign& D)
    {
        const TJsonValue* Value = Object.Member(QStringLiteral("alarm"));
        if (!Value)
            return true;
        if (!Expect(*Value, P + QStringLiteral("alarm"), TJsonValue::jkObject, QStringLiteral("объект")))
            return false;
        const QString A = P + QStringLiteral("alarm.");
        TAlarmDesign& S = D.Alarm.emplace();
        return (!Value->Member(QStringLiteral("enabled")) || Bool(*Value, A, "enabled", S.Enabled))
            && OptionalReal(*Value, A, "delayOn", S.DelayOn, AlarmDelayProblem, D.Id)
            && OptionalReal(*Value, A, "delayOff", S.DelayOff, AlarmDelayProblem, D.Id)
            && OptionalReal(*Value, A, "deadband", S.Deadband, DeadbandProblem, D.Id)
            && OnlyKnown(*Value, A, {"enabled", "delayOn", "delayOff", "deadband"});
    }

    // "id" and "url" are required; the other keys keep TDeviceDesign's defaults. Each is
    // range-checked alone, and DeviceProblem then checks the device as a whole.
    bool Device(const TJsonValue& Object, const QString& P, TDeviceDesign& D)
    {
        if (!String(Object, P, "id", D.Id) || !String(Object, P, "url", D.Url)
            || !OptInteger(Object, P, "unit", 0, DeviceMaxUnit, D.Unit)
            || !OptInteger(Object, P, "period", DeviceMinPeriod, DeviceMaxPeriod, D.Period)
            || !OptInteger(Object, P, "timeout", DeviceMinTimeout, DeviceMaxTimeout, D.Timeout)
            || !OptInteger(Object, P, "gap", 0, DeviceMaxGap, D.Gap)
            || !OnlyKnown(Object, P, {"id", "url", "unit", "period", "timeout", "gap"}))
            return false;
        if (const TModbusProblem Problem = DeviceProblem(D); !Problem.Key.isEmpty())
            return Fail(P + Problem.Key, Problem.Problem);
        return true;
    }

    // "devices" may be absent. For version 2, the root's OnlyKnown already rejected it before this
    // runs. The duplicate check indexes Design.Devices by J as if it held exactly the items before
    // I, which holds when it starts empty, as in DesignFromBytes.
    bool Devices(const TJsonValue& Root, TScopeDesign& Design)
    {
        const TJsonValue* Array = Root.Member(QStringLiteral("devices"));
        if (Array && !Expect(*Array, QStringLiteral("devices"), TJsonValue::jkArray, QStringLiteral("массив")))
            return false;
        for (std::size_t I = 0; Array && I < Array->Items.size(); ++I) {
            const QString Path = QStringLiteral("devices[%1]").arg(I);
            TDeviceDesign D;
            if (!Expect(Array->Items[I], Path, TJsonValue::jkObject, QStringLiteral("объект"))
                || !Device(Array->Items[I], Path + u'.', D))
                return false;
            for (std::size_t J = 0; J < I; ++J)
                if (Design.Devices[J].Id == D.Id)
                    return Fail(Path + QStringLiteral(".id"),
                                QStringLiteral("id «%1» уже есть у devices[%2]").arg(D.Id).arg(J));
            Design.Devices.push_back(std::move(D));
        }
        return true;
    }

    // Every Modbus source names a device the design has.
    bool KnownDevices(const TScopeDesign& Design)
    {
        for (std::size_t I = 0; I < Design.Indicators.size(); ++I) {
            const TIndicatorDesign& D = Design.Indicators[I];
            if (!D.Source || D.Source->Kind != TSourceProtocol::Modbus)
                continue;
            if (!FindDevice(Design, D.Source->Modbus.Device))
                return Fail(
                    QStringLiteral("indicators[%1].source.device").arg(I),
                    QStringLiteral("индикатор «%1»: устройства «%2» нет в devices").arg(D.Id, D.Source->Modbus.Device));
        }
        return true;
    }

    // The id is read and checked before everything else, so later messages can name the indicator.
    // "source" must be present but may be null, which leaves D.Source empty.
    bool Indicator(const TJsonValue& Object, const QString& P, TIndicatorDesign& D)
    {
        if (!String(Object, P, "id", D.Id))
            return false;
        if (const QString Problem = IdProblem(D.Id); !Problem.isEmpty())
            return Fail(P + QStringLiteral("id"), Problem);
        if (!Common(Object, P, D))
            return false;
        const TJsonValue* Value = Find(Object, P, "source");
        if (!Value)
            return false;
        if (Value->Kind != TJsonValue::jkNull) {
            if (!Expect(*Value, P + QStringLiteral("source"), TJsonValue::jkObject, QStringLiteral("null или объект")))
                return false;
            D.Source.emplace();
            if (!Source(*Value, P + QStringLiteral("source."), D.Id, *D.Source))
                return false;
        }
        if (FVersion >= 3 && !Alarm(Object, P, D))
            return false;
        // Before version 3 the last entry repeats "source", which keeps the list the same length
        // while "alarm" stays unknown.
        return OnlyKnown(Object, P,
                         {"id",          "kind",
                          "left",        "top",
                          "name",        "units",
                          "style",       "compact",
                          "transparent", "visible",
                          "min",         "max",
                          "begNeg",      "endNeg",
                          "begPos",      "endPos",
                          "mode",        "filter",
                          "source",      FVersion >= 3 ? "alarm" : "source"});  // "alarm" is unknown before version 3
    }

    // "indicators" is required. A duplicate id is reported at the later item, together with the
    // index of the earlier one.
    bool Indicators(const TJsonValue& Root, std::vector<TIndicatorDesign>& List)
    {
        const TJsonValue* Array = Find(Root, {}, "indicators");
        if (!Array || !Expect(*Array, QStringLiteral("indicators"), TJsonValue::jkArray, QStringLiteral("массив")))
            return false;
        for (std::size_t I = 0; I < Array->Items.size(); ++I) {
            const QString Path = QStringLiteral("indicators[%1]").arg(I);
            TIndicatorDesign D;
            if (!Expect(Array->Items[I], Path, TJsonValue::jkObject, QStringLiteral("объект"))
                || !Indicator(Array->Items[I], Path + u'.', D))
                return false;
            for (std::size_t J = 0; J < I; ++J)
                if (List[J].Id == D.Id)
                    return Fail(Path + QStringLiteral(".id"),
                                QStringLiteral("id «%1» уже есть у indicators[%2]").arg(D.Id).arg(J));
            List.push_back(std::move(D));
        }
        return true;
    }

    // The version is read over the whole int range and then checked against 1..DesignVersion in
    // two steps, so a newer file gets its own message. For example, 0 gives "неизвестная версия
    // 0".
    bool Version(const TJsonValue& Root, long long& Version)
    {
        if (Root.Kind != TJsonValue::jkObject)
            return Fail({}, QStringLiteral("это не проект ScopeBench: ожидается объект JSON, а записано: %1")
                                .arg(JsonKindName(Root.Kind)));
        const TJsonValue* Format = Root.Member(QStringLiteral("format"));
        if (!Format)
            return Fail(QStringLiteral("format"), QStringLiteral("ключ отсутствует, это не проект ScopeBench"));
        if (Format->Kind != TJsonValue::jkString || Format->String != QLatin1String(DesignFormat))
            return Fail(QStringLiteral("format"),
                        QStringLiteral("неизвестный формат, ожидается \"%1\"").arg(QLatin1String(DesignFormat)));
        if (!Integer(Root, {}, "version", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), Version))
            return false;
        if (Version > DesignVersion)
            return Fail(
                QStringLiteral("version"),
                QStringLiteral("версия %1 новее той, что понимает программа (%2)").arg(Version).arg(DesignVersion));
        if (Version < 1)
            return Fail(QStringLiteral("version"), QStringLiteral("неизвестная версия %1").arg(Version));
        return true;
    }

    // FVersion is set before any read that depends on it. Version 1 uses the singular key
    // "indicator", so "indicators" is an unknown key in a version 1 file. Indicators are read
    // before devices, and the device references are checked last.
    bool Design(const TJsonValue& Root, TScopeDesign& Design)
    {
        long long Number = 0;
        if (!Version(Root, Number))
            return false;
        FVersion = Number;
        const char* List = Number == 1 ? "indicator" : "indicators";
        if ((Number >= 3 ? !OnlyKnown(Root, {}, {"format", "version", "picture", List, "devices"})
                         : !OnlyKnown(Root, {}, {"format", "version", "picture", List}))
            || !String(Root, {}, "picture", Design.Picture))
            return false;
        Design.Indicators.clear();
        if (Number > 1)
            return Indicators(Root, Design.Indicators) && Devices(Root, Design) && KnownDevices(Design);
        // Version 1: one indicator, or none.
        if (const TJsonValue* Object = Root.Member(QStringLiteral("indicator"))) {
            TIndicatorDesign Indicator;
            if (!Expect(*Object, QStringLiteral("indicator"), TJsonValue::jkObject, QStringLiteral("объект"))
                || !IndicatorV1(*Object, Indicator))
                return false;
            Design.Indicators.push_back(std::move(Indicator));
        }
        return true;
    }

private:
    QString FFileName;
    TDesignError& FError;
    // Stays 0 until Design has read a valid version.
    long long FVersion = 0;
};

}  // namespace

// Accepts 1 to IndicatorIdMaxLength UTF-16 units, each an ASCII letter, a digit, '_', '-' or '.'.
// For example, "tank-1.level" passes, while "бак" and "" fail.
bool IsIndicatorId(const QString& Id)
{
    if (Id.isEmpty() || Id.size() > IndicatorIdMaxLength)
        return false;
    for (const QChar C : Id) {
        const char16_t U = C.unicode();
        const bool Ok = (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z') || (U >= u'0' && U <= u'9') || U == u'_'
                     || U == u'-' || U == u'.';
        if (!Ok)
            return false;
    }
    return true;
}

// Returns the first device with the id, or null. The pointer points into Design.Devices and is
// good only while that vector stays unchanged.
const TDeviceDesign* FindDevice(const TScopeDesign& Design, const QString& Id)
{
    for (const TDeviceDesign& D : Design.Devices)
        if (D.Id == Id)
            return &D;
    return nullptr;
}

// Returns a copy of the last indicator, or nothing for an empty list.
std::optional<TIndicatorDesign> LastIndicator(const TScopeDesign& Design)
{
    if (Design.Indicators.empty())
        return std::nullopt;
    return Design.Indicators.back();
}

// Gives the kind's name as stored in files, or an empty string for a kind missing from the table.
QString ScopeKindName(TScopeKind Kind)
{
    const TScopeKindRow* Row = FindScopeKind(Kind);
    return Row ? QString::fromLatin1(Row->FileName) : QString();
}

// Gives an empty string for values above vcTolerance.
QString ControlModeName(TValueControl Mode)
{
    return Mode <= vcTolerance ? QString::fromLatin1(ModeNames[Mode]) : QString();
}

// The size is checked before parsing. The limit is shown in whole megabytes by shifting off 20
// bits. A JSON syntax error passes on the parser's key, line and column.
std::optional<TScopeDesign> DesignFromBytes(const QByteArray& Bytes, const QString& FileName, TDesignError& Error)
{
    if (std::size_t(Bytes.size()) > DesignMaxFileSize) {
        Error =
            ReadError(FileName, {}, QStringLiteral("файл больше %1 МБ, это не проект").arg(DesignMaxFileSize >> 20));
        return std::nullopt;
    }
    TJsonValue Root;
    TJsonSyntaxError Syntax;
    if (!ParseJson(Bytes.constData(), std::size_t(Bytes.size()), Root, Syntax)) {
        Error = ReadError(FileName, Syntax.Key,
                          QStringLiteral("ошибка JSON в строке %1, столбце %2: %3")
                              .arg(Syntax.Line)
                              .arg(Syntax.Column)
                              .arg(Syntax.Problem));
        return std::nullopt;
    }
    TScopeDesign Design;
    if (!TDesignReader(FileName, Error).Design(Root, Design))
        return std::nullopt;
    return Design;
}

// The result is relative to the folder holding the project file and uses '/' on every platform.
// For example, project /p/x.json with picture /pics/a.png gives "../pics/a.png". An empty path
// stays empty.
QString RelativePicturePath(const QString& DesignFile, const QString& PicturePath)
{
    if (PicturePath.isEmpty())
        return {};
    const QDir Folder = QFileInfo(DesignFile).absoluteDir();
    const QString Relative = Folder.relativeFilePath(QFileInfo(PicturePath).absoluteFilePath());
    return QDir::fromNativeSeparators(Relative);
}

// An absolute stored path is only cleaned. A relative one is joined to the project file's folder:
// project /p/x.json with "../pics/a.png" gives "/pics/a.png".
QString ResolvePicturePath(const QString& DesignFile, const QString& StoredPath)
{
    if (StoredPath.isEmpty())
        return {};
    if (QDir::isAbsolutePath(StoredPath))
        return QDir::cleanPath(StoredPath);
    return QDir::cleanPath(QFileInfo(DesignFile).absoluteDir().absoluteFilePath(StoredPath));
}

// Works on a copy, so the caller's design keeps its absolute picture path. Errors from
// DesignToBytes arrive already set in Error. Open, Write and Commit run in order and stop at the
// first failure.
bool SaveDesign(const TScopeDesign& Design, const QString& FileName, TDesignError& Error)
{
    TScopeDesign Stored = Design;
    Stored.Picture = RelativePicturePath(FileName, Design.Picture);
    const std::optional<QByteArray> Bytes = DesignToBytes(Stored, FileName, Error);
    if (!Bytes)
        return false;
    TAtomicFile File(FileName);
    if (!File.Open() || !File.Write(*Bytes) || !File.Commit()) {
        const QString Problem = QStringLiteral("файл не записывается (%1)").arg(File.ErrorString());
        Error = {{}, QStringLiteral("Проект «%1» не сохранён: %2.").arg(ShownFileName(FileName), Problem), Problem};
        return false;
    }
    return true;
}

std::optional<TScopeDesign> LoadDesign(const QString& FileName, TDesignError& Error)
{
    QFile File(FileName);
    // A folder is reported as "это папка" instead of the device's own error text.
    if (QFileInfo(FileName).isDir() || !File.open(QIODevice::ReadOnly)) {
        Error = ReadError(FileName, {},
                          QStringLiteral("файл не открывается (%1)")
                              .arg(QFileInfo(FileName).isDir() ? QStringLiteral("это папка") : DeviceErrorText(File)));
        return std::nullopt;
    }
    // One byte more than allowed tells a file too large from one just large enough.
    const QByteArray Bytes = File.read(qint64(DesignMaxFileSize) + 1);
    if (File.error() != QFileDevice::NoError) {
        Error = ReadError(FileName, {}, QStringLiteral("файл не читается (%1)").arg(DeviceErrorText(File)));
        return std::nullopt;
    }
    std::optional<TScopeDesign> Design = DesignFromBytes(Bytes, FileName, Error);
    // The picture path is resolved only when reading succeeded; on failure nothing is returned and
    // Error is set.
    if (Design)
        Design->Picture = ResolvePicturePath(FileName, Design->Picture);
    return Design;
}
