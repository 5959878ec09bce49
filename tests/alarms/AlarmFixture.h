#pragma once

#include "alarms/AlarmBoard.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

// A board over one threshold indicator "t1" (warning from 60, alarm from 80, scale -100..100) and one
// switch "sw", fed as the feed would: the zone its control decides for each value. The clocks are
// the fixture's: nothing depends on how fast the test runs.
class AlarmFixture : public ::testing::Test {
protected:
    static TAlarmPoint Threshold(const TAlarmDesign& Settings = {})
    {
        TAlarmPoint P;
        P.Id = QStringLiteral("t1");
        P.Name = QStringLiteral("Давление");
        P.Units = QStringLiteral("бар");
        P.Mode = vcThreshold;
        P.Bounds = TZoneBounds{-100, 100, 0, 0, 60, 80};
        P.Settings = Settings;
        return P;
    }

    void Make(const TAlarmDesign& Settings = {}, TAlarmTimeBase Base = TAlarmTimeBase::Run)
    {
        TAlarmPoint Switch;
        Switch.Id = QStringLiteral("sw");
        Switch.Switch = true;
        Rows.clear();
        Board = std::make_unique<TAlarmBoard>(std::vector<TAlarmPoint>{Threshold(Settings), Switch}, Base);
        Board->SteadyNow = [this] { return Steady; };
        Board->WallNow = [this] { return Wall; };
        Board->AddRowHandler([this](const TAlarmRow& Row) { Rows.push_back(Row); });
    }

    void SetUp() override { Make(); }

    // A good value of t1 at run time RunMs; the wall clock runs 1,000,000 ms ahead.
    void Feed(long double X, qint64 RunMs, const QString& Id = QStringLiteral("t1"))
    {
        TLiveEvent Event;
        Event.Id = Id;
        Event.Value = double(X);
        Event.Quality = TValueQuality::Good;
        Event.RunMs = RunMs;
        Event.WallMs = RunMs + 1000000;
        Steady = RunMs;
        Wall = Event.WallMs;
        const TFedZone Zone = Id == QLatin1String("sw") ? (X > 1 ? TFedZone::Error : TFedZone::Positive)
                                                        : FedZoneOf(DecideZone(vcThreshold, Threshold().Bounds, X));
        Board->Taken(TFedEvent{Event, X, Zone});
    }

    void Quality(TValueQuality Q, qint64 RunMs)
    {
        TLiveEvent Event;
        Event.Id = QStringLiteral("t1");
        Event.Quality = Q;
        Event.QualityChanged = true;
        Event.RunMs = RunMs;
        Event.WallMs = RunMs + 1000000;
        Board->Taken(TFedEvent{Event, std::nullopt, TFedZone::None});
    }

    int Count(TAlarmEvent Event) const
    {
        int N = 0;
        for (const TAlarmRow& Row : Rows)
            N += Row.Event == Event;
        return N;
    }

    // "event:zone" of every row, for comparing sequences.
    QStringList Events() const
    {
        QStringList List;
        for (const TAlarmRow& Row : Rows)
            List << QStringLiteral("%1:%2").arg(QLatin1String(AlarmEventToken(Row.Event)), Row.Zone);
        return List;
    }

    TAlarmState State(const QString& Id = QStringLiteral("t1")) const
    {
        const auto Alarm = Board->Find(Id);
        return Alarm ? Alarm->State : TAlarmState::Normal;
    }

    std::unique_ptr<TAlarmBoard> Board;
    std::vector<TAlarmRow> Rows;
    qint64 Steady = 0;
    qint64 Wall = 1000000;
};
