/*
 * Keeps undo steps, with FDone counting those done. A push drops the undone steps. Consecutive
 * steps with the same non-empty MergeKey merge into one until Undo, Redo or a keyless step ends
 * the burst.
 */
#include "app/EditHistory.h"

void TEditHistory::Push(TEditStep Step)
{
    FSteps.resize(FDone);
    const bool Merge = FBurst && !Step.MergeKey.isEmpty() && !FSteps.empty() && FSteps.back().MergeKey == Step.MergeKey;
    FBurst = !Step.MergeKey.isEmpty();
    if (Merge) {
        FSteps.back().After = std::move(Step.After);
        // Typed back to where the burst began: no step at all.
        if (FSteps.back().After.SameDesign(FSteps.back().Before)) {
            FSteps.pop_back();
            FBurst = false;
        }
    } else {
        FSteps.push_back(std::move(Step));
    }
    FDone = FSteps.size();
}

void TEditHistory::Clear()
{
    FSteps.clear();
    FDone = 0;
    FBurst = false;
}

// Needs FDone above zero.
const TEditStep& TEditHistory::Undo()
{
    FBurst = false;
    return FSteps[--FDone];
}

const TEditStep& TEditHistory::Redo()
{
    FBurst = false;
    return FSteps[FDone++];
}
