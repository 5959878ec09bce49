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

// Slow paints go in rounds of about an interval. What was posted during a round (the values that
// came in) runs before the next round, and the next round follows in the very next turn of the
// event loop: no idle rest, which would cap painting at a share of the thread.
TEST(PaintThrottle, SlowPaintsGoInShortRoundsWithTheValuesThatCameInBetween)
{
    TPaintThrottle Throttle(16);
    QStringList Log;  // "p" a paint, "v" a value taken
    QStringList Painted;
    Throttle.OnPaint = [&](const QString& Id) {
        Painted << Id;
        if (Log.isEmpty())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&] { Log << QStringLiteral("v"); }, Qt::QueuedConnection);
        Log << QStringLiteral("p");
        QThread::msleep(6);  // a slow indicator: three of them outlast an interval
    };
    for (int I = 0; I < 10; ++I)
        Throttle.Request(QString::number(I));
    // One turn of the event loop at a time, with a pause between turns that a rest would fill.
    std::vector<int> PaintTurns;  // the turn of each round
    const QDeadlineTimer Deadline(20000);
    for (int Turn = 0; Log.count(QStringLiteral("p")) < 10 && !Deadline.hasExpired(); ++Turn) {
        const qsizetype Before = Log.count(QStringLiteral("p"));
        QCoreApplication::processEvents();
        if (Log.count(QStringLiteral("p")) > Before)
            PaintTurns.push_back(Turn);
        QThread::msleep(1);
    }
    ASSERT_EQ(Log.count(QStringLiteral("p")), 10);
    EXPECT_EQ(QSet<QString>(Painted.cbegin(), Painted.cend()).size(), 10);  // each once
    ASSERT_GE(PaintTurns.size(), 3u);
    for (std::size_t I = 1; I < PaintTurns.size(); ++I)
        EXPECT_EQ(PaintTurns[I], PaintTurns[I - 1] + 1) << "round " << I;
    // The value came after the first round and before the second.
    const qsizetype Value = Log.indexOf(QStringLiteral("v"));
    ASSERT_GT(Value, 0);
    EXPECT_LE(Value, 4);  // a round is about an interval's worth: three paints of 6 ms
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
