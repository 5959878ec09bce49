#include "history/HistoryOpen.h"
#include "trend/TrendPane.h"
#include "trend/TrendRanges.h"
#include "trend/TrendView.h"

#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr qint64 T0 = 1765000000000;
constexpr qint64 Second = 1000;

// Ten minutes of p1 at 20 each second, a spike to 90 at 300 s (past its alarm bound of 80), offline
// from 400 s until the next value at 500 s; raised at 305 s, acknowledged at 320 s.
class TrendPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QString Error;
        auto Store = OpenHistoryStore({Dir.filePath("h.sqlite"), QStringLiteral("plant.scope"), false}, Error);
        ASSERT_TRUE(Store) << Error.toStdString();
        THistoryBatch Batch;
        // In time order: the store keeps each indicator's rows in the order they come.
        for (qint64 S = 0; S < 600; ++S)
            if (S < 400 || S >= 500)
                Batch.Rows.push_back(
                    {T0 + S * Second, QStringLiteral("p1"), S == 300 ? 90.0 : 20.0, TValueQuality::Good, {}});
            else if (S == 400)
                Batch.Rows.push_back({T0 + S * Second, QStringLiteral("p1"), std::nullopt, TValueQuality::Offline, {}});
        Batch.Journal = {{T0 + 305 * Second, "p1", "raise", "alarm", 90, "", ""},
                         {T0 + 320 * Second, "p1", "ack", "alarm", std::nullopt, "оператор", ""}};
        THistoryFault Fault;
        ASSERT_TRUE(Store->Write(Batch, Fault)) << Fault.Message.toStdString();
    }

    QTemporaryDir Dir;
};

// Do the columns [X - 1, X + 1] of the picture, within the plot's height, hold the colour?
bool ColumnHas(const QImage& Image, int X, const QColor& Color)
{
    for (int Near = X - 1; Near <= X + 1; ++Near)
        for (int Y = 22; Y < Image.height() - 22; ++Y)
            if (QColor(Image.pixel(Near, Y)) == Color)
                return true;
    return false;
}

TEST_F(TrendPaneTest, ReadsOffTheUiThreadAndDrawsSpikeGapAndMarks)
{
    TTrendPane Pane;
    Pane.Now = [] { return T0 + 600 * Second; };
    Pane.resize(700, 320);
    Pane.show();
    bool Drawn = false;
    Pane.OnDrawn = [&] { Drawn = true; };
    Pane.SetStore({Dir.filePath("h.sqlite"), QStringLiteral("plant.scope"), true});
    Pane.SetRange(TrendRanges()[0].Ms);  // «10 мин»
    Pane.Open({QStringLiteral("p1"),
               QStringLiteral("Давление"),
               QStringLiteral("бар"),
               vcThreshold,
               {-100, 100, -50, -80, 50, 80}},
              false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Drawn; }, 10000));
    EXPECT_EQ(Pane.Ids(), QStringList{"p1"});
    EXPECT_TRUE(Pane.Following());
    const TTrendView& View = Pane.View();
    ASSERT_EQ(View.Data().Journal.size(), 2u);

    const std::vector<TTrendPixel> P = View.Pixels(0);
    ASSERT_EQ(int(P.size()), View.PlotWidth());
    const auto At = [&](qint64 S) { return int((S * Second) * View.PlotWidth() / (600 * Second)); };
    // The store's columns start on steps of its own: the spike lands in its pixel or the one before.
    EXPECT_EQ(std::max(P[At(300) - 1].Max, P[At(300)].Max), 90);
    EXPECT_EQ(std::max(P[At(250)].Max, P[At(350)].Max), 20);
    for (qint64 S = 401; S < 499; ++S) {
        EXPECT_TRUE(P[At(S)].Gap) << S;
        EXPECT_FALSE(P[At(S)].Has) << S;
    }

    // Strong red only where the value was in its alarm; the muted series colour elsewhere; nothing
    // drawn over the gap.
    const QImage Picture = Pane.View().grab().toImage();
    const QColor Strong(220, 0, 0), Own = TTrendView::SeriesColor(0);
    const int Left = 56;
    EXPECT_TRUE(ColumnHas(Picture, Left + At(300), Strong));
    EXPECT_TRUE(ColumnHas(Picture, Left + At(100), Own));
    EXPECT_FALSE(ColumnHas(Picture, Left + At(100), Strong));
    EXPECT_FALSE(ColumnHas(Picture, Left + At(450), Own));
    EXPECT_FALSE(ColumnHas(Picture, Left + At(450), Strong));

    // Dragged back in time, the right edge no longer follows; a range button follows again.
    QTest::mousePress(&Pane.View(), Qt::LeftButton, {}, QPoint(300, 150));
    QTest::mouseMove(&Pane.View(), QPoint(400, 150));
    QTest::mouseRelease(&Pane.View(), Qt::LeftButton, {}, QPoint(400, 150));
    EXPECT_FALSE(Pane.Following());
    EXPECT_LT(View.ToMs(), T0 + 600 * Second);
    EXPECT_EQ(View.ToMs() - View.FromMs(), 600 * Second);
    Pane.SetRange(TrendRanges()[1].Ms);
    EXPECT_TRUE(Pane.Following());
    EXPECT_EQ(View.ToMs(), T0 + 600 * Second);

    // The wheel zooms the time about the pointer: the time under it stays where it is.
    const QPointF Pointer(56 + View.PlotWidth() / 4.0, 150);
    const auto TimeAt = [&] { return View.FromMs() + (View.ToMs() - View.FromMs()) / 4; };
    const qint64 Before = TimeAt();
    QWheelEvent In(Pointer, Pane.View().mapToGlobal(Pointer), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                   false);
    QCoreApplication::sendEvent(&Pane.View(), &In);
    EXPECT_EQ(View.ToMs() - View.FromMs(), qint64(3600 * Second * 0.8L));
    EXPECT_NEAR(double(TimeAt()), double(Before), 1000.0);
    EXPECT_FALSE(Pane.Following());
}

TEST_F(TrendPaneTest, CtrlAddsUpToFourAndAStoreThatCannotBeReadIsSaid)
{
    TTrendPane Pane;
    const auto Indicator = [](const char* Id) { return TTrendIndicator{QString::fromLatin1(Id), {}, {}, vcOff, {}}; };
    Pane.Open(Indicator("a"), false);
    for (const char* Id : {"b", "c", "b", "d", "e"})
        Pane.Open(Indicator(Id), true);
    EXPECT_EQ(Pane.Ids(), (QStringList{"a", "b", "c", "e"}));
    Pane.Open(Indicator("f"), false);
    EXPECT_EQ(Pane.Ids(), QStringList{"f"});

    Pane.resize(500, 300);
    Pane.show();
    const QString Missing = Dir.filePath("none.sqlite");
    Pane.SetStore({Missing, QStringLiteral("plant.scope"), true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pane.View().Note().contains(Missing); }, 10000))
        << Pane.View().Note().toStdString();
    EXPECT_FALSE(QFile::exists(Missing));
}

}  // namespace
