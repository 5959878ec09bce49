/*
 * Turns the run's --device options and the project's Modbus indicators into value sources.
 * ParseDeviceOption checks one "id=URL" text and files the URL under its id. MakeModbusSources
 * first checks that every overridden id and every device an indicator names exist in the project,
 * and only then builds. It builds one TModbusSource per device that at least one indicator reads,
 * at the URL from the options when one is given and otherwise at the device's own. Every check
 * comes before the first push_back, so on an error Sources is left as it was.
 */
#include "live/modbus/ModbusSources.h"

#include "live/modbus/ModbusSource.h"

bool ParseDeviceOption(const QString& Text, QHash<QString, QString>& Urls, QString& Error)
{
    const qsizetype Equals = Text.indexOf(u'=');
    const QString Id = Text.left(Equals);
    const QString Url = Text.mid(Equals + 1);
    QString Problem;
    if (Equals <= 0 || !IsIndicatorId(Id)) {
        Error =
            QStringLiteral("--device «%1»: ожидается id=адрес, например plc1=modbus+tcp://127.0.0.1:1502.").arg(Text);
        return false;
    }
    if (!ParseModbusUrl(Url, Problem)) {
        Error = QStringLiteral("--device «%1»: %2.").arg(Text, Problem);
        return false;
    }
    // QHash::insert overwrites, so a repeated id keeps the last URL given.
    Urls.insert(Id, Url);
    return true;
}

bool MakeModbusSources(const std::vector<TIndicatorDesign>& Designs, const TFeedOptions& Options,
                       std::vector<std::unique_ptr<TValueSource>>& Sources, QString& Error)
{
    // An override naming a device the project lacks is an error, not silently ignored.
    for (auto It = Options.DeviceUrls.begin(); It != Options.DeviceUrls.end(); ++It) {
        bool Known = false;
        for (const TDeviceDesign& D : Options.Devices)
            Known = Known || D.Id == It.key();
        if (!Known) {
            Error = QStringLiteral("--device: устройства «%1» нет в проекте.").arg(It.key());
            return false;
        }
    }
    for (const TIndicatorDesign& D : Designs) {
        if (!D.Source || D.Source->Kind != TSourceProtocol::Modbus)
            continue;
        bool Known = false;
        for (const TDeviceDesign& Device : Options.Devices)
            Known = Known || Device.Id == D.Source->Modbus.Device;
        if (!Known) {
            Error = QStringLiteral("Индикатор «%1»: устройства «%2» нет в проекте.").arg(D.Id, D.Source->Modbus.Device);
            return false;
        }
    }
    // Device is a copy, so the URL override below changes only what this source gets, not
    // Options.Devices.
    for (TDeviceDesign Device : Options.Devices) {
        std::vector<TModbusBinding> Bindings;
        for (const TIndicatorDesign& D : Designs)
            if (D.Source && D.Source->Kind == TSourceProtocol::Modbus && D.Source->Modbus.Device == Device.Id)
                Bindings.push_back({D.Id, PointFromDesign(D.Source->Modbus), double(D.Source->StaleAfter)});
        if (Bindings.empty())
            continue;  // no indicator reads it: not polled
        // value() with a default falls back to the project's URL when the run gave none for this
        // id.
        Device.Url = Options.DeviceUrls.value(Device.Id, Device.Url);
        Sources.push_back(std::make_unique<TModbusSource>(Device, std::move(Bindings)));
    }
    Error.clear();
    return true;
}
