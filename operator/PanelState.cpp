#include "operator/PanelState.h"

#include "alarms/AlarmBoard.h"
#include "graphics/TImage.h"
#include "live/PanelDriver.h"
#include "panel/Panel.h"
#include "scopes/ZoneDecision.h"
#include "operator/web/AlarmAction.h"
#include "trend/TrendBands.h"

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

// What the page shows of an alarm beside the keys every reader relies on: its name, units,
// priority, quality (null for a link), the shelving's reason and who shelved it, and where its
// indicator sits on the picture for the frame ([left, top, width, height]; absent for a link).
void AddPageKeys(QJsonObject& Item, const TAlarm& A, const TPanel& Panel)
{
    Item.insert(QStringLiteral("name"), A.Name.isEmpty() ? A.Id : A.Name);
    Item.insert(QStringLiteral("units"), A.Units);
    Item.insert(QStringLiteral("priority"),
                A.Priority() == TAlarmPriority::High ? QStringLiteral("high") : QStringLiteral("low"));
    Item.insert(QStringLiteral("quality"),
                A.Link ? QJsonValue(QJsonValue::Null) : QJsonValue(QLatin1String(QualityToken(A.Quality))));
    if (A.Shelved) {
        Item.insert(QStringLiteral("reason"), A.ShelveReason);
        Item.insert(QStringLiteral("shelvedBy"), A.ShelvedBy);
    }
    if (const TCustomScope* Scope = A.Link ? nullptr : Panel.Find(A.Id)) {
        const TRect R = Scope->BoundsRect();
        Item.insert(QStringLiteral("rect"), QJsonArray{R.Left, R.Top, R.Width(), R.Height()});
    }
}

// The page's alarm list, in the list's order: id, zone ("alarm" for a link), state, since (epoch
// ms), value, and what the page shows.
QJsonArray AlarmsJson(const TAlarmBoard* Board, const TPanel& Panel)
{
    QJsonArray List;
    if (!Board)
        return List;
    for (const TAlarm& A : Board->Alarms()) {
        const double Value = A.Value ? double(*A.Value) : NAN;
        QJsonObject Item{
            {QStringLiteral("id"), A.Id},
            {QStringLiteral("zone"), QLatin1String(::ZoneToken(A.Zone))},
            {QStringLiteral("state"), QLatin1String(AlarmStateToken(A))},
            {QStringLiteral("since"), double(A.SinceWallMs)},
            {QStringLiteral("value"), std::isfinite(Value) ? QJsonValue(Value) : QJsonValue(QJsonValue::Null)}};
        AddPageKeys(Item, A, Panel);
        List.append(Item);
    }
    return List;
}

// What the page's trend needs: where the indicator lies on the picture, its name and units, and
// its zones from the bottom of its scale to the top.
void AddTrendFields(QJsonObject& Item, const TCustomScope& Scope)
{
    const TRect R = Scope.BoundsRect();
    Item.insert(QStringLiteral("rect"), QJsonArray{R.Left, R.Top, R.Width(), R.Height()});
    Item.insert(QStringLiteral("name"), Scope.Name());
    Item.insert(QStringLiteral("units"), Scope.Units());
    QJsonArray Bands;
    for (const TTrendBand& B : TrendBands(Scope.ControlMode(), Scope.ZoneBounds())) {
        const char* Zone = B.Zone == TTrendZone::Alarm ? "alarm" : B.Zone == TTrendZone::Warning ? "warning" : "normal";
        Bands.append(QJsonArray{B.Lo, B.Hi, QLatin1String(Zone)});
    }
    Item.insert(QStringLiteral("bands"), Bands);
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
        // A value not to be trusted has no zone: the picture does not show one either.
        const bool Trusted = !Quality || *Quality == TValueQuality::Good;
        Item.insert(QStringLiteral("zone"), Trusted ? ZoneToken(Scope) : QJsonValue(QJsonValue::Null));
        AddTrendFields(Item, Scope);
        Indicators.append(Item);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("indicators"), Indicators},
                                     {QStringLiteral("alarms"), AlarmsJson(FAlarms, FPanel)}})
        .toJson(QJsonDocument::Compact);
}

TActReply TPanelFrameSource::Act(const TAlarmAction& Action, const QString& Peer) const
{
    const QString User = Action.User.isEmpty() ? Peer : QStringLiteral("%1 (%2)").arg(Action.User, Peer);
    if (!FAlarms)
        return TFrameSource::Act(Action, Peer);
    if (Action.All) {
        FAlarms->AcknowledgeAll(User);
        return {};
    }
    if (!FAlarms->Has(Action.Id))
        return {404, QStringLiteral("Нет аварии «%1».").arg(Action.Id.left(100))};
    if (!Action.Shelve) {
        FAlarms->Acknowledge(Action.Id, User);  // one already acknowledged stays so
        return {};
    }
    QString Error;
    if (!FAlarms->Shelve(Action.Id, Action.Minutes, Action.Reason, User, Error))
        return {400, Error};
    return {};
}
