#include "AlarmFixture.h"

namespace {

// 50 values a second for Seconds, alternating between Low and High, from run time Start.
void Alternate(AlarmFixture& F, void (AlarmFixture::*Feed)(long double, qint64, const QString&), long double Low,
               long double High, int Seconds, qint64 Start = 0)
{
    for (int I = 0; I < Seconds * 50; ++I)
        (F.*Feed)(I % 2 ? High : Low, Start + I * 20, QStringLiteral("t1"));
}

class AlarmTime : public AlarmFixture {
public:
    using AlarmFixture::Feed;
    using AlarmFixture::Make;
    using AlarmFixture::Rows;
};

TEST_F(AlarmTime, CrossingAt50HzWithDeadbandRaisesOnce)
{
    // Without a deadband every crossing of the warning bound (60) raises anew.
    Alternate(*this, &AlarmTime::Feed, 59.8, 60.2, 10);
    EXPECT_EQ(Count(TAlarmEvent::Raise), 250);
    EXPECT_EQ(Count(TAlarmEvent::Return), 249);  // the last value is above

    Make(TAlarmDesign{true, 0, 0, 0.5});
    Alternate(*this, &AlarmTime::Feed, 59.8, 60.2, 10);
    EXPECT_EQ(Events(), QStringList{"raise:warning"});

    // Past the bound by the deadband it counts as returned.
    Feed(59.6, 10000);
    EXPECT_EQ(Count(TAlarmEvent::Return), 0);
    Feed(59.4, 10020);
    EXPECT_EQ(Events(), (QStringList{"raise:warning", "return:positive"}));
}

TEST_F(AlarmTime, DeadbandHoldsAtTheBoundItself)
{
    Make(TAlarmDesign{true, 0, 0, 1});
    Feed(85, 0);
    Feed(79.5, 20);  // warning, but within the deadband of 80
    Feed(79.1, 40);
    EXPECT_EQ(Events(), QStringList{"raise:alarm"});
    Feed(78.9, 60);
    EXPECT_EQ(Events(), (QStringList{"raise:alarm", "change:warning"}));
}

TEST_F(AlarmTime, DelayOnTwoSecondsWithOneSecondExcursionsNeverRaises)
{
    Make(TAlarmDesign{true, 2, 0, 0});
    // One second at 90, one at 10, ten times over, at 50 Hz.
    for (int I = 0; I < 20 * 50; ++I)
        Feed((I / 50) % 2 ? 10 : 90, qint64(I) * 20);
    Board->AdvanceTo(100000);
    EXPECT_EQ(Rows.size(), 0u);

    // Held for 2 s it raises at the moment the delay ran out, whenever the next value comes.
    Feed(90, 200000);
    Feed(90, 201000);
    Feed(90, 205000);
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].TimeMs, 202000);
    EXPECT_EQ(Rows[0].Event, TAlarmEvent::Raise);
}

TEST_F(AlarmTime, DelayOffHoldsTheReturn)
{
    Make(TAlarmDesign{true, 0, 3, 0});
    Feed(90, 0);
    Feed(10, 1000);
    Feed(90, 3000);  // back before 3 s: no return
    Feed(10, 4000);
    Board->AdvanceTo(6999);
    EXPECT_EQ(Events(), QStringList{"raise:alarm"});
    Board->AdvanceTo(7000);
    EXPECT_EQ(Events(), (QStringList{"raise:alarm", "return:positive"}));
    EXPECT_EQ(Rows[1].TimeMs, 7000);
}

TEST_F(AlarmTime, SameJournalWhateverTheTicks)
{
    // A replay decides on the values' time alone: ticking between them changes nothing.
    const auto Run = [this](bool Tick) {
        Make(TAlarmDesign{true, 1, 1, 0.5});
        for (int I = 0; I < 400; ++I) {
            Feed(50 + 40 * std::sin(I / 30.0), qint64(I) * 37);
            if (Tick)
                Board->AdvanceTo(qint64(I) * 37 + 20);
        }
        return Events();
    };
    const QStringList Plain = Run(false);
    EXPECT_GT(Plain.size(), 2);
    EXPECT_EQ(Run(true), Plain);
}

TEST_F(AlarmTime, ShelvingEndsOnRunTime)
{
    Feed(90, 1000);
    Steady = 1000;
    QString Error;
    ASSERT_TRUE(Board->Shelve(QStringLiteral("t1"), 15, QStringLiteral("ремонт датчика"), QStringLiteral("ив"), Error))
        << Error.toStdString();
    EXPECT_EQ(Board->Counts().Listed, 0);
    EXPECT_EQ(Board->Counts().Shelved, 1);
    EXPECT_FALSE(Board->Counts().Sounding.has_value());
    EXPECT_STREQ(AlarmStateToken(*Board->Find(QStringLiteral("t1"))), "shelved");

    Feed(95, 1000 + 15 * 60000 - 1);
    EXPECT_TRUE(Board->Find(QStringLiteral("t1"))->Shelved);
    Feed(95, 1000 + 20 * 60000);
    EXPECT_FALSE(Board->Find(QStringLiteral("t1"))->Shelved);
    ASSERT_EQ(Count(TAlarmEvent::Unshelve), 1);
    EXPECT_EQ(Rows.back().TimeMs, 1000 + 15 * 60000);  // at its end, not when a value next came
    EXPECT_EQ(Rows.back().Zone, QStringLiteral("alarm"));
    EXPECT_EQ(Rows[1].Note, QStringLiteral("ремонт датчика"));
    EXPECT_EQ(Rows[1].User, QStringLiteral("ив"));
}

TEST_F(AlarmTime, ShelvedByHandAndRefusals)
{
    QString Error;
    EXPECT_FALSE(Board->Shelve(QStringLiteral("t1"), 15, QStringLiteral("причина"), {}, Error));  // not listed
    EXPECT_TRUE(Error.contains(QStringLiteral("t1")));
    Feed(90, 1000);
    struct TCase {
        int Minutes;
        QString Reason;
    };
    const TCase Bad[] = {{30, QStringLiteral("ok")},
                         {15, QStringLiteral("  ")},
                         {15, QString(201, QLatin1Char('x'))},
                         {60, QStringLiteral("две\nстроки")}};
    for (const TCase& Case : Bad) {
        Error.clear();
        EXPECT_FALSE(Board->Shelve(QStringLiteral("t1"), Case.Minutes, Case.Reason, {}, Error)) << Case.Minutes;
        EXPECT_FALSE(Error.isEmpty());
    }
    EXPECT_EQ(Rows.size(), 1u);  // nothing written for a refusal
    EXPECT_TRUE(Board->Shelve(QStringLiteral("t1"), 480, QString(200, QLatin1Char('x')), {}, Error));
    EXPECT_TRUE(Board->Unshelve(QStringLiteral("t1"), QStringLiteral("ив")));
    EXPECT_FALSE(Board->Unshelve(QStringLiteral("t1"), QStringLiteral("ив")));
    EXPECT_EQ(Events(), (QStringList{"raise:alarm", "shelve:alarm", "unshelve:alarm"}));
    Board->AdvanceTo(1000 + 480 * 60000);  // the shelf's end is gone with it
    EXPECT_EQ(Rows.size(), 3u);
}

}  // namespace
