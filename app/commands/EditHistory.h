#pragma once

#include "design/DesignFile.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

// The design as undo keeps it: the base picture with its file, every indicator in painting order
// and which one is current. Values are no part of the design; those shown are kept only for an
// indicator that comes back after it was deleted.
struct TDesignSnapshot {
    QImage Base;
    QString PictureFile;
    std::vector<TIndicatorDesign> Indicators;
    QString Current;
    QStringList Selected;                   // the window's selection, which undo brings back with the design
    std::map<QString, long double> Values;  // by id
    std::vector<TDeviceDesign> Devices;     // the Modbus devices the sources name

    // The same design; the current indicator alone does not make a change.
    bool SameDesign(const TDesignSnapshot& Other) const
    {
        return PictureFile == Other.PictureFile && Indicators == Other.Indicators && Devices == Other.Devices
            && Base == Other.Base;
    }
};

// One indicator a step touched: its design before and after the step (none: not on the panel).
struct TIndicatorChange {
    QString Id;
    std::optional<TIndicatorDesign> Before;
    std::optional<TIndicatorDesign> After;
};

// One command's change: what it is called in the menu («перемещение»), the design before and after,
// and the indicators it touched, so that undo and redo restore only those.
struct TEditStep {
    QString Name;
    QString MergeKey;  // consecutive steps with the same non-empty key merge while a burst lasts
    TDesignSnapshot Before;
    TDesignSnapshot After;
    std::vector<TIndicatorChange> Changes;  // the history fills it in
};

// The indicators added, removed or changed from Before to After, in After's painting order and then
// the removed ones. An indicator that only moved in the painting order is not among them.
std::vector<TIndicatorChange> IndicatorChanges(const std::vector<TIndicatorDesign>& Before,
                                               const std::vector<TIndicatorDesign>& After);

// The undo and redo stacks.
class TEditHistory {
public:
    // A new step drops whatever could be redone. A step with the key of the last one, within the
    // burst, only moves that one's After.
    void Push(TEditStep Step);
    // Steps with a key stop merging: the typing burst is over.
    void EndBurst() { FBurst = false; }
    void Clear();

    bool CanUndo() const { return FDone > 0; }
    bool CanRedo() const { return FDone < FSteps.size(); }
    const TEditStep& NextUndo() const { return FSteps[FDone - 1]; }
    const TEditStep& NextRedo() const { return FSteps[FDone]; }
    // Moves over one step and returns it; the caller restores its Before or After.
    const TEditStep& Undo();
    const TEditStep& Redo();
    std::size_t Size() const { return FSteps.size(); }

private:
    std::vector<TEditStep> FSteps;
    std::size_t FDone = 0;  // steps [0, FDone) are done
    bool FBurst = false;
};
