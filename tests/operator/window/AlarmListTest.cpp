/*
 * Tests the operator's alarm list against a real alarm board with two threshold indicators. Each
 * value goes through Feed, which hands the board a fed event and then refreshes the list, so the
 * trees are read only after Refresh. Every row the board records is captured in Rows, and the
 * tests check the newest one after acknowledging or unshelving. The user name given to the list is
 * expected back on those rows.
 */
#include "alarms/AlarmBoard.h"
#include "operator/window/AlarmList.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Two threshold indicators (warning from 50, alarm from 80) fed as the feed would.
class AlarmListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both points share one set of bounds, so a value gives the same zone on either; Feed
        // decides zones with the same bounds and must be kept in step with them.
        std::vector<TAlarmPoint> Points;
        for (const char* Id : {"p1", "p2"}) {
            TAlarmPoint P;
            P.Id = QString::fromLatin1(Id);
            P.Name = QStringLiteral("Давление %1").arg(P.Id);
            P.Units = QStringLiteral("бар");
            P.Mode = vcThreshold;
            P.Bounds = TZoneBounds{-100, 100, 0, 0, 50, 80};
            Points.push_back(P);
        }
        Board = std::make_unique<TAlarmBoard>(Points);
        // Captures every row the board emits, in order, so a test can inspect the newest with
        // Rows.back().
        Board->AddRowHandler([this](const TAlarmRow& Row) { Rows.push_back(Row); });
        List.SetBoard(Board.get());
    }

    // The wall time is a fixed base plus RunMs, so a larger RunMs always means a newer event.
    void Feed(const char* Id, double X, qint64 RunMs)
    {
        TLiveEvent E;
        E.Id = QString::fromLatin1(Id);
        E.Value = X;
        E.Quality = TValueQuality::Good;
        E.RunMs = RunMs;
        E.WallMs = 1700000000000 + RunMs;
        // The zone is worked out here with the fixture's bounds: 90 is at or above 80 and gives
        // the alarm zone, 60 lies between 50 and 80 and gives the warning zone.
        Board->Taken(TFedEvent{E, X, FedZoneOf(DecideZone(vcThreshold, TZoneBounds{-100, 100, 0, 0, 50, 80}, X))});
        // The board is changed directly, outside the list, so the list only shows the new event
        // after Refresh.
        List.Refresh();
    }

    // Collects one column's text over the top-level items in display order, which is what the
    // ordering checks compare.
    QStringList Column(const QTreeWidget& Tree, int Column) const
    {
        QStringList Texts;
        for (int I = 0; I < Tree.topLevelItemCount(); ++I)
            Texts << Tree.topLevelItem(I)->text(Column);
        return Texts;
    }

    std::unique_ptr<TAlarmBoard> Board;
    std::vector<TAlarmRow> Rows;
    TAlarmList List{QStringLiteral("оператор")};
};

TEST_F(AlarmListFixture, OrderColumnsAndAcknowledging)
{
    Feed("p1", 90, 1000);                                                              // high
    Feed("p2", 60, 2000);                                                              // low, newer
    // p2 is newer but only a warning, so severity decides the order before time does.
    EXPECT_EQ(Column(List.Active(), 1), (QStringList{"Давление p1", "Давление p2"}));  // high before low
    EXPECT_EQ(Column(List.Active(), 2), (QStringList{"Авария", "Предупреждение"}));
    EXPECT_EQ(Column(List.Active(), 4), (QStringList{"90 бар", "60 бар"}));

    // Space acknowledges the selected row; acknowledged ones go below the unacknowledged.
    ASSERT_TRUE(List.Select(QStringLiteral("p1")));
    // The key goes to the tree widget itself, so the list's own key handling is what produces the
    // Ack row.
    QTest::keyClick(&List.Active(), Qt::Key_Space);
    ASSERT_FALSE(Rows.empty());
    EXPECT_EQ(Rows.back().Event, TAlarmEvent::Ack);
    EXPECT_EQ(Rows.back().User, QStringLiteral("оператор"));
    // Once acknowledged, p1 drops below the unacknowledged p2 even though it is the more severe.
    EXPECT_EQ(Column(List.Active(), 1), (QStringList{"Давление p2", "Давление p1"}));
    EXPECT_EQ(Column(List.Active(), 5), (QStringList{"Активна", "Квитирована"}));

    List.AcknowledgeAll();
    EXPECT_EQ(Board->Counts().Unacked, 0);
    // Selecting an id the list does not hold returns false and leaves no row selected.
    EXPECT_FALSE(List.Select(QStringLiteral("nothing")));
}

TEST_F(AlarmListFixture, ShelvedInTheirOwnTabAndTakenBack)
{
    Feed("p1", 90, 1000);
    QString Error;
    // The board is shelved directly, so the list needs Refresh before the tabs reflect it.
    ASSERT_TRUE(Board->Shelve(QStringLiteral("p1"), 15, QStringLiteral("ремонт"), {}, Error));
    List.Refresh();
    EXPECT_EQ(List.Active().topLevelItemCount(), 0);
    ASSERT_EQ(List.Shelved().topLevelItemCount(), 1);
    EXPECT_EQ(List.Shelved().topLevelItem(0)->text(5), QStringLiteral("Отложена"));
    ASSERT_TRUE(List.Select(QStringLiteral("p1")));
    List.UnshelveSelected();
    EXPECT_EQ(List.Shelved().topLevelItemCount(), 0);
    EXPECT_EQ(List.Active().topLevelItemCount(), 1);
    EXPECT_EQ(Rows.back().Event, TAlarmEvent::Unshelve);
    EXPECT_EQ(Rows.back().User, QStringLiteral("оператор"));
}

}  // namespace
