#pragma once

#include "app/commands/EditHistory.h"
#include "design/DesignFile.h"

#include <QString>
#include <QStringList>
#include <functional>

class TCustomScope;
class TImageView;
class TPanel;
class TPrompt;

// What the editing commands need of the window they work in: its panel, picture view and
// selection, its prompt and status bar, and a run of a command as one step of undo.
class TCommandHost {
public:
    virtual ~TCommandHost() = default;
    virtual TPanel& Panel() const = 0;
    virtual TImageView& View() const = 0;
    virtual TPrompt& Prompt() const = 0;
    // The selected ids, the current one among them.
    virtual QStringList& Selection() = 0;
    virtual QStringList SelectedIds() const = 0;  // in painting order
    // Selects these (ids not on the panel left out), the last one current; false: none left.
    virtual bool SelectGroup(const QStringList& Ids) = 0;
    // The window's picture and indicators as a design file would keep them.
    virtual TScopeDesign CurrentDesign() const = 0;
    // A drag under way ends with the indicator where it was, as a drop there would leave it.
    virtual void EndDragInPlace() = 0;
    virtual void ShowCurrentOnPanel() = 0;
    // Changes the current indicator, if any, through the panel.
    virtual void EditCurrent(const std::function<void(TCustomScope&)>& Change) = 0;
    virtual void ShowDragPoint(int X, int Y) = 0;  // the corner shown beside the picture
    // Deletes the current indicator as the window's own button does.
    virtual void DeleteCurrent() = 0;
    virtual void ShowResult(const QString& Text) = 0;  // in the status bar
    // A typed value refused: Why in a message and, with the value Kept, in the status bar.
    virtual void SayRefused(const QString& Why, const QString& Kept) = 0;
    // Undo put the design back: its picture's size, the snapshot's selection and current
    // indicator shown; the undo and redo items and the title follow the history.
    virtual void SetImageSizeToPicture() = 0;
    virtual void ShowRestored(const TDesignSnapshot& Snapshot) = 0;
    virtual void ShowEditState() = 0;
    // Runs Body guarded; a step of undo named StepName when it changes the design, merged with
    // the step before of the same MergeKey.
    virtual void RunStep(const std::function<void()>& Body, const QString& StepName, const QString& MergeKey) = 0;
};
