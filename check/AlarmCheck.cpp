/*
 * Feeds a recording's rows to an alarm board built from the design's alarm points, and gathers the
 * indicator and zone of every raise or change. When a log was named, it also journals each board
 * row. Open must run first. Close then reports journal failures, and CheckExpectations compares
 * the gathered pairs with the options.
 */
#include "check/AlarmCheck.h"

#include "live/FedZone.h"

bool TAlarmCheck::Open(const TCheckOptions& O, const TScopeDesign& Design, QString& Error)
{
    // With no alarm option FBoard stays null, so every later Row returns at once.
    if (O.AlarmLog.isEmpty() && O.AlarmExpectations.empty() && O.NoAlarmIds.empty())
        return true;
    if (!O.AlarmLog.isEmpty() && !FJournal.Open(O.AlarmLog, Error, true))
        return false;
    FBoard = std::make_unique<TAlarmBoard>(AlarmPoints(Design), TAlarmTimeBase::Run);
    FBoard->AddRowHandler([this](const TAlarmRow& R) {
        if (R.Event == TAlarmEvent::Raise || R.Event == TAlarmEvent::Change)
            FRaised.insert({R.Indicator, R.Zone});
        if (FJournal.IsOpen())
            FJournal.Write(R);
    });
    return true;
}

void TAlarmCheck::Row(const TRecordingRow& Row, const TPanel& Panel)
{
    if (!FBoard)
        return;
    const int Index = Panel.IndexOf(Row.Id);
    if (Index < 0)
        return;
    TLiveEvent Event;
    Event.Id = Row.Id;
    Event.Value = Row.Value;
    // A row with a value is fed as good, whatever quality it recorded; a row without one keeps its
    // quality and feeds no zone.
    Event.Quality = Row.Value ? TValueQuality::Good : Row.Quality;
    Event.QualityChanged = true;
    Event.RunMs = Row.TimeMs;
    Event.WallMs = Row.TimeMs;
    Event.TimeMs = Row.TimeMs;
    const TCustomScope& Scope = Panel.At(Index);
    std::optional<long double> Filtered;
    if (Row.Value)
        Filtered = Scope.Value();
    FBoard->Taken(TFedEvent{Event, Filtered, Row.Value ? FedZoneOf(Scope, Scope.Value()) : TFedZone::None});
}

bool TAlarmCheck::Close(QString& Error)
{
    // Checked before closing, so a write failure during the run is still reported.
    if (!FJournal.Error().isEmpty()) {
        Error = FJournal.Error();
        return false;
    }
    FJournal.Close();
    return true;
}

std::size_t TAlarmCheck::CheckExpectations(const TCheckOptions& O, QTextStream& Out, QTextStream& Err) const
{
    std::size_t Failed = 0;
    for (const TAlarmExpectation& E : O.AlarmExpectations) {
        if (FRaised.count({E.Id, E.Zone}))
            continue;
        ++Failed;
        Err << QStringLiteral("Ожидание не выполнено: --expect-alarm %1 — аварии зоны %2 у «%3» не было.")
                   .arg(E.Text, E.Zone, E.Id)
            << "\n";
    }
    for (const QString& Id : O.NoAlarmIds) {
        // An empty zone sorts first among pairs with this id, so this reaches the id's first
        // raised pair: with ("B","warning") in the set, Id "B" finds it, while Id "C" reaches end
        // or another id.
        const auto It = FRaised.lower_bound({Id, QString()});
        if (It == FRaised.end() || It->first != Id)
            continue;
        ++Failed;
        Err << QStringLiteral("Ожидание не выполнено: --expect-no-alarm %1 — была авария зоны %2.").arg(Id, It->second)
            << "\n";
    }
    const std::size_t All = O.AlarmExpectations.size() + O.NoAlarmIds.size();
    if (All)
        Out << QStringLiteral("Ожидания аварий: выполнено %1 из %2\n").arg(All - Failed).arg(All);
    return Failed;
}
