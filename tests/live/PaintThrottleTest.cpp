#include "LiveWait.h"
#include "live/LiveClock.h"
#include "live/PaintThrottle.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The throttle's paints of each indicator, with the state the panel would paint.
struct TPaints {
    QHash<QString, std::vector<qint64>> Times;
    QHash<QString, std::vector<int>> Shown;
};

TEST(PaintThrottle, AFloodMakesOnePaintPerIntervalAndTheLatestWins)
{
    TPaintThrottle Throttle(16);
    QHash<QString, int> Latest;
    TPaints Paints;
    Throttle.OnPaint = [&](const QString& Id) {
        Paints.Times[Id].push_back(LiveNowMs());
        Paints.Shown[Id].push_back(Latest.value(Id));
    };
    const qint64 Until = LiveNowMs() + 300;
    int Value = 0;
    while (LiveNowMs() < Until) {
        for (const QString& Id : {QStringLiteral("a"), QStringLiteral("b")}) {
            Latest[Id] = ++Value;
            Throttle.Request(Id);
            EXPECT_TRUE(Paints.Times[Id].empty() || Paints.Times[Id].back() <= LiveNowMs());
        }
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(WaitFor([&] { return Throttle.Pending() == 0; }));
    for (const QString& Id : {QStringLiteral("a"), QStringLiteral("b")}) {
        const std::vector<qint64>& T = Paints.Times[Id];
        ASSERT_GE(T.size(), 2u);
        // The throttle reads the clock just before it paints, this test a moment later, both in
        // whole milliseconds: a paint it stamps at 100.9 ms may read 101 here.
        for (std::size_t I = 1; I < T.size(); ++I)
            EXPECT_GE(T[I] - T[I - 1], 16 - 1) << Id.toStdString() << " paint " << I;
        EXPECT_EQ(Paints.Shown[Id].back(), Latest[Id]);  // the last value reached the screen
    }
    // Many thousands of requests, a few dozen paints.
    EXPECT_LT(Paints.Times[QStringLiteral("a")].size(), 40u);
}

TEST(PaintThrottle, PaintsFromTheEventLoopNeverInsideRequest)
{
    TPaintThrottle Throttle;
    int Painted = 0;
    Throttle.OnPaint = [&](const QString&) { ++Painted; };
    Throttle.Request(QStringLiteral("a"));
    Throttle.Request(QStringLiteral("a"));
    EXPECT_EQ(Painted, 0);
    ASSERT_TRUE(WaitFor([&] { return Painted == 1; }));
    RunEvents(50);
    EXPECT_EQ(Painted, 1);  // two requests before the paint made one
}

TEST(PaintThrottle, SlowPaintsGoInShortRoundsWithAsLongARestBetween)
{
    TPaintThrottle Throttle(16);
    QStringList Painted;
    Throttle.OnPaint = [&](const QString& Id) {
        Painted << Id;
        QThread::msleep(6);  // a slow indicator: three of them outlast an interval
    };
    for (int I = 0; I < 10; ++I)
        Throttle.Request(QString::number(I));
    // One turn of the event loop at a time: the paints of one turn are one round.
    struct TRound {
        int Paints;
        qint64 Start, End;
    };
    std::vector<TRound> Rounds;
    const QDeadlineTimer Deadline(20000);
    while (Painted.size() < 10 && !Deadline.hasExpired()) {
        const qsizetype Before = Painted.size();
        const qint64 Start = LiveNowMs();
        QCoreApplication::processEvents();
        if (Painted.size() > Before)
            Rounds.push_back({int(Painted.size() - Before), Start, LiveNowMs()});
        QThread::msleep(1);
    }
    ASSERT_EQ(Painted.size(), 10);
    EXPECT_EQ(QSet<QString>(Painted.cbegin(), Painted.cend()).size(), 10);  // each once
    ASSERT_GE(Rounds.size(), 2u);
    EXPECT_LT(Rounds[0].Paints, 10);
    for (std::size_t I = 1; I < Rounds.size(); ++I) {
        // Read here, around the throttle's own readings, in whole milliseconds and with a sleep of
        // the test's between turns: a few milliseconds either way. Without the rest it would be
        // about one, against rounds of 18 or more.
        const qint64 Rest = Rounds[I].Start - Rounds[I - 1].End;
        EXPECT_GE(Rest, Rounds[I - 1].End - Rounds[I - 1].Start - 5) << "round " << I;
    }
}

TEST(PaintThrottle, AForgottenIndicatorIsNotPainted)
{
    TPaintThrottle Throttle;
    QStringList Painted;
    Throttle.OnPaint = [&](const QString& Id) { Painted << Id; };
    Throttle.Request(QStringLiteral("gone"));
    Throttle.Request(QStringLiteral("kept"));
    Throttle.Forget(QStringLiteral("gone"));
    ASSERT_TRUE(WaitFor([&] { return !Painted.isEmpty(); }));
    RunEvents(50);
    EXPECT_EQ(Painted, QStringList{QStringLiteral("kept")});
}

}  // namespace
