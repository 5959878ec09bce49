/*
 * Checks the alarm table model and the alarm sound. `TAlarmListModel` sorts the alarms it is given
 * and serves cell text. Its constructor flag picks the shelved alarms or the rest. `AlarmToneFor`
 * maps the sounding priority and a mute flag to a tone. `TAlarmSound` applies that tone to the
 * alarm counts fed to `Update`. `Mute` silences it until `NewAlarm`, and it reports through
 * `OnNotice` when it cannot play.
 */
#include "alarmlist/AlarmListModel.h"
#include "operator/window/AlarmSound.h"

#include <QDateTime>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>

namespace {

// Sets only the fields the ordering and cells depend on; the rest keep their defaults.
TAlarm Make(const char* Id, TAlarmState State, TFedZone Zone, qint64 Since, bool Shelved = false)
{
    TAlarm A;
    A.Id = QString::fromLatin1(Id);
    A.State = State;
    A.Zone = Zone;
    A.SinceWallMs = Since;
    A.Shelved = Shelved;
    return A;
}

// Lists the ids in the model's row order, so a comparison checks the sorting.
QStringList Ids(const TAlarmListModel& Model)
{
    QStringList List;
    for (const TAlarm& A : Model.Rows())
        List << A.Id;
    return List;
}

}  // namespace

TEST(AlarmListModel, UnacknowledgedFirstThenHighThenNewestAndShelvedApart)
{
    // Expected order: unacknowledged before acknowledged, then higher priority, then newest first.
    // `Off` and `Error` zones rank with the high priority here. Among the acknowledged alarms,
    // priority still wins over time: `acked-high` at 5000 comes before `acked-low` at 6000.
    const std::vector<TAlarm> Alarms = {
        Make("acked-high", TAlarmState::Acked, TFedZone::Alarm, 5000),
        Make("low-new", TAlarmState::Active, TFedZone::Warning, 4000),
        Make("high-old", TAlarmState::Active, TFedZone::Off, 1000),
        Make("high-new", TAlarmState::Returned, TFedZone::Error, 3000),
        Make("acked-low", TAlarmState::Acked, TFedZone::Warning, 6000),
        Make("shelved", TAlarmState::Active, TFedZone::Alarm, 9000, true),
    };
    // `false` lists every alarm not shelved; `true` lists only the shelved ones.
    TAlarmListModel Listed(false);
    TAlarmListModel Shelved(true);
    Listed.SetAlarms(Alarms);
    Shelved.SetAlarms(Alarms);
    EXPECT_EQ(Ids(Listed), (QStringList{"high-new", "high-old", "low-new", "acked-high", "acked-low"}));
    EXPECT_EQ(Ids(Shelved), QStringList{"shelved"});
    EXPECT_EQ(Listed.rowCount(), 5);
    EXPECT_EQ(Listed.columnCount(), TAlarmListModel::ColumnCount);
    // `RowOf` gives -1 for an id that this model does not list.
    EXPECT_EQ(Listed.RowOf(QStringLiteral("shelved")), -1);
}

TEST(AlarmListModel, CellsReadInRussianWithUnitsAndTheLocalTime)
{
    TAlarm A = Make("p1", TAlarmState::Acked, TFedZone::Warning, 0);
    // The time is built in local time, so `13:05:09` is expected whatever the machine's zone.
    A.SinceWallMs = QDateTime(QDate(2026, 3, 1), QTime(13, 5, 9)).toMSecsSinceEpoch();
    A.Units = QStringLiteral("бар");
    // The value is printed with its units after a space.
    A.Value = 42.5L;
    A.Quality = TValueQuality::Offline;
    TAlarm Named = Make("p2", TAlarmState::Returned, TFedZone::Off, 0);
    Named.Name = QStringLiteral("Давление");
    TAlarm Link = Make("link:host:1883", TAlarmState::Active, TFedZone::Alarm, 0);
    Link.Name = QStringLiteral("Нет связи: host:1883");
    Link.Link = true;
    // `Named` has no value, so that cell is empty. Without a name, the Name column falls back to
    // the id. A link alarm leaves the Quality cell blank.
    const struct {
        const TAlarm& Alarm;
        int Column;
        const char* Text;
    } Cases[] = {
        {A, TAlarmListModel::Time, "13:05:09"},
        {A, TAlarmListModel::Name, "p1"},
        {Named, TAlarmListModel::Name, "Давление"},
        {A, TAlarmListModel::Priority, "Предупреждение"},
        {Named, TAlarmListModel::Priority, "Авария"},
        {A, TAlarmListModel::Zone, "предупреждение"},
        {Named, TAlarmListModel::Zone, "вне шкалы"},
        {A, TAlarmListModel::Value, "42.5 бар"},
        {Named, TAlarmListModel::Value, ""},
        {A, TAlarmListModel::State, "Квитирована"},
        {Named, TAlarmListModel::State, "Вернулась"},
        {A, TAlarmListModel::Quality, "нет связи"},
        {Named, TAlarmListModel::Quality, "в порядке"},
        {Link, TAlarmListModel::Name, "Нет связи: host:1883"},
        {Link, TAlarmListModel::Quality, ""},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(TAlarmListModel::CellText(C.Alarm, C.Column), QString::fromUtf8(C.Text))
            << C.Alarm.Id.toStdString() << " column " << C.Column;
}

TEST(AlarmListModel, ASelectedRowFollowsItsAlarmWhenTheOrderChanges)
{
    TAlarmListModel Model(false);
    Model.SetAlarms(
        {Make("a", TAlarmState::Active, TFedZone::Alarm, 2000), Make("b", TAlarmState::Active, TFedZone::Alarm, 1000)});
    // A persistent index moves with its row when `SetAlarms` reorders the rows, and becomes
    // invalid when the row is removed.
    const QPersistentModelIndex Selected(Model.index(1, 0));
    ASSERT_EQ(Model.Rows()[1].Id, QStringLiteral("b"));
    // a acknowledged: it goes below b, and the selection stays on b.
    Model.SetAlarms(
        {Make("a", TAlarmState::Acked, TFedZone::Alarm, 2000), Make("b", TAlarmState::Active, TFedZone::Alarm, 1000)});
    EXPECT_EQ(Ids(Model), (QStringList{"b", "a"}));
    EXPECT_EQ(Selected.row(), 0);
    // b gone: so is the selection.
    Model.SetAlarms({Make("a", TAlarmState::Acked, TFedZone::Alarm, 2000)});
    EXPECT_FALSE(Selected.isValid());
}

TEST(AlarmSound, ToneFollowsTheSoundingPriorityUntilSilenced)
{
    // The tone follows the sounding priority. No sounding alarm, or the mute flag, gives no tone.
    const struct {
        std::optional<TAlarmPriority> Sounding;
        bool Muted;
        TAlarmTone Tone;
    } Cases[] = {
        {std::nullopt, false, TAlarmTone::None},
        {TAlarmPriority::Low, false, TAlarmTone::Low},
        {TAlarmPriority::High, false, TAlarmTone::High},
        {TAlarmPriority::High, true, TAlarmTone::None},
    };
    for (const auto& C : Cases) {
        TAlarmCounts Counts;
        Counts.Sounding = C.Sounding;
        EXPECT_EQ(AlarmToneFor(Counts, C.Muted), C.Tone);
    }
}

TEST(AlarmSound, StartsWithASoundingAlarmStopsWhenNoneAndMutesUntilTheNextNewOne)
{
    TAlarmCounts Loud;
    Loud.Listed = Loud.Unacked = 1;
    Loud.Sounding = TAlarmPriority::High;
    // A sound built with `false` never plays, whatever the counts.
    TAlarmSound Off(false);
    Off.Update(Loud);
    EXPECT_EQ(Off.Tone(), TAlarmTone::None);
    EXPECT_FALSE(Off.Playing());

    TAlarmSound Sound(true);
    QStringList Notices;
    Sound.OnNotice = [&Notices](const QString& Text) { Notices << Text; };
    Sound.Update(Loud);
    EXPECT_EQ(Sound.Tone(), TAlarmTone::High);
    // No notice means an output device was found and the sound plays. Otherwise it says so once
    // and stays silent.
    const bool Device = Notices.isEmpty();  // no audio output here: said once, silent
    EXPECT_EQ(Sound.Playing(), Device);
    Sound.Mute();
    EXPECT_EQ(Sound.Tone(), TAlarmTone::None);
    EXPECT_FALSE(Sound.Playing());
    // The same counts after `Mute` do not restart the sound; only `NewAlarm` does.
    Sound.Update(Loud);  // the same alarms: still silenced
    EXPECT_FALSE(Sound.Playing());
    Sound.NewAlarm();
    EXPECT_EQ(Sound.Tone(), TAlarmTone::High);
    EXPECT_EQ(Sound.Playing(), Device);
    // Empty counts have no sounding priority, so the tone stops.
    Sound.Update(TAlarmCounts());
    EXPECT_EQ(Sound.Tone(), TAlarmTone::None);
    EXPECT_FALSE(Sound.Playing());
    // Repeated starts on a machine with no device still give at most one notice.
    EXPECT_LE(Notices.size(), 1);
    if (!Device) {
        EXPECT_TRUE(Notices.first().contains(QStringLiteral("звук"))) << Notices.first().toStdString();
    }
}
