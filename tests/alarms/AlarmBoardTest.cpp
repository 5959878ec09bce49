/*
 * Checks the alarm board through the fixture. A table of value sequences for t1 gives the rows
 * each sequence must write and the alarm state it must leave. Single cases then cover row
 * contents, time bases, the switch error, quality changes, list order and counts, blinking of
 * returned alarms and link-loss alarms. Rows are compared as event:zone strings, and every clock
 * the board reads is the fixture's.
 */
#include "AlarmFixture.h"

namespace {

// Each step: a value for t1 ("85"), "ack" (acknowledge t1) or "-5" for a negative value.
struct TStateCase {
    const char* Name;
    QStringList Steps;
    QStringList Rows;
    TAlarmState Final;
};

// With t1 warning from 60 and alarm from 80 on a -100..100 scale, 70 raises a warning and 85 or 90
// an alarm, while 150 lies off the scale. The values 10, -5, 0 and 59 are normal, with zero
// counting as positive.
const TStateCase StateCases[] = {
    {"raised then returned unacknowledged stays listed",
     {"70", "10"},
     {"raise:warning", "return:positive"},
     TAlarmState::Returned},
    {"returned then acknowledged leaves the list",
     {"70", "10", "ack"},
     {"raise:warning", "return:positive", "ack:warning", "normal:positive"},
     TAlarmState::Normal},
    {"acknowledged then returned leaves the list",
     {"85", "ack", "-5"},
     {"raise:alarm", "ack:alarm", "return:negative", "normal:negative"},
     TAlarmState::Normal},
    {"acknowledged warning made alarm is unacknowledged again",
     {"70", "ack", "90"},
     {"raise:warning", "ack:warning", "change:alarm"},
     TAlarmState::Active},
    {"acknowledged alarm made warning keeps the acknowledgement",
     {"90", "ack", "70"},
     {"raise:alarm", "ack:alarm", "change:warning"},
     TAlarmState::Acked},
    {"acknowledged alarm off the scale keeps it (same priority)",
     {"90", "ack", "150"},
     {"raise:alarm", "ack:alarm", "change:off"},
     TAlarmState::Acked},
    {"returned alarm raised anew",
     {"90", "10", "70"},
     {"raise:alarm", "return:positive", "raise:warning"},
     TAlarmState::Active},
    {"acknowledging twice writes once", {"90", "ack", "ack"}, {"raise:alarm", "ack:alarm"}, TAlarmState::Acked},
    {"normal values write nothing", {"10", "-5", "0", "59"}, {}, TAlarmState::Normal},
    {"the same zone again writes nothing", {"85", "86", "99"}, {"raise:alarm"}, TAlarmState::Active},
};

class AlarmStateTable : public AlarmFixture, public ::testing::WithParamInterface<TStateCase> {};

TEST_P(AlarmStateTable, RowsAndFinalState)
{
    const TStateCase& Case = GetParam();
    qint64 Run = 0;
    for (const QString& Step : Case.Steps) {
        // Each step comes 100 ms after the last. Steady is set here as well because Feed sets it
        // only for values, not for an acknowledgement.
        Run += 100;
        Steady = Run;
        if (Step == QLatin1String("ack"))
            Board->Acknowledge(QStringLiteral("t1"), QStringLiteral("оператор"));
        else
            Feed(Step.toDouble(), Run);
    }
    EXPECT_EQ(Events(), Case.Rows);
    EXPECT_EQ(State(), Case.Final);
    // t1 stays on the board exactly while its final state is not Normal.
    EXPECT_EQ(Board->Has(QStringLiteral("t1")), Case.Final != TAlarmState::Normal);
}

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// of the case name becomes an underscore.
INSTANTIATE_TEST_SUITE_P(Alarms, AlarmStateTable, ::testing::ValuesIn(StateCases), [](const auto& Info) {
    std::string Name;
    for (const char* C = Info.param.Name; *C; ++C)
        Name += std::isalnum(static_cast<unsigned char>(*C)) ? *C : '_';
    return Name;
});

TEST_F(AlarmFixture, RowsCarryValueUserAndTime)
{
    Feed(85.5, 1000);
    Steady = 1500;
    // Wall moves too, but under the run time base the row time follows Steady, so the check below
    // expects 1500 rather than a wall value.
    Wall = 2000500;
    ASSERT_TRUE(Board->Acknowledge(QStringLiteral("t1"), QStringLiteral("=cmd")));
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0].TimeMs, 1000);  // run time base
    EXPECT_EQ(Rows[0].Value, 85.5L);
    EXPECT_TRUE(Rows[0].User.isEmpty());
    EXPECT_EQ(Rows[1].TimeMs, 1500);  // the run clock moved on with the steady clock
    EXPECT_FALSE(Rows[1].Value.has_value());
    EXPECT_EQ(Rows[1].User, QStringLiteral("=cmd"));
}

TEST_F(AlarmFixture, WallTimeBaseWritesEpochTimes)
{
    Make({}, TAlarmTimeBase::Wall);
    Feed(85, 1000);
    ASSERT_EQ(Rows.size(), 1u);
    // The run time 1000 plus the fixture's wall offset of 1,000,000 ms gives 1001000.
    EXPECT_EQ(Rows[0].TimeMs, 1001000);
    EXPECT_EQ(Board->Find(QStringLiteral("t1"))->SinceWallMs, 1001000);
}

TEST_F(AlarmFixture, SwitchErrorIsAHighAlarm)
{
    // The fixture gives the switch the error zone only above 1. So 1 writes nothing, 5 raises the
    // error and 0 returns it.
    Feed(1, 100, QStringLiteral("sw"));
    Feed(5, 200, QStringLiteral("sw"));
    Feed(0, 300, QStringLiteral("sw"));
    EXPECT_EQ(Events(), (QStringList{"raise:error", "return:positive"}));
    EXPECT_EQ(Board->Find(QStringLiteral("sw"))->Priority(), TAlarmPriority::High);
}

TEST_F(AlarmFixture, NotGoodRaisesAndClearsNothing)
{
    Feed(85, 100);
    Quality(TValueQuality::Stale, 200);
    EXPECT_EQ(State(), TAlarmState::Active);
    EXPECT_EQ(Board->Find(QStringLiteral("t1"))->Quality, TValueQuality::Stale);
    Quality(TValueQuality::Offline, 300);
    EXPECT_EQ(Events(), QStringList{"raise:alarm"});

    // A delay under way is forgotten when the value stops being good.
    Make(TAlarmDesign{true, 2, 0, 0});
    Feed(85, 0);
    Quality(TValueQuality::Bad, 1000);
    // Moving to 5000 puts the board well past the feed at 0, yet the Bad quality at 1000 leaves no
    // row at all.
    Board->AdvanceTo(5000);
    EXPECT_TRUE(Rows.empty());
}

TEST_F(AlarmFixture, IndicatorWithNoValueIsNotListed)
{
    EXPECT_TRUE(Board->Alarms().empty());
    EXPECT_EQ(Board->Counts().Listed, 0);
}

TEST_F(AlarmFixture, ListOrderAndCounts)
{
    Feed(70, 100);                       // t1 warning, low
    Feed(5, 200, QStringLiteral("sw"));  // sw error, high, newer
    Board->Acknowledge(QStringLiteral("sw"), {});
    std::vector<TAlarm> List = Board->Alarms();
    ASSERT_EQ(List.size(), 2u);
    EXPECT_EQ(List[0].Id, QStringLiteral("t1"));  // unacknowledged first, though low
    TAlarmCounts Counts = Board->Counts();
    EXPECT_EQ(Counts.Listed, 2);
    EXPECT_EQ(Counts.Unacked, 1);
    // Only the unacknowledged t1 sounds, so the sounding priority is its Low rather than sw's
    // High.
    EXPECT_EQ(Counts.Sounding, TAlarmPriority::Low);
    EXPECT_EQ(AlarmCountsText(Counts), QStringLiteral("Аварий: 2, не квитировано: 1"));

    Feed(90, 300);                        // t1 high now, and newest
    Feed(10, 400, QStringLiteral("sw"));  // sw returned while acknowledged: gone
    Board->AcknowledgeAll(QStringLiteral("оператор"));
    Counts = Board->Counts();
    EXPECT_EQ(Counts.Unacked, 0);
    EXPECT_FALSE(Counts.Sounding.has_value());
}

TEST_F(AlarmFixture, ReturnedAlarmBlinksButIsSilent)
{
    Feed(90, 100);
    EXPECT_EQ(Board->Counts().Sounding, TAlarmPriority::High);
    Feed(10, 200);
    const TAlarm Alarm = *Board->Find(QStringLiteral("t1"));
    EXPECT_TRUE(Alarm.Blinking());
    EXPECT_FALSE(Alarm.Sounding());
    EXPECT_FALSE(Board->Counts().Sounding.has_value());
}

TEST_F(AlarmFixture, LinkAlarmAfterTenSecondsLost)
{
    TLinkStatus Lost{TLinkState::Lost, {}, 0};
    Steady = 1000;
    Board->LinkChanged(QStringLiteral("127.0.0.1:1883"), Lost);
    // 10999 is 9999 ms after the loss at 1000, one short of ten seconds, so the tick writes
    // nothing.
    Steady = 10999;
    Board->Tick();
    EXPECT_TRUE(Rows.empty());
    // The repeated Lost report keeps the loss start at 1000, so the tick at 11000 completes the
    // ten seconds.
    Board->LinkChanged(QStringLiteral("127.0.0.1:1883"), Lost);  // told again: the wait runs on
    Steady = 11000;
    Board->Tick();
    ASSERT_EQ(Rows.size(), 1u);
    const auto Alarm = Board->Find(QStringLiteral("link:127.0.0.1:1883"));
    ASSERT_TRUE(Alarm.has_value());
    EXPECT_EQ(Alarm->Name, QStringLiteral("Нет связи: 127.0.0.1:1883"));
    EXPECT_EQ(Alarm->Priority(), TAlarmPriority::High);
    Steady = 12000;
    Board->LinkChanged(QStringLiteral("127.0.0.1:1883"), TLinkStatus{TLinkState::Connected, {}, 0});
    EXPECT_EQ(Events(), (QStringList{"raise:alarm", "return:positive"}));
    // The steady reading 11000 less 1000 at the first call gives 10000.
    EXPECT_EQ(Rows[0].TimeMs, 10000);  // run time from the first call
    EXPECT_FALSE(Rows[0].Value.has_value());

    // Back within ten seconds: nothing at all.
    Rows.clear();
    // Acknowledging clears the returned link alarm from the board, and its rows are dropped so the
    // next check sees only the reconnect case.
    Board->Acknowledge(QStringLiteral("link:127.0.0.1:1883"), {});
    Rows.clear();
    Board->LinkChanged(QStringLiteral("127.0.0.1:1883"), Lost);
    Steady = 20000;
    // The link is lost at 12000 and connected again at 20000, only 8000 ms later, so even the tick
    // at 40000 has no loss left to time.
    Board->LinkChanged(QStringLiteral("127.0.0.1:1883"), TLinkStatus{TLinkState::Connected, {}, 0});
    Steady = 40000;
    Board->Tick();
    EXPECT_TRUE(Rows.empty());
}

}  // namespace
