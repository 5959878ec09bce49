// Compositions of many indicators in slices: the event loop turns between them, and the picture
// changes only when the new composition is whole.
#include "panel/Panel.h"

#include "graphics/TCanvas.h"
#include "panel/PanelArea.h"
#include "panel/PanelGuards.h"
#include "panel/PanelPass.h"

#include <QElapsedTimer>

namespace {

// Past this many indicators painted in all the parts, the whole picture once costs less.
bool WholeIsCheaper(const std::vector<TRect>& Parts, const std::vector<TRect>& Painted)
{
    std::size_t Repaints = 0;
    for (const TRect& Part : Parts)
        for (const TRect& R : Painted)
            Repaints += panelarea::Overlap(R, Part) ? 1 : 0;
    return Repaints > Painted.size();
}

}  // namespace

bool TPanel::Deep(std::size_t Index) const
{
    if (!Sliced())
        return false;
    constexpr int Few = 8;
    int Over = 0;
    const TRect Part = FEntries[Index].Painted;
    for (std::size_t I = Index + 1; I < FEntries.size() && Over <= Few; ++I)
        Over += panelarea::Overlap(FEntries[I].Painted, Part) ? 1 : 0;
    return Over > Few;
}

bool TPanel::DeepBlink() const
{
    if (!Sliced())
        return false;
    // Below this a tick costs little more than copying the picture for a back one would.
    constexpr std::size_t Few = 32;
    std::size_t Repaints = 0;
    for (std::size_t Seed = 0; Seed < FEntries.size() && Repaints <= Few; ++Seed) {
        if (!Blinks(Seed))
            continue;
        for (const TEntry& Entry : FEntries)
            Repaints += panelarea::Overlap(Entry.Painted, FEntries[Seed].Painted) ? 1 : 0;
    }
    return Repaints > Few;
}

void TPanel::Defer(const QString& Id, std::optional<long double> X, std::optional<TValueQuality> Quality)
{
    TChange& Change = FDeferred[Id];
    if (X)
        Change.X = X;
    if (Quality)
        Change.Quality = Quality;
}

void TPanel::SwapBack()
{
    FImage.Picture().Image().swap(FPass->Back);
    FOnBack = !FOnBack;
}

void TPanel::ComposeSliced(const std::vector<std::pair<std::size_t, TChange>>& Changes, bool Blink)
{
    if (FPass) {
        for (const auto& [Index, Change] : Changes)
            Defer(FEntries[Index].Id, Change.X, Change.Quality);
        FBlinkDue = FBlinkDue != Blink;
        return;
    }
    FPass = std::make_unique<TPass>();
    FPass->Back = FImage.Picture().Image().copy();
    FPass->Changes = Changes;
    FPass->Blink = Blink;
    // A tick alone turns the phase at once; values are applied in the slices first.
    if (Changes.empty())
        PlanPass();
    if (FPass)
        QueueSlice();
}

// Each paints itself over the others as it takes its value: on the back picture, rebuilt after.
void TPanel::ApplyChange(std::size_t Index, const TChange& Change)
{
    TEntry& Entry = FEntries[Index];
    if (Change.Quality)
        Entry.Quality = *Change.Quality;
    if (Change.X) {
        TSilence Silence(*Entry.Scope, Entry.Quality != TValueQuality::Good);
        Entry.Scope->ShowValue(*Change.X);
    }
    Entry.Bounds = Entry.Scope->BoundsRect();
    Entry.Blinked = Entry.OwnBlink && Blinks(Index);
    FPass->Moved = FPass->Moved || Footprint(Index) != Entry.Painted;
}

void TPanel::PlanPass()
{
    TPass& Pass = *FPass;
    Pass.Planned = true;
    std::vector<TRect> Parts;
    for (const auto& [Index, Change] : Pass.Changes)
        Parts.push_back(FEntries[Index].Painted);
    if (Pass.Blink) {
        const std::size_t Before = Parts.size();
        for (std::size_t I = 0; I < FEntries.size(); ++I)
            if (Blinks(I))
                Parts.push_back(FEntries[I].Painted);
        // With none blinking the phase rests on the shown half.
        FBlinkShown = Parts.size() > Before ? !FBlinkShown : true;
    }
    SyncBlinkClock();
    std::vector<TRect> Painted;
    Painted.reserve(FEntries.size());
    for (const TEntry& Entry : FEntries)
        Painted.push_back(Entry.Painted);
    std::erase_if(Parts, [](const TRect& R) { return panelarea::Empty(R); });
    Pass.Whole = Pass.Moved || WholeIsCheaper(Parts, Painted);
    if (Pass.Whole)
        Parts = {Rect(0, 0, FBase.Width(), FBase.Height())};
    Pass.Parts = std::move(Parts);
}

bool TPanel::RunSlice(qint64 BudgetMs)
{
    TPass& Pass = *FPass;
    QElapsedTimer Clock;
    Clock.start();
    // The picture is the one shown again however the slice ends (a failure is tried again).
    struct TOnBack {
        TPanel& Panel;
        explicit TOnBack(TPanel& Owner) : Panel(Owner) { Panel.SwapBack(); }
        ~TOnBack() { Panel.SwapBack(); }
        TOnBack(const TOnBack&) = delete;
        TOnBack& operator=(const TOnBack&) = delete;
    } OnBack(*this);
    bool Spent = false;
    for (; Pass.Applied < Pass.Changes.size() && !Spent; ++Pass.Applied) {
        ApplyChange(Pass.Changes[Pass.Applied].first, Pass.Changes[Pass.Applied].second);
        Spent = BudgetMs >= 0 && Clock.elapsed() >= BudgetMs;
    }
    if (!Pass.Planned && Pass.Applied == Pass.Changes.size())
        PlanPass();
    while (Pass.Part < Pass.Parts.size() && !Spent) {
        const TRect Part = Pass.Parts[Pass.Part];
        if (!Pass.Begun) {
            FImage.Canvas().CopyRect(Part, FBase.Canvas(), Part);
            Pass.Begun = true;
        }
        while (Pass.Next < FEntries.size() && !Spent) {
            ComposeEntry(Pass.Next++, Part, Pass.Whole);
            Spent = BudgetMs >= 0 && Clock.elapsed() >= BudgetMs;
        }
        if (Pass.Next == FEntries.size()) {
            ++Pass.Part;
            Pass.Next = 0;
            Pass.Begun = false;
        }
    }
    return Pass.Planned && Pass.Part == Pass.Parts.size();
}

void TPanel::ComposeEntry(std::size_t Index, const TRect& Part, bool Whole)
{
    TEntry& Entry = FEntries[Index];
    TCustomScope& Scope = *Entry.Scope;
    // The whole picture: as Recompose does it. A part: as RecomposePart does it, nothing moved.
    if (Whole) {
        if (Scope.Visible()) {
            Scope.SaveBackground();
            if (!BlinkedOff(Index))
                PaintEntry(Index);
        }
        Entry.Painted = Footprint(Index);
        return;
    }
    if (!panelarea::Overlap(Entry.Painted, Part) || !Scope.Visible())
        return;
    Scope.SaveBackgroundPart(Part);
    if (!BlinkedOff(Index))
        PaintEntryIn(Index, Part);
}

void TPanel::EndPass()
{
    TQuiet Quiet(*this);
    // The back picture is whole: it becomes the picture, and only now is the change told.
    SwapBack();
    FOnBack = false;
    const std::vector<TRect> Parts = std::move(FPass->Parts);
    FPass.reset();
    for (const TRect& Part : Parts)
        PictureChanged(Part);
    // What came meanwhile, composed next, once.
    std::vector<std::pair<std::size_t, TChange>> Changes;
    for (auto It = FDeferred.cbegin(); It != FDeferred.cend(); ++It)
        if (const int Index = IndexOf(It.key()); Index >= 0)
            Changes.push_back({std::size_t(Index), It.value()});
    FDeferred.clear();
    const bool Blink = FBlinkDue;
    FBlinkDue = false;
    if (!Changes.empty() || Blink)
        ComposeSliced(Changes, Blink);
}

// A posted call rather than a timer: it takes its turn among the posted events (the link's
// messages come so), none of them starved by the slices.
void TPanel::QueueSlice()
{
    if (FSliceQueued)
        return;
    FSliceQueued = true;
    QMetaObject::invokeMethod(
        &FSlices,
        [this] {
            FSliceQueued = false;
            // A slice that fails (out of memory) is tried again on the next turn of the loop.
            try {
                if (FPass && RunSlice(FSliceMs))
                    EndPass();
            } catch (...) {}
            if (FPass)
                QueueSlice();
        },
        Qt::QueuedConnection);
}

void TPanel::FinishComposing()
{
    while (FPass) {
        if (RunSlice(-1))
            EndPass();
    }
}
