/*
 * Converts an indicator's source between TSourceDesign and the texts of the window's source
 * fields. SourceTexts gives the topic, field and stale time for MQTT, or the Modbus texts through
 * ModbusSourceTexts. SourceFromTexts trims the texts and reads the stale time first for either
 * kind. It then hands a Modbus source to ModbusSourceFromTexts, or checks an MQTT topic and field
 * in turn. The first failure fills Error and returns false, leaving Source as it was.
 */
#include "app/window/SourceEdit.h"

#include "app/Numbers.h"
#include "graphics/TrimBlanks.h"
#include "live/LiveBinding.h"
#include "live/payload/PayloadValue.h"

namespace {

bool ReadSeconds(const QString& Text, long double& Seconds, const QLocale& Locale)
{
    // The caller has already trimmed Text; empty means 0, that is, never stale.
    if (Text.isEmpty()) {
        Seconds = 0;
        return true;
    }
    return StrToFloat(Text, Seconds, Locale) || StrToFloat(Text, Seconds, QLocale::c());
}

QString Problem(const QString& Id, const char* Field, const QString& What)
{
    return QStringLiteral("Источник индикатора «%1», поле «%2»: %3.").arg(Id, QString::fromUtf8(Field), What);
}

}  // namespace

TSourceTexts SourceTexts(const std::optional<TSourceDesign>& Source, const QLocale& Locale)
{
    if (!Source)
        return {};
    // A stale time of 0 is shown empty, so it reads back as 0.
    const QString Stale = Source->StaleAfter == 0 ? QString() : FloatToStr(Source->StaleAfter, Locale);
    if (Source->Kind == TSourceProtocol::Modbus)
        return {QString(), QString(), Stale, TSourceProtocol::Modbus, ModbusSourceTexts(Source->Modbus, Locale)};
    return {Source->Topic, Source->Field, Stale};
}

bool SourceFromTexts(const QString& Id, const TSourceTexts& Texts, std::optional<TSourceDesign>& Source, QString& Error,
                     const QLocale& Locale)
{
    // With no devices, any Modbus source fails the device check.
    return SourceFromTexts(Id, Texts, {}, Source, Error, Locale);
}

bool SourceFromTexts(const QString& Id, const TSourceTexts& Texts, const std::vector<TDeviceDesign>& Devices,
                     std::optional<TSourceDesign>& Source, QString& Error, const QLocale& Locale)
{
    const QString Topic = TrimBlanks(Texts.Topic);
    const QString Field = TrimBlanks(Texts.Field);
    const QString Stale = TrimBlanks(Texts.StaleAfter);
    long double Seconds = 0;
    if (!ReadSeconds(Stale, Seconds, Locale)) {
        Error = Problem(Id, "Устаревание, с",
                        QStringLiteral("«%1» — не число; нужно число секунд, 0 — никогда").arg(Stale));
        return false;
    }
    if (Seconds < 0) {
        Error = Problem(Id, "Устаревание, с", QStringLiteral("время %1 отрицательное; нужно 0 или больше").arg(Stale));
        return false;
    }
    if (Texts.Kind == TSourceProtocol::Modbus)
        return ModbusSourceFromTexts(Id, Texts.Modbus, Seconds, Devices, Source, Error, Locale);
    if (Topic.isEmpty()) {
        // An empty topic with a field or a nonzero stale time is refused; with all three empty,
        // the source is removed and the call succeeds.
        if (!Field.isEmpty() || Seconds != 0) {
            Error = Problem(Id, "Тема",
                            QStringLiteral("тема не задана, а поле и время устаревания без темы не действуют; "
                                           "очистите все три поля, чтобы убрать источник"));
            return false;
        }
        Source.reset();
        return true;
    }
    if (Topic.contains(QLatin1Char('+')) || Topic.contains(QLatin1Char('#'))) {
        Error = Problem(
            Id, "Тема",
            QStringLiteral("тема «%1» содержит «+» или «#»; у индикатора одна тема, без подстановок").arg(Topic));
        return false;
    }
    if (!IsJsonPointer(Field.toStdString())) {
        Error = Problem(
            Id, "Поле",
            QStringLiteral("«%1» — не указатель JSON; пусто для простого числа или путь вида «/a/0/b»").arg(Field));
        return false;
    }
    // Whatever else the link would refuse (a topic too long, a null character) is refused here too.
    QString LinkError;
    // The link's own check runs on a list of this one binding, with the stale time as double.
    if (!CheckBindings({{Id, Topic, Field, double(Seconds)}}, LinkError)) {
        Error = Problem(Id, "Тема", LinkError);
        return false;
    }
    Source = TSourceDesign{Topic, Field, Seconds};
    return true;
}
