// A composition of many indicators in slices: the event loop turns between them, the picture is
// always a whole composition (the one before until the new one is done), and what comes meanwhile
// is shown after it, exactly.
#include "PanelTestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace paneltest;

namespace {

constexpr int Side = 300;

class SlicedCompositionTest : public ::testing::Test {
protected:
    SlicedCompositionTest()
    {
        FillNoise(Image, Side, Side, 11);
        Panel = std::make_unique<TPanel>(Image);
        for (int I = 0; I < 30; ++I) {
            const QString Id = QStringLiteral("v%1").arg(I);
            Panel->Add(Id, Maker.Make(TKind(I % 3), Image, 10 + (I * 2) % 200, 10 + I % 200));
            Ids.push_back(Id);
        }
        // One indicator a slice: the most turns of the loop a composition can take.
        Panel->SetSliceMs(0);
        Panel->OnPictureChange = [this](const TRect&) { ++Reports; };
    }
    bool Exact() { return Image.Picture().Image() == Maker.Compose(*Panel); }
    std::vector<TPanel::TShownValue> Values(TValueQuality Quality)
    {
        // Switches out of range blink: a tick then has many parts to rebuild.
        std::vector<TPanel::TShownValue> List;
        for (int I = 0; I < Ids.size(); ++I)
            List.push_back({Ids[I], static_cast<long double>(I % 3 == 2 ? -1 : I), Quality});
        return List;
    }
    // Turns the event loop until the composition is done (bounded). With Before, the picture must
    // be that one, whole, at every turn until then. Returns the turns it took.
    int RunToEnd(const QImage* Before = nullptr)
    {
        int Turns = 0;
        for (; Panel->Composing() && Turns < 10'000; ++Turns) {
            if (Before) {
                EXPECT_TRUE(Image.Picture().Image() == *Before) << "a half-composed picture at turn " << Turns;
                EXPECT_EQ(Reports, 0) << "a change told before the picture is whole";
                if (Image.Picture().Image() != *Before)
                    break;
            }
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(Panel->Composing());
        return Turns;
    }

    TImage Image;
    TScopeMaker Maker;
    std::unique_ptr<TPanel> Panel;
    QStringList Ids;
    int Reports = 0;
};

struct TSlicedCase {
    const char* Name;
    std::function<void(TPanel&, const std::vector<TPanel::TShownValue>&, const QStringList&)> Act;
};

void PrintTo(const TSlicedCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class SlicedOperationTest : public SlicedCompositionTest, public ::testing::WithParamInterface<TSlicedCase> {};

}  // namespace

TEST_P(SlicedOperationTest, TheEventLoopTurnsAndThePictureIsWholeThroughout)
{
    Panel->ShowMany(Values(TValueQuality::Good));
    Panel->FinishComposing();
    ASSERT_TRUE(Exact());
    const QImage Before = Image.Picture().Image().copy();
    Reports = 0;
    bool Turned = false;
    QTimer::singleShot(0, [&] { Turned = Panel->Composing(); });
    GetParam().Act(*Panel, Values(TValueQuality::Bad), Ids);
    ASSERT_TRUE(Panel->Composing());
    EXPECT_GT(RunToEnd(&Before), 1);
    EXPECT_TRUE(Turned) << "the event loop ran while the composition was under way";
    EXPECT_TRUE(Exact());
    EXPECT_GT(Reports, 0) << "the change is told once the picture is whole";
}

INSTANTIATE_TEST_SUITE_P(
    Deep, SlicedOperationTest,
    ::testing::Values(
        TSlicedCase{"ManyValues", [](TPanel& P, const auto& V, const auto&) { P.ShowMany(V); }},
        TSlicedCase{"ManyQualities", [](TPanel& P, const auto&,
                                        const QStringList& Ids) { P.SetQualities(Ids, TValueQuality::Offline); }},
        TSlicedCase{"BlinkTick", [](TPanel& P, const auto&, const auto&) { P.BlinkTick(); }},
        // Under the other 29: one value or quality alone recomposes them all.
        TSlicedCase{"OneValueDeepDown", [](TPanel& P, const auto&, const QStringList& Ids) { P.Show(Ids[0], 55); }},
        TSlicedCase{"OneQualityDeepDown", [](TPanel& P, const auto&,
                                             const QStringList& Ids) { P.SetQuality(Ids[0], TValueQuality::Stale); }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SlicedCompositionTest, WhatComesMeanwhileIsShownAfterAndTicksMerge)
{
    Panel->ShowMany(Values(TValueQuality::Good));
    Panel->FinishComposing();
    const bool Phase = Panel->BlinkShownHalf();
    Panel->BlinkTick();
    ASSERT_TRUE(Panel->Composing());
    EXPECT_NE(Panel->BlinkShownHalf(), Phase);
    // Two more ticks during it cancel out: no composition queued for them.
    Panel->BlinkTick();
    Panel->BlinkTick();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Panel->Composing());
    Panel->Show(Ids[4], 3, TValueQuality::Bad);
    Panel->Show(Ids[0], 7);
    Panel->SetQuality(Ids[1], TValueQuality::Stale);
    Panel->SetQualities({Ids[6], Ids[7]}, TValueQuality::Offline);
    EXPECT_EQ(Panel->Quality(Ids[4]), TValueQuality::Good) << "waits for the composition under way";
    RunToEnd();
    EXPECT_TRUE(Exact());
    EXPECT_NE(Panel->BlinkShownHalf(), Phase) << "the merged ticks turned the phase back and forth";
    EXPECT_EQ(Panel->Quality(Ids[4]), TValueQuality::Bad);
    EXPECT_EQ(Panel->Quality(Ids[1]), TValueQuality::Stale);
    EXPECT_EQ(Panel->Quality(Ids[7]), TValueQuality::Offline);
    // One tick during a composition is one more turn of the phase, after it.
    Panel->BlinkTick();
    Panel->BlinkTick();
    Panel->FinishComposing();
    EXPECT_NE(Panel->BlinkShownHalf(), Phase);
    EXPECT_TRUE(Exact());
}

TEST_F(SlicedCompositionTest, AnEditOrTheEndDuringACompositionStaysExact)
{
    const QImage Base = Panel->Base().Image().copy();
    Panel->ShowMany(Values(TValueQuality::Bad));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Panel->Composing());
    // An edit cannot wait: the composition is finished first.
    Panel->Edit(Ids[5], [](TCustomScope& S) { S.SetPosition(S.Left() + 9, S.Top()); });
    EXPECT_FALSE(Panel->Composing());
    EXPECT_TRUE(Exact());
    Panel->SetQualities(Ids, TValueQuality::Offline);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Panel->Composing());
    Panel.reset();
    EXPECT_TRUE(Image.Picture().Image() == Base) << "the panel gone mid-composition leaves the base";
}
