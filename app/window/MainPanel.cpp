// The panel of indicators the window holds: creating, duplicating and selecting them, the tool
// window that lists them, and what the window shows of the current one.
#include "app/window/CurrentIndicatorEdit.h"
#include "app/window/DataSources.h"
#include "app/window/IndicatorList.h"
#include "app/window/Main.h"
#include "app/Utf8Text.h"

#include "design/ScopeFromDesign.h"
#include "graphics/TCanvas.h"
#include "imaging/ImgLoadSave01.h"
#include "prompts/OnScreen.h"
#include "scopes/RingScope03.h"
#include "scopes/ScopeKinds.h"

#include <algorithm>
#include <climits>

namespace {

// Adds in long long and clamps to the int range. INT_MAX − 3 shifted by 10 stays INT_MAX instead
// of overflowing.
int Shifted(int Value, int By)
{
    return int(std::clamp<long long>((long long)Value + By, INT_MIN, INT_MAX));
}

}  // namespace

void TForm1::CreatePanel()
{
    // The panel draws into Image1's image, so the controls must be created before this runs.
    FPanel = std::make_unique<TPanel>(*Image1->Image());
    // Set before IndicatorList exists, which is why PanelEdited checks IndicatorList for null.
    FPanel->OnEdit = [this] { PanelEdited(); };
    Scope.Attach(FPanel.get());

    IndicatorList = new TIndicatorList(*FPanel, this);
    // The only list callback that passes RunCommand no name text.
    IndicatorList->OnSelect = [this](const QString& Id) { RunCommand([&] { SelectIndicator(Id); }); };
    IndicatorList->OnRename = [this](const QString& Id, const QString& NewId) {
        RunCommand([&] { RenameIndicator(Id, NewId); }, Text("смену идентификатора"));
    };
    IndicatorList->OnRaise = [this](const QString& Id, int Steps) {
        RunCommand([&] { RaiseIndicator(Id, Steps); }, Text("смену порядка"));
    };
    IndicatorList->OnDelete = [this](const QString& Id) { RunCommand([&] { DeleteIndicator(Id); }, Text("удаление")); };
    // Typed units, left and top go straight to FCommands; left and top share one name text.
    TCurrentIndicatorEdit* Typed = IndicatorList->CurrentEdit;
    Typed->OnUnits = [this](const QString& T) { RunCommand([&] { FCommands.TypeUnits(T); }, Text("смену единиц")); };
    Typed->OnLeft = [this](const QString& T) { RunCommand([&] { FCommands.TypeLeft(T); }, Text("перемещение")); };
    Typed->OnTop = [this](const QString& T) { RunCommand([&] { FCommands.TypeTop(T); }, Text("перемещение")); };
}

bool TForm1::LoadBasePicture(const QString& FileName)
{
    // Loaded beside the window's picture: a file the service refuses leaves the panel as it is.
    TImage Loaded;
    // Loads into a local image first, so the panel gets the new base only on success.
    if (!LoadSaveImage->LoadImage(FileName, &Loaded))
        return false;
    FPanel->SetBase(Loaded.Picture().Image());
    return true;
}

// Returns the smallest free "scopeN": with scope1 and scope3 taken it returns scope2.
QString TForm1::NewIndicatorId() const
{
    for (int N = 1;; ++N) {
        const QString Id = QStringLiteral("scope%1").arg(N);
        if (FPanel->IndexOf(Id) < 0)
            return Id;
    }
}

// The combo index selects a row of ScopeKinds. An index out of range or a refused Add returns an
// empty Id, and nothing is made current then.
QString TForm1::CreateIndicator()
{
    const std::span<const TScopeKindRow> Kinds = ScopeKinds();
    const int Item = ItemIndex(CbBoxScopes);
    if (Item < 0 || std::size_t(Item) >= Kinds.size())
        return QString();
    const QString Id = NewIndicatorId();
    // New indicators are made at 170 by 100.
    if (!FPanel->Add(Id, Kinds[std::size_t(Item)].Create(Image1->Image(), 170, 100)))
        return QString();
    FPanel->Edit(Id, [](TCustomScope& New) {
        New.SetMaxValue(50);
        New.SetMinValue(-50);
        // The bounds come from the range just set: 45 and 35 above, -45 and -35 below.
        New.SetEndPosBound(New.MaxValue() * 0.9L);
        New.SetBegPosBound(New.MaxValue() * 0.7L);
        New.SetEndNegBound(New.MinValue() * 0.9L);
        New.SetBegNegBound(New.MinValue() * 0.7L);
        New.SetStyle(rsArc);
        New.SetName(Text("Инд. №0"));
    });
    // Only makes it current; AddIndicatorClick then calls SelectIndicator to show it in the
    // controls.
    MakeCurrent(Id);
    return Id;
}

void TForm1::AddIndicatorClick()
{
    // Says why nothing happens when no kind is chosen; CreateIndicator checks the range again.
    if (ItemIndex(CbBoxScopes) < 0) {
        FPrompt.MessageBox(Text("Выберите вид индикатора из списка «Выбор типа индикатора»."));
        return;
    }
    const QString Id = CreateIndicator();
    if (!Id.isEmpty())
        SelectIndicator(Id);
}

void TForm1::DuplicateClick()
{
    // Any drag ends before the designs are read.
    FDragTool.EndInPlace();
    if (!Scope)
        return;
    // Every selected one with its source, 10 pixels down and right; the copies become the
    // selection, the current one's copy current.
    const QStringList Selected = SelectedIds();
    const QString From = FPanel->CurrentId();
    QStringList Copies;
    QString CurrentCopy;
    // Copies are made in the panel's order. Each Add is done before the next NewIndicatorId, so
    // each copy gets a new id.
    for (TIndicatorDesign Copy : FPanel->Designs()) {
        if (!Selected.contains(Copy.Id))
            continue;
        const bool WasCurrent = Copy.Id == From;
        Copy.Id = NewIndicatorId();
        Copy.Left = Shifted(Copy.Left, 10);
        Copy.Top = Shifted(Copy.Top, 10);
        // A copy the panel refuses is skipped and left out of the new selection.
        if (!FPanel->Add(Copy, TRangeEntry::Exact))
            continue;
        Copies.append(Copy.Id);
        if (WasCurrent)
            CurrentCopy = Copy.Id;
    }
    // The current one's copy goes last in the list given to SelectGroup.
    if (!CurrentCopy.isEmpty()) {
        Copies.removeOne(CurrentCopy);
        Copies.append(CurrentCopy);
    }
    SelectGroup(Copies);
}

void TForm1::IndicatorsClick()
{
    // Beside the window the first time, not over its picture.
    if (!IndicatorList->testAttribute(Qt::WA_Moved))
        IndicatorList->move(frameGeometry().right() + 8, frameGeometry().top());
    // Beside a window at the screen's edge that place is off it: the list comes in, over the window.
    KeepOnScreenOf(*IndicatorList, *this);
    // Refreshed before it is shown, so it never shows a stale list.
    IndicatorList->Refresh();
    IndicatorList->show();
    IndicatorList->raise();
    IndicatorList->activateWindow();
}

// ---- The current indicator ----

void TForm1::MakeCurrent(const QString& Id)
{
    // A drag ends only when the current indicator changes.
    if (Id != FPanel->CurrentId())
        FDragTool.EndInPlace();
    // An Id already selected keeps the group as it is; any other Id becomes the only selection,
    // and an empty Id clears it.
    if (!FSelected.contains(Id))
        FSelected = Id.isEmpty() ? QStringList() : QStringList{Id};
    FPanel->SetCurrent(Id);
    IndicatorList->Refresh();
    UpdateSelectionFrame();
}

bool TForm1::SelectIndicator(const QString& Id)
{
    // False for an unknown Id; ShowRestored then clears the current-indicator fields.
    if (!FPanel->Find(Id))
        return false;
    MakeCurrent(Id);
    ShowCurrentOnPanel();
    return true;
}

void TForm1::ShowCurrentOnPanel()
{
    if (!Scope)
        return;
    if (const std::optional<TIndicatorDesign> Design = IndicatorDesignOf(*Scope))
        ShowDesignOnPanel(*Design);
}

void TForm1::EditCurrent(const std::function<void(TCustomScope&)>& Change)
{
    // Does nothing when Scope is empty.
    if (Scope)
        FPanel->Edit(FPanel->CurrentId(), Change);
}

void TForm1::PanelEdited()
{
    // Reached through FPanel->OnEdit, which may fire before FData or IndicatorList exists; hence
    // the null checks.
    if (FData)
        FData->DesignChanged();
    if (IndicatorList)
        IndicatorList->Refresh();
    UpdateSelectionFrame();
    ShowEditState();
}

void TForm1::UpdateSelectionFrame()
{
    KeepSelection();
    ShowSelectionState();
    // With one indicator there is nothing to choose between: the window shows the picture alone.
    // The current one's frame comes first.
    QList<QRect> Frames;
    // No frames while dragging or with a single indicator. The current one's frame is put first.
    if (Scope && FPanel->Count() > 1 && !Dragging) {
        for (const QString& Id : SelectedIds()) {
            const TRect B = FPanel->Find(Id)->BoundsRect();
            const QRect Frame(B.Left, B.Top, B.Width(), B.Height());
            if (Id == FPanel->CurrentId())
                Frames.prepend(Frame);
            else
                Frames.append(Frame);
        }
    }
    Image1->SetSelectionRects(Frames);
}

void TForm1::ResumePanelBlink()
{
    // Restarts the timer only if no drag is running, the timer is stopped, and some visible
    // indicator blinks.
    if (Dragging || FPanel->BlinkTimer().isActive())
        return;
    for (int I = 0; I < FPanel->Count(); ++I)
        if (FPanel->At(I).Visible() && FPanel->At(I).Blinking()) {
            FPanel->BlinkTimer().start();
            return;
        }
}

// ---- The list's commands ----

bool TForm1::RenameIndicator(const QString& Id, const QString& NewId)
{
    // The same Id counts as done (true); an unknown Id fails without a message.
    if (NewId == Id || FPanel->IndexOf(Id) < 0)
        return NewId == Id;
    if (!IsIndicatorId(NewId)) {
        // The refused name is cut to 80 characters in the message.
        SayRefused(
            Text("Id «%1» не подходит: нужно от 1 до 64 знаков из латинских букв, цифр и _ - .").arg(NewId.left(80)),
            Id);
        return false;
    }
    if (FPanel->IndexOf(NewId) >= 0) {
        SayRefused(Text("Id «%1» уже есть у другого индикатора.").arg(NewId), Id);
        return false;
    }
    return FPanel->Rename(Id, NewId);
}

void TForm1::RaiseIndicator(const QString& Id, int Steps)
{
    const int Index = FPanel->IndexOf(Id);
    // The new place is the index plus Steps: index 2 with Steps -1 asks for 1.
    if (Index >= 0)
        FPanel->Reorder(Id, Index + Steps);
}

void TForm1::DeleteIndicator(const QString& Id)
{
    if (!FPanel->Find(Id))
        return;
    // Made current first, so that bttFreeClick receives it as the current indicator.
    if (Id != FPanel->CurrentId())
        MakeCurrent(Id);
    bttFreeClick();
}
