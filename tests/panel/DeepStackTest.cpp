// Many values at once on indicators stacked deep: composed once, and exactly as one at a time.
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace {

constexpr int Side = 300;

class DeepStackTest : public ::testing::Test {
protected:
    DeepStackTest()
    {
        FillNoise(Image, Side, Side, 7);
        Panel = std::make_unique<TPanel>(Image);
    }
    // Count indicators of every kind in turn, each a few pixels off the one before.
    QStringList Stack(int Count, int Step)
    {
        QStringList Ids;
        for (int I = 0; I < Count; ++I) {
            const QString Id = QStringLiteral("v%1").arg(I);
            Panel->Add(Id, Maker.Make(TKind(I % 3), Image, 10 + (I * Step) % 200, 10 + (I * Step / 2) % 200));
            Ids.push_back(Id);
        }
        return Ids;
    }
    bool Exact() { return Image.Picture().Image() == Maker.Compose(*Panel); }

    TImage Image;
    TScopeMaker Maker;
    std::unique_ptr<TPanel> Panel;
};

}  // namespace

TEST_F(DeepStackTest, ManyValuesAtOnceComposeAsOneAtATime)
{
    const QStringList Ids = Stack(30, 3);
    Panel->SetQualities(Ids, TValueQuality::Offline);
    ASSERT_TRUE(Exact());
    // Good and not, in range and out of it (a switch in error blinks), some ids not on the panel.
    std::vector<TPanel::TShownValue> Values;
    for (int I = 0; I < Ids.size(); I += 2)
        Values.push_back({Ids[I], static_cast<long double>(I % 4 == 0 ? -1 : I),
                          I % 6 == 0 ? TValueQuality::Bad : TValueQuality::Good});
    Values.push_back({QStringLiteral("none"), 1, TValueQuality::Good});
    Panel->ShowMany(Values);
    EXPECT_TRUE(Exact());
    EXPECT_EQ(Panel->Quality(Ids[6]), TValueQuality::Bad);
    EXPECT_EQ(Panel->Quality(Ids[2]), TValueQuality::Good);
    EXPECT_EQ(Panel->Quality(Ids[1]), TValueQuality::Offline);
    EXPECT_TRUE(Panel->BlinkTimer().isActive()) << "a switch set in error blinks";
    // Many switches blinking under the others: the tick composes them all at once, exactly.
    for (int Tick = 0; Tick < 2; ++Tick) {
        Panel->BlinkTick();
        EXPECT_TRUE(Exact()) << "tick " << Tick;
    }
}

TEST_F(DeepStackTest, AtOnceOnlyWhenTheStackIsDeep)
{
    const QStringList Deep = Stack(30, 2);
    EXPECT_TRUE(Panel->CheaperAtOnce(Deep));
    EXPECT_FALSE(Panel->CheaperAtOnce(Deep.mid(28))) << "the two on top repaint themselves alone";
    EXPECT_FALSE(Panel->CheaperAtOnce({}));
}
