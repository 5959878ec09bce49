// The undo stacks alone: merging within a burst, a burst typed back to where it began, redo
// dropped by a new step.
#include "app/commands/EditHistory.h"

#include <gtest/gtest.h>

namespace {

TDesignSnapshot Named(const char* Name)
{
    TDesignSnapshot Snapshot;
    Snapshot.Indicators.resize(1);
    Snapshot.Indicators[0].Name = QString::fromUtf8(Name);
    return Snapshot;
}

TEditStep Step(const char* From, const char* To, const char* Key = "")
{
    return {.Name = QStringLiteral("step"),
            .MergeKey = QString::fromUtf8(Key),
            .Before = Named(From),
            .After = Named(To),
            .Changes = {}};
}

TEST(EditHistoryTest, StepsWithOneKeyMergeUntilTheBurstEnds)
{
    TEditHistory History;
    History.Push(Step("", "a", "name:s1"));
    History.Push(Step("a", "ab", "name:s1"));
    ASSERT_EQ(History.Size(), 1u);
    EXPECT_EQ(History.NextUndo().Before.Indicators[0].Name, QString());
    EXPECT_EQ(History.NextUndo().After.Indicators[0].Name, QStringLiteral("ab"));
    // Another indicator's name, then the burst's end: each a step of its own.
    History.Push(Step("ab", "abc", "name:s2"));
    History.EndBurst();
    History.Push(Step("abc", "abcd", "name:s2"));
    EXPECT_EQ(History.Size(), 3u);
}

TEST(EditHistoryTest, ABurstTypedBackToItsStartLeavesNoStep)
{
    TEditHistory History;
    History.Push(Step("x", "y"));
    History.Push(Step("y", "yz", "name:s1"));
    History.Push(Step("yz", "y", "name:s1"));
    ASSERT_EQ(History.Size(), 1u);
    // The burst is over: the next key does not merge into the step before it.
    History.Push(Step("y", "yq", "name:s1"));
    EXPECT_EQ(History.Size(), 2u);
}

TEST(EditHistoryTest, UndoRedoAndANewStepDropsTheRedo)
{
    TEditHistory History;
    History.Push(Step("a", "b"));
    History.Push(Step("b", "c"));
    EXPECT_EQ(History.Undo().Before.Indicators[0].Name, QStringLiteral("b"));
    EXPECT_TRUE(History.CanRedo());
    EXPECT_EQ(History.Redo().After.Indicators[0].Name, QStringLiteral("c"));
    History.Undo();
    History.Push(Step("b", "d"));
    EXPECT_FALSE(History.CanRedo());
    EXPECT_EQ(History.Size(), 2u);
    History.Undo();
    History.Undo();
    EXPECT_FALSE(History.CanUndo());
}

}  // namespace
