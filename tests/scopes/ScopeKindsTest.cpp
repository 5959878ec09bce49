#include "ScopeTestSupport.h"

#include "scopes/ScopeKinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

using namespace scopetest;

// Each row is found by its kind, its names (in files, in the window's list and in the list of
// indicators) are its own, its factory makes an indicator at the place asked for that answers the
// row's kind, and a kind that blinks on a timer of its own gives that timer.
TEST(ScopeKinds, EachRowMakesAnIndicatorAnsweringItsKind)
{
    TImage Img{400, 300};
    Img.Picture().SetSize(400, 300);
    std::set<int> Kinds;
    std::set<std::string> FileNames, ItemTexts, KindNames;
    for (const TScopeKindRow& Row : ScopeKinds()) {
        SCOPED_TRACE(Row.FileName);
        EXPECT_EQ(FindScopeKind(Row.Kind), &Row);
        EXPECT_TRUE(Kinds.insert(Row.Kind).second) << "kind repeated";
        EXPECT_TRUE(FileNames.insert(Row.FileName).second) << "name repeated";
        EXPECT_TRUE(ItemTexts.insert(Row.ItemText).second) << "item text repeated";
        ASSERT_NE(Row.KindName, nullptr);
        EXPECT_STRNE(Row.KindName, "") << "a kind the list of indicators cannot name";
        EXPECT_TRUE(KindNames.insert(Row.KindName).second) << "kind name repeated";
        const std::unique_ptr<TCustomScope> Scope = Row.Create(&Img, 17, 9);
        ASSERT_TRUE(Scope);
        EXPECT_EQ(Scope->Kind(), Row.Kind);
        EXPECT_EQ(Scope->Left(), 17);
        EXPECT_EQ(Scope->Top(), 9);
        // A panel quiets the timer the row gives, so it must be this indicator's own.
        if (Row.BlinkTimer) {
            EXPECT_NE(Row.BlinkTimer(*Scope), nullptr) << "the row names no timer of the indicator's";
        }
    }
    EXPECT_EQ(FindScopeKind(TScopeKind(ScopeKinds().size())), nullptr);
    EXPECT_EQ(FindScopeKind(TScopeKind(255)), nullptr);
}

// Another program's own indicator class compiles without a kind and answers none.
TEST(ScopeKinds, AnIndicatorOfAnotherProgramHasNoKind)
{
    TImage Img{60, 40};
    Img.Picture().SetSize(60, 40);
    const TProbeScope Probe(&Img, 5, 5, 20, 10);
    EXPECT_EQ(Probe.Kind(), std::nullopt);
    EXPECT_FALSE(Probe.Blinking());
}
