#include "operator/PanelState.h"

#include "graphics/TImage.h"
#include "live/PanelDriver.h"
#include "panel/Panel.h"
#include "scopes/ZoneDecision.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

QJsonValue ZoneToken(const TCustomScope& Scope)
{
    if (Scope.ControlMode() == vcOff)
        return QJsonValue::Null;
    const std::optional<TValueZone> Zone = DecideZone(Scope.ControlMode(), Scope.ZoneBounds(), Scope.Value());
    if (!Zone)
        return QJsonValue::Null;
    switch (*Zone) {
    case vzPositive: return QStringLiteral("positive");
    case vzNegative: return QStringLiteral("negative");
    case vzWarning: return QStringLiteral("warning");
    case vzAlarm: return QStringLiteral("alarm");
    }
    return QJsonValue::Null;
}

}  // namespace

QImage TPanelFrameSource::Frame() const
{
    return FPanel.Image().Picture().Image();
}

QByteArray TPanelFrameSource::StateJson() const
{
    QJsonArray Indicators;
    for (int I = 0; I < FPanel.Count(); ++I) {
        const TCustomScope& Scope = FPanel.At(I);
        const std::optional<TValueQuality> Quality = FDriver.Quality(FPanel.IdAt(I));
        const double Value = double(Scope.Value());
        QJsonObject Item;
        Item.insert(QStringLiteral("id"), FPanel.IdAt(I));
        Item.insert(QStringLiteral("value"), std::isfinite(Value) ? QJsonValue(Value) : QJsonValue(QJsonValue::Null));
        Item.insert(QStringLiteral("quality"),
                    Quality ? QJsonValue(QLatin1String(QualityToken(*Quality))) : QJsonValue(QJsonValue::Null));
        Item.insert(QStringLiteral("zone"), ZoneToken(Scope));
        Indicators.append(Item);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("indicators"), Indicators}}).toJson(QJsonDocument::Compact);
}
