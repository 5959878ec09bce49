/*
 * Converts a Modbus source between its design form and the texts the indicators window edits.
 * ModbusSourceTexts writes each field as text: the enumerations by their names in the file, the
 * scale and offset in the locale. ModbusSourceFromTexts reads the texts back through ReadTexts,
 * then applies the design file's own ModbusSourceProblem, then checks that the device is one of
 * the project's. Each step stops at the first problem and fills Error with a Russian message
 * naming the indicator and the field.
 */
#include "app/window/ModbusSourceEdit.h"

#include "app/Numbers.h"
#include "graphics/TrimBlanks.h"

namespace {

QString Problem(const QString& Id, const QString& Field, const QString& What)
{
    return QStringLiteral("Источник индикатора «%1», поле «%2»: %3.").arg(Id, Field, What);
}

// The field's name in the window for a key of the file.
QString FieldOfKey(const QString& Key)
{
    // A key missing from this table is shown as it stands.
    static const std::pair<const char*, const char*> Names[] = {
        {"device", "Устройство"}, {"table", "Таблица"}, {"address", "Адрес"}, {"type", "Тип"},
        {"order", "Порядок"},     {"bit", "Бит"},       {"scale", "Масштаб"}, {"offset", "Смещение"}};
    for (const auto& [File, Shown] : Names)
        if (Key == QLatin1String(File))
            return QString::fromUtf8(Shown);
    return Key;
}

// The enumerator is the name's index in Names, so Names must follow the enumeration's order; when
// nothing matches, Out is left as it was.
template <typename TEnum, std::size_t N> bool NameToEnum(const QString& Text, const char* const (&Names)[N], TEnum& Out)
{
    for (std::size_t I = 0; I < N; ++I)
        if (Text == QLatin1String(Names[I])) {
            Out = TEnum(I);
            return true;
        }
    return false;
}

// A whole number; Empty is what an empty text gives. Outside int, it is refused as no number.
bool ReadInt(const QString& Text, int Empty, int& Out)
{
    const QString T = TrimBlanks(Text);
    if (T.isEmpty()) {
        Out = Empty;
        return true;
    }
    bool Ok = false;
    Out = T.toInt(&Ok, 10);
    return Ok;
}

bool ReadReal(const QString& Text, long double Empty, long double& Out, const QLocale& Locale)
{
    const QString T = TrimBlanks(Text);
    if (T.isEmpty()) {
        Out = Empty;
        return true;
    }
    // The locale is tried first and then the C locale, so under a comma locale both "1,5" and
    // "1.5" read as 1.5.
    return StrToFloat(T, Out, Locale) || StrToFloat(T, Out, QLocale::c());
}

// The texts into M; false with the message of the first that is no number or no name.
bool ReadTexts(const QString& Id, const TModbusSourceTexts& T, TModbusSourceDesign& M, QString& Error,
               const QLocale& Locale)
{
    M.Device = TrimBlanks(T.Device);
    // Table, type and order are checked together and refused with one message that quotes all
    // three.
    if (!NameToEnum(T.Table, ModbusTableNames, M.Table) || !NameToEnum(T.Type, ModbusTypeNames, M.Type)
        || !NameToEnum(T.Order, ModbusOrderNames, M.Order)) {
        Error =
            Problem(Id, QStringLiteral("Тип"),
                    QStringLiteral("таблица «%1», тип «%2» или порядок «%3» неизвестны").arg(T.Table, T.Type, T.Order));
        return false;
    }
    // An address may not be empty, so ReadInt's empty value of -1 never gets through; only whether
    // the text is a whole number is checked here.
    if (!ReadInt(T.Address, -1, M.Address) || TrimBlanks(T.Address).isEmpty()) {
        Error = Problem(Id, QStringLiteral("Адрес"),
                        QStringLiteral("«%1» — не целое число; нужен адрес от 0 до 65535").arg(TrimBlanks(T.Address)));
        return false;
    }
    // An empty bit gives -1, which stands for no bit, while a typed negative such as "-3" is
    // refused; no upper bound is checked here.
    if (!ReadInt(T.Bit, -1, M.Bit) || (!TrimBlanks(T.Bit).isEmpty() && M.Bit < 0)) {
        Error = Problem(Id, QStringLiteral("Бит"),
                        QStringLiteral("«%1» — не номер бита; нужен бит от 0 до 15 или пусто").arg(TrimBlanks(T.Bit)));
        return false;
    }
    // Empty texts give a scale of 1 and an offset of 0; comparing the pointer with &M.Scale tells
    // which pair the loop is on.
    const std::pair<const QString*, long double*> Reals[] = {{&T.Scale, &M.Scale}, {&T.Offset, &M.Offset}};
    for (const auto& [Text, Value] : Reals)
        if (!ReadReal(*Text, Value == &M.Scale ? 1 : 0, *Value, Locale)) {
            Error = Problem(Id, Value == &M.Scale ? QStringLiteral("Масштаб") : QStringLiteral("Смещение"),
                            QStringLiteral("«%1» — не число").arg(TrimBlanks(*Text)));
            return false;
        }
    return true;
}

}  // namespace

TModbusSourceTexts ModbusSourceTexts(const TModbusSourceDesign& S, const QLocale& Locale)
{
    return {S.Device,
            QString::fromLatin1(ModbusTableNames[int(S.Table)]),
            QString::number(S.Address),
            QString::fromLatin1(ModbusTypeNames[int(S.Type)]),
            QString::fromLatin1(ModbusOrderNames[int(S.Order)]),
            S.Bit < 0 ? QString() : QString::number(S.Bit),
            FloatToStr(S.Scale, Locale),
            FloatToStr(S.Offset, Locale)};
}

bool ModbusSourceFromTexts(const QString& Id, const TModbusSourceTexts& Texts, long double StaleAfter,
                           const std::vector<TDeviceDesign>& Devices, std::optional<TSourceDesign>& Source,
                           QString& Error, const QLocale& Locale)
{
    TModbusSourceDesign M;
    if (!ReadTexts(Id, Texts, M, Error, Locale))
        return false;
    // The file's own rules, with the file's words.
    if (const TModbusProblem P = ModbusSourceProblem(M); !P.Key.isEmpty()) {
        Error = Problem(Id, FieldOfKey(P.Key), P.Problem);
        return false;
    }
    bool Known = false;
    for (const TDeviceDesign& D : Devices)
        Known = Known || D.Id == M.Device;
    if (!Known) {
        Error = Problem(
            Id, QStringLiteral("Устройство"),
            QStringLiteral("устройства «%1» нет в проекте; добавьте его в «Данные → Устройства…»").arg(M.Device));
        return false;
    }
    TSourceDesign S;
    S.Kind = TSourceProtocol::Modbus;
    S.StaleAfter = StaleAfter;
    S.Modbus = M;
    // Source is set only on success; every failure above leaves it untouched.
    Source = S;
    return true;
}
