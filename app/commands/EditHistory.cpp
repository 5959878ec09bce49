/*
 * Keeps the undo list as a vector of steps, with FDone counting those done. Push drops the redo
 * tail, merges keyed steps within a burst, keeps at most 200 steps and works out which indicators
 * each step touched. Undo and Redo only move FDone and hand back the step for the caller to
 * restore. FBurst links consecutive pushes with the same key; undo, redo, clearing and dropping
 * the oldest step all reset it.
 */
#include "app/commands/EditHistory.h"

#include <QHash>

namespace {

// Equal pictures share one copy: most steps leave the base picture as it was.
void Share(QImage& Picture, const QImage& Kept)
{
    // QImage copies share their data, so assigning the equal image lets both snapshots hold a
    // single buffer.
    if (Picture == Kept)
        Picture = Kept;
}

constexpr std::size_t MostSteps = 200;

}  // namespace

std::vector<TIndicatorChange> IndicatorChanges(const std::vector<TIndicatorDesign>& Before,
                                               const std::vector<TIndicatorDesign>& After)
{
    QHash<QString, const TIndicatorDesign*> Was;
    for (const TIndicatorDesign& Design : Before)
        Was.insert(Design.Id, &Design);
    std::vector<TIndicatorChange> Changes;
    for (const TIndicatorDesign& Design : After) {
        // take removes each matched entry, so the entries still in Was afterwards are the
        // indicators that are gone.
        const TIndicatorDesign* Old = Was.take(Design.Id);
        if (!Old || !(*Old == Design))
            Changes.push_back({Design.Id, Old ? std::optional(*Old) : std::nullopt, Design});
    }
    for (const TIndicatorDesign& Design : Before)
        if (Was.contains(Design.Id))
            Changes.push_back({Design.Id, Design, std::nullopt});
    return Changes;
}

void TEditHistory::Push(TEditStep Step)
{
    FSteps.resize(FDone);
    if (!FSteps.empty())
        Share(Step.Before.Base, FSteps.back().After.Base);
    Share(Step.After.Base, Step.Before.Base);
    // Dropping the oldest step at 200 also ends the burst, so the new step is pushed on its own.
    if (FSteps.size() >= MostSteps) {
        FSteps.erase(FSteps.begin());
        FBurst = false;
    }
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
    if (!FSteps.empty())
        FSteps.back().Changes = IndicatorChanges(FSteps.back().Before.Indicators, FSteps.back().After.Indicators);
    FDone = FSteps.size();
}

void TEditHistory::Clear()
{
    FSteps.clear();
    FDone = 0;
    FBurst = false;
}

const TEditStep& TEditHistory::Undo()
{
    FBurst = false;
    // Only valid when CanUndo holds, since FDone must be above zero.
    return FSteps[--FDone];
}

const TEditStep& TEditHistory::Redo()
{
    FBurst = false;
    return FSteps[FDone++];
}
