/*
 * Helps the window start and report a run. One check tells whether a run without a broker has
 * anything to read. One filter keeps the typed addresses of the design's own devices. Two tests
 * pick out Modbus readers, and a count shows how many Modbus sources a feed has and how many are
 * connected. The functions share no state and can be called in any order.
 */
#include "app/window/DeviceRun.h"

#include "live/Feed.h"
#include "live/modbus/ModbusSource.h"

#include <QStringList>

#include <algorithm>

bool CheckRunWithoutBroker(const std::vector<TIndicatorDesign>& Indicators, QString& Error)
{
    QStringList Mqtt;
    bool Modbus = false;
    for (const TIndicatorDesign& I : Indicators) {
        if (!I.Source)
            continue;
        if (I.Source->Kind == TSourceProtocol::Modbus)
            Modbus = true;
        else
            Mqtt << QStringLiteral("«%1»").arg(I.Id);
    }
    // MQTT readers are checked first, so a design with both kinds is refused for its MQTT
    // indicators even though it has Modbus ones.
    if (!Mqtt.isEmpty()) {
        Error = QStringLiteral("Поле «Адрес брокера» пусто, а индикаторы %1 читают темы MQTT. Укажите брокер.")
                    .arg(Mqtt.join(QStringLiteral(", ")));
        return false;
    }
    if (!Modbus) {
        Error = QStringLiteral("Поле «Адрес брокера» пусто, а ни один индикатор не читает устройство Modbus: "
                               "подключаться не к чему.");
        return false;
    }
    return true;
}

QHash<QString, QString> DesignDeviceUrls(const std::vector<TDeviceDesign>& Devices, const QHash<QString, QString>& Urls)
{
    QHash<QString, QString> Out;
    // Example: devices A and B with addresses {A: x, C: y} give {A: x}. B has no address to give,
    // and C is not the design's.
    for (const TDeviceDesign& D : Devices)
        if (const auto It = Urls.find(D.Id); It != Urls.end())
            Out.insert(D.Id, *It);
    return Out;
}

bool ReadsDevices(const std::vector<TIndicatorDesign>& Indicators)
{
    return std::any_of(Indicators.begin(), Indicators.end(),
                       [](const TIndicatorDesign& I) { return I.Source && I.Source->Kind == TSourceProtocol::Modbus; });
}

bool IsDeviceSource(const TValueSource& Source)
{
    // Any source of type TModbusSource, or of a type derived from it, counts.
    return dynamic_cast<const TModbusSource*>(&Source) != nullptr;
}

void CountDevices(const TFeed& Feed, TDataStatus& Status)
{
    // Both counts start from zero, so calling this again on each refresh does not add to the last
    // result.
    Status.Devices = 0;
    Status.DevicesOnLine = 0;
    for (const std::unique_ptr<TValueSource>& S : Feed.Sources())
        if (IsDeviceSource(*S)) {
            ++Status.Devices;
            // The link state is looked up by the source's name in the feed.
            if (Feed.Status(S->Name()).State == TLinkState::Connected)
                ++Status.DevicesOnLine;
        }
}
