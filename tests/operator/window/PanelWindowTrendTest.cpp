/*
 * Runs a shown panel window through its trend pane. Each test writes a small design to a temporary
 * directory: a 700×200 picture, three line indicators and a CSV recording. The window opens that
 * design. The first test checks that plain clicks, Ctrl-clicks and Enter on an alarm row decide
 * which ids the trend holds. The second test turns history off, then checks the note the trend
 * view shows and which ids OpenTrend refuses. Screen points are found by scanning the view,
 * because the window's fitting decides where the picture lands.
 */
#include "design/DesignFile.h"
#include "panel/Panel.h"
#include "support/ScriptedPrompt.h"
#include "support/TestPictures.h"
#include "pictureview/ImageView.h"
#include "operator/OperatorRun.h"
#include "alarmlist/AlarmListModel.h"
#include "alarmlist/AlarmPane.h"
#include "operator/window/PanelWindow.h"
#include "trend/TrendPane.h"
#include "trend/TrendView.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Every indicator sits at top 20 with the same range and threshold mode. Only those built with
// Source set get a "plant/<id>" source, and the tests below treat that source as what lets an
// indicator keep history.
TIndicatorDesign Line(const char* Id, int Left, bool Source)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Kind = skLine;
    D.Left = Left;
    D.Top = 20;
    // The trend's first series is later expected to carry this name for p1.
    D.Name = QStringLiteral("Давление ") + D.Id;
    D.Range = {-100, 100, -50, -80, 50, 80};
    D.Mode = vcThreshold;
    if (Source)
        D.Source = TSourceDesign{QStringLiteral("plant/") + D.Id, QString(), 0};
    return D;
}

// The view's point over the middle of an indicator.
std::optional<QPoint> PointOn(const TPanelWindow& W, const char* Id)
{
    // The centre is in picture coordinates. The scan samples every second view pixel, maps each
    // one back through PictureAt and returns the first within Manhattan distance 4 of the centre.
    // For bounds 10..110 by 20..60, the target is (60, 40). If no sample maps that close, the
    // result is nullopt.
    const TRect B = W.Run()->Panel()->Find(QString::fromLatin1(Id))->BoundsRect();
    const QPoint Centre((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
    for (int Y = 0; Y < W.View().height(); Y += 2)
        for (int X = 0; X < W.View().width(); X += 2)
            if ((W.View().PictureAt(QPointF(X, Y)) - Centre).manhattanLength() <= 4)
                return QPoint(X, Y);
    return std::nullopt;
}

// p1 and p2 with sources (p1 goes into its alarm), s1 with none, and a recording of their values.
void WriteDesign(const QTemporaryDir& Dir)
{
    // An ASSERT_TRUE in this void helper returns only from WriteDesign. A failed write is
    // reported, but the calling test carries on.
    const auto Path = [&](const char* Name) { return Dir.filePath(QString::fromLatin1(Name)); };
    ASSERT_TRUE(WriteBytes(Path("panel.jpg"), EncodeJpeg(SmoothPicture(700, 200), 90, false)));
    TScopeDesign D;
    D.Picture = Path("panel.jpg");
    // The lefts 10, 240 and 470 spread the three indicators across the 700-pixel-wide picture.
    D.Indicators = {Line("p1", 10, true), Line("p2", 240, true), Line("s1", 470, false)};
    TDesignError DesignError;
    ASSERT_TRUE(SaveDesign(D, Path("panel.scope"), DesignError)) << DesignError.Message.toStdString();
    // p1's 90 is the value that puts it into alarm, and it is the value later looked for among the
    // trend pixels. p2 gets 10 at 5 ms.
    ASSERT_TRUE(WriteBytes(Path("rec.csv"), "time_ms,indicator,value,quality\n0,p1,90,good\n5,p2,10,good\n"));
}

TEST(PanelWindowTrend, AClickOpensTheIndicatorsTrendCtrlAddsAndEnterOnAnAlarmRowOpensItsOwn)
{
    QTemporaryDir Dir;
    const auto Path = [&](const char* Name) { return Dir.filePath(QString::fromLatin1(Name)); };
    WriteDesign(Dir);
    TPanelOptions Options;
    Options.Design = Path("panel.scope");
    Options.History = Path("history.sqlite");
    Options.Replay = Path("rec.csv");
    // The speed option is set high so the two-row recording is replayed quickly.
    Options.Speed = 1000;
    QString OutText, ErrText;
    QTextStream Out(&OutText), Err(&ErrText);
    TScriptedPrompt Prompt;
    TPanelWindow W(Options, Out, Err);
    W.SetPrompt(Prompt);
    QString Error;
    ASSERT_TRUE(W.OpenDesign(Options.Design, Error)) << Error.toStdString();
    W.resize(1000, 500);
    W.show();
    // Waits up to 10 s for exactly one alarm row, which is p1's. The trend must still be hidden at
    // this point.
    ASSERT_TRUE(QTest::qWaitFor([&] { return W.AlarmPane().Listed().rowCount() == 1; }, 10000));
    EXPECT_FALSE(W.Trend().isVisible());

    QTest::qWait(1000);  // the writer commits within a second
    const std::optional<QPoint> OnP1 = PointOn(W, "p1");
    ASSERT_TRUE(OnP1);
    // A plain click on p1 opens the trend with p1 alone.
    QTest::mouseClick(&W.View(), Qt::LeftButton, {}, *OnP1);
    EXPECT_TRUE(W.Trend().isVisible());
    EXPECT_EQ(W.Trend().Ids(), QStringList{"p1"});
    EXPECT_EQ(W.Trend().View().Indicators().front().Name, QStringLiteral("Давление p1"));
    // The replayed value reaches the drawn trend once the writer committed it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Takes the pixels of series 0 and looks for one that has data and whose maximum is
            // the replayed 90.
            const std::vector<TTrendPixel> P = W.Trend().View().Pixels(0);
            return std::any_of(P.begin(), P.end(), [](const TTrendPixel& C) { return C.Has && C.Max == 90; });
        },
        5000));

    // The panel refitted beside the trend: its indicators are found again.
    QCoreApplication::processEvents();
    // Positions are found again after the trend took space, because the earlier point on p1 may no
    // longer be on p1.
    const std::optional<QPoint> OnP2 = PointOn(W, "p2"), OnS1 = PointOn(W, "s1");
    ASSERT_TRUE(OnP2 && OnS1);
    // Ctrl adds p2 to the trend. The plain click on p2 further down replaces the whole set with p2
    // alone.
    QTest::mouseClick(&W.View(), Qt::LeftButton, Qt::ControlModifier, *OnP2);
    EXPECT_EQ(W.Trend().Ids(), (QStringList{"p1", "p2"}));
    QTest::mouseClick(&W.View(), Qt::LeftButton, {}, *OnS1);  // keeps no history: nothing changes
    EXPECT_EQ(W.Trend().Ids(), (QStringList{"p1", "p2"}));
    QTest::mouseClick(&W.View(), Qt::LeftButton, {}, *OnP2);
    EXPECT_EQ(W.Trend().Ids(), QStringList{"p2"});

    // Enter on p1's alarm row.
    QTableView& Rows = W.AlarmPane().ListedView();
    // The table needs focus so that the Return key goes to it. Selecting row 0 picks p1's alarm.
    Rows.setFocus();
    Rows.selectRow(0);
    ASSERT_EQ(W.AlarmPane().SelectedId(), QStringLiteral("p1"));
    // Enter replaces the trend's ids with the selected row's id, even though p2 was showing.
    QTest::keyClick(&Rows, Qt::Key_Return);
    EXPECT_EQ(W.Trend().Ids(), QStringList{"p1"});
}

TEST(PanelWindowTrend, WithoutHistoryTheTrendSaysSo)
{
    QTemporaryDir Dir;
    WriteDesign(Dir);
    TPanelOptions Options;
    Options.Design = Dir.filePath("panel.scope");
    // With history set to "none", nothing is recorded, and there is no replay.
    Options.History = QStringLiteral("none");
    QString OutText, ErrText;
    QTextStream Out(&OutText), Err(&ErrText);
    TPanelWindow W(Options, Out, Err);
    QString Error;
    ASSERT_TRUE(W.OpenDesign(Options.Design, Error)) << Error.toStdString();
    W.resize(1000, 500);
    W.show();
    QCoreApplication::processEvents();
    // p1 is still accepted and the pane is shown, but its view carries the note instead of data.
    ASSERT_TRUE(W.OpenTrend(QStringLiteral("p1"), false));
    EXPECT_TRUE(W.Trend().isVisible());
    EXPECT_EQ(W.Trend().View().Note(), QStringLiteral("История значений не ведётся: тренд строить не из чего."));
    // s1 has no source, so it is refused. An unknown id is refused even with the second argument
    // true, and the trend keeps p1.
    EXPECT_FALSE(W.OpenTrend(QStringLiteral("s1"), false));  // no source, no history
    EXPECT_FALSE(W.OpenTrend(QStringLiteral("nobody"), true));
    EXPECT_EQ(W.Trend().Ids(), QStringList{"p1"});
}

}  // namespace
