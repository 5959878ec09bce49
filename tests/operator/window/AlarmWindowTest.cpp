/*
 * Tests the operator's panel window for alarms, with no broker: the fixture saves a design with
 * two threshold indicators, opens it in a shown window, and passes fed events straight to the
 * run's alarm board. Feed stamps each event with a rising run time and then processes pending
 * events, so the alarm pane, the status line and the frames drawn over the picture have all caught
 * up before a check runs. Marks, ListedIds and Press read the window back the way an operator
 * would see it or reach it, and every row the board records is kept in Rows.
 */
#include "alarms/AlarmBoard.h"
#include "design/DesignFile.h"
#include "live/LiveWait.h"
#include "panel/Panel.h"
#include "scopes/CustomScope01.h"
#include "support/ScriptedPrompt.h"
#include "support/TestPictures.h"
#include "pictureview/ImageView.h"
#include "operator/OperatorRun.h"
#include "alarmlist/AlarmListModel.h"
#include "alarmlist/AlarmPane.h"
#include "operator/window/PanelWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

TIndicatorDesign Line(const char* Id, int Left)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Kind = skLine;
    D.Left = Left;
    D.Top = 20;
    // Warning and alarm limits lie on both sides of zero, but the tests here pass the zone to Feed
    // themselves instead of deriving it from these limits.
    D.Range = {-100, 100, -50, -80, 50, 80};
    D.Mode = vcThreshold;
    D.Source = TSourceDesign{QStringLiteral("plant/") + D.Id, QString(), 0};
    return D;
}

// The operator's window on two threshold indicators p1 and p2 with sources, no broker: the test
// hands the alarm board the feed's events itself.
class AlarmWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // A picture has to be written to disk first because the saved design refers to it by path.
        ASSERT_TRUE(WriteBytes(Dir.filePath("panel.jpg"), EncodeJpeg(SmoothPicture(700, 200), 90, false)));
        TScopeDesign D;
        D.Picture = Dir.filePath("panel.jpg");
        D.Indicators = {Line("p1", 10), Line("p2", 240)};
        TDesignError Error;
        ASSERT_TRUE(SaveDesign(D, Dir.filePath("panel.scope"), Error)) << Error.Message.toStdString();
        Options.Design = Dir.filePath("panel.scope");
        // Sound is turned off so that raising an alarm does not play anything while the tests run.
        Options.NoSound = true;
        W = std::make_unique<TPanelWindow>(Options, Out, Err);
        W->SetPrompt(Prompt);
        QString Why;
        ASSERT_TRUE(W->OpenDesign(Options.Design, Why)) << Why.toStdString();
        W->resize(800, 600);
        W->show();
        // The window has to be shown and its events processed before the view has a size and the
        // run exists for the row handler below.
        QCoreApplication::processEvents();
        W->Run()->Alarms()->AddRowHandler([this](const TAlarmRow& Row) { Rows.push_back(Row); });
    }

    // A value of Id in Zone, as the feed tells the board, and the window brought up to date.
    void Feed(const char* Id, double X, TFedZone Zone)
    {
        TLiveEvent E;
        E.Id = QString::fromLatin1(Id);
        E.Value = X;
        E.Quality = TValueQuality::Good;
        E.WallMs = QDateTime::currentMSecsSinceEpoch();
        // Starts from 1 and grows by one on every call, so each event in a test is newer than the
        // one before it.
        E.RunMs = ++Run;
        W->Run()->Alarms()->Taken(TFedEvent{E, X, Zone});
        QCoreApplication::processEvents();
    }
    QRect Bounds(const char* Id) const
    {
        // Uses the bounds of the indicator as laid out in the run's panel, which are the picture
        // coordinates the marks are compared with.
        const TRect R = W->Run()->Panel()->Find(QString::fromLatin1(Id))->BoundsRect();
        return QRect(R.Left, R.Top, R.Width(), R.Height());
    }
    // The frames over the panel, as "id:blinks" in no particular order.
    QStringList Marks() const
    {
        QStringList List;
        for (const TImageView::TMark& M : W->View().Marks())
            List << QStringLiteral("%1:%2").arg(M.Rect == Bounds("p1") ? "p1" : "p2", M.Blinks ? "blinks" : "steady");
        // Sorting makes the result independent of the order in which the view keeps its marks.
        List.sort();
        return List;
    }
    QStringList ListedIds() const
    {
        QStringList Ids;
        for (const TAlarm& A : W->AlarmPane().Listed().Rows())
            Ids << A.Id;
        return Ids;
    }
    void Press(const QKeySequence& Key)
    {
        // Looks up the window's action by shortcut and triggers it, which is the same command a
        // real key press reaches; the test fails when no action has that key.
        for (QAction* A : W->actions())
            if (A->shortcuts().contains(Key))
                return A->trigger();
        ADD_FAILURE() << "no command for " << Key.toString().toStdString();
    }

    QTemporaryDir Dir;
    TPanelOptions Options;
    TScriptedPrompt Prompt;
    QString OutText;
    QString ErrText;
    QTextStream Out{&OutText};
    QTextStream Err{&ErrText};
    std::unique_ptr<TPanelWindow> W;
    std::vector<TAlarmRow> Rows;
    qint64 Run = 0;
};

TEST_F(AlarmWindowTest, ANewAlarmShowsTheListBlinksAndSpaceAcknowledgesItInTheUsersName)
{
    // Before any alarm the list is hidden and both counts in the status line read zero.
    EXPECT_FALSE(W->AlarmListShown());
    EXPECT_TRUE(W->StatusText().contains(QStringLiteral("Аварий: 0, не квитировано: 0")))
        << W->StatusText().toStdString();

    Feed("p1", 90, TFedZone::Alarm);
    Feed("p2", 60, TFedZone::Warning);
    EXPECT_TRUE(W->AlarmListShown());
    EXPECT_EQ(ListedIds(), (QStringList{"p1", "p2"}));  // high before low
    EXPECT_EQ(Marks(), (QStringList{"p1:blinks", "p2:blinks"}));
    EXPECT_TRUE(W->StatusText().contains(QStringLiteral("Аварий: 2, не квитировано: 2")))
        << W->StatusText().toStdString();
    // The frames are the window's own: the panel's picture has none of them.
    EXPECT_EQ(W->Run()->Panel()->Image().Picture().Image(), W->View().Image()->Picture().Image());

    // Blinking: on and off by the half second, a steady frame stays.
    const bool Phase = W->View().MarkPhase();
    // Waits for the blink phase to flip by itself, which shows the timer is running.
    ASSERT_TRUE(WaitFor([&] { return W->View().MarkPhase() != Phase; }));
    // Drawn on the screen over the picture: the frame's colour beside p1 while on, none while off.
    const QRect Outer = W->View().MarkFrameRect(Bounds("p1"));
    // A point 3 pixels inside the left edge of p1's frame rectangle, halfway down, which lies on
    // the frame line.
    const QPoint OnFrame(Outer.left() + 3, Outer.center().y());
    // The phase is forced before each grab, so the pixel check does not depend on when the timer
    // next fires.
    W->View().SetMarkPhase(true);
    EXPECT_EQ(W->View().grab().toImage().pixelColor(OnFrame), QColor(230, 0, 0));
    W->View().SetMarkPhase(false);
    EXPECT_NE(W->View().grab().toImage().pixelColor(OnFrame), QColor(230, 0, 0));

    W->AlarmPane().ListedView().setFocus();
    // Row 1 is p2, because the list keeps the alarm before the warning.
    W->AlarmPane().ListedView().selectRow(1);
    QTest::keyClick(&W->AlarmPane().ListedView(), Qt::Key_Space);
    QCoreApplication::processEvents();
    ASSERT_FALSE(Rows.empty());
    EXPECT_EQ(Rows.back().Event, TAlarmEvent::Ack);
    EXPECT_EQ(Rows.back().Indicator, QStringLiteral("p2"));
    // The acknowledgement is recorded under the name of the user running the program, and that
    // name must not be empty.
    EXPECT_EQ(Rows.back().User, TAlarmPane::RunningUser());
    EXPECT_FALSE(Rows.back().User.isEmpty());
    // Only the acknowledged p2 stops blinking; its frame stays on as a steady one.
    EXPECT_EQ(Marks(), (QStringList{"p1:blinks", "p2:steady"}));
    EXPECT_TRUE(W->StatusText().contains(QStringLiteral("Аварий: 2, не квитировано: 1")))
        << W->StatusText().toStdString();

    // F9 toggles the alarm list: the first press hides it and the second shows it again.
    Press(QKeySequence(Qt::Key_F9));
    EXPECT_FALSE(W->AlarmListShown());
    Press(QKeySequence(Qt::Key_F9));
    EXPECT_TRUE(W->AlarmListShown());
}

TEST_F(AlarmWindowTest, AClickOnAnIndicatorSelectsItsRowAndAcknowledgeAllClearsTheBlinking)
{
    Feed("p1", 90, TFedZone::Alarm);
    Feed("p2", 95, TFedZone::Alarm);
    W->PictureClicked(Bounds("p1").center());
    EXPECT_EQ(W->AlarmPane().SelectedId(), QStringLiteral("p1"));
    W->PictureClicked(Bounds("p2").center());
    EXPECT_EQ(W->AlarmPane().SelectedId(), QStringLiteral("p2"));
    // The point lies right of p2, which starts at 240, so no indicator is hit there and the
    // selection is left unchanged.
    W->PictureClicked(QPoint(600, 190));  // nothing there: the selection stays
    EXPECT_EQ(W->AlarmPane().SelectedId(), QStringLiteral("p2"));

    // A value back to normal before the acknowledgement: returned, listed, still blinking.
    Feed("p1", 0, TFedZone::Positive);
    EXPECT_EQ(Marks(), (QStringList{"p1:blinks", "p2:blinks"}));
    W->AlarmPane().AcknowledgeAll();
    QCoreApplication::processEvents();
    // Acknowledging clears a returned alarm from the list, while p2, still in alarm, stays on and
    // turns steady; the counts become 1 alarm with 0 unacknowledged.
    EXPECT_EQ(ListedIds(), QStringList{"p2"});  // the returned one left the list
    EXPECT_EQ(Marks(), QStringList{"p2:steady"});
    EXPECT_TRUE(W->StatusText().contains(QStringLiteral("Аварий: 1, не квитировано: 0")))
        << W->StatusText().toStdString();
}

TEST_F(AlarmWindowTest, ShelvingAsksForTimeAndReasonListsApartAndReturnsByHand)
{
    Feed("p1", 90, TFedZone::Alarm);
    W->AlarmPane().Select(QStringLiteral("p1"));

    // The scripted prompt answers in queue order; a null answer stands for the operator cancelling
    // the dialog.
    Prompt.ShelveAnswers.push_back(std::nullopt);  // cancelled: nothing changes
    W->AlarmPane().ShelveSelected();
    ASSERT_EQ(Prompt.ShelvesShown.size(), 1u);
    EXPECT_EQ(Prompt.ShelvesShown[0].Alarm, QStringLiteral("p1"));
    EXPECT_EQ(ListedIds(), QStringList{"p1"});

    // The request has a duration but an empty reason, so it is refused and one error is shown.
    Prompt.ShelveAnswers.push_back(TShelveRequest{QString(), 15, QString()});  // no reason: refused
    W->AlarmPane().ShelveSelected();
    ASSERT_EQ(Prompt.Errors().size(), 1);
    EXPECT_EQ(ListedIds(), QStringList{"p1"});

    Prompt.ShelveAnswers.push_back(TShelveRequest{QString(), 15, QStringLiteral("датчик на ремонте")});
    W->AlarmPane().ShelveSelected();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ListedIds().isEmpty());
    ASSERT_EQ(W->AlarmPane().Shelved().Rows().size(), 1u);
    EXPECT_EQ(W->AlarmPane().Shelved().Rows()[0].ShelveReason, QStringLiteral("датчик на ремонте"));
    // A shelved alarm leaves the list and gets no frame on the picture.
    EXPECT_TRUE(Marks().isEmpty());  // shelved: no frame, no blinking
    ASSERT_FALSE(Rows.empty());
    EXPECT_EQ(Rows.back().Event, TAlarmEvent::Shelve);
    EXPECT_EQ(Rows.back().Note, QStringLiteral("датчик на ремонте"));

    ASSERT_TRUE(W->AlarmPane().Select(QStringLiteral("p1")));
    // Selecting a shelved alarm switches the pane to its shelved tab, which is where
    // UnshelveSelected acts.
    EXPECT_TRUE(W->AlarmPane().ShelvedTabShown());
    W->AlarmPane().UnshelveSelected();
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows.back().Event, TAlarmEvent::Unshelve);
    EXPECT_EQ(ListedIds(), QStringList{"p1"});
    // Taken back, the alarm is still unacknowledged, so it returns to the list with its frame
    // blinking again.
    EXPECT_EQ(Marks(), QStringList{"p1:blinks"});
}

}  // namespace
