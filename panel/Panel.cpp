/*
 * Keeps an ordered list of indicator entries that all paint into one image, and rebuilds from a
 * copy of the base picture whatever a change may have disturbed. Every change that touches the
 * picture first ends any composition in slices (FinishComposing), then goes through Settle. Settle
 * compares where the changed entry was (Before) with where it is now. It then does nothing,
 * repaints only the entries above it (RecomposeAbove), or rebuilds one or two rectangles
 * (RecomposePart). Picture reports pass through PictureChanged, which clips them to FClip and
 * collects them in FHeld while FQuietDepth is above zero. Otherwise it sends them at once to the
 * image's earlier handler and then to OnPictureChange.
 */
#include "panel/Panel.h"

#include "design/DesignFile.h"
#include "design/ScopeFromDesign.h"
#include "graphics/TCanvas.h"
#include "panel/PanelArea.h"
#include "panel/PanelGuards.h"
#include "panel/PanelPass.h"
#include "panel/QualityLook.h"
#include "scopes/ScopeKinds.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <cstring>

TPanel::TPanel(TImage& Image) : FImage(Image)
{
    // The picture as it stands when the panel is made becomes the base that every later rebuild
    // copies from.
    FBase.Assign(FImage.Picture());
    // The image's earlier handler is moved out before ours replaces it, so Report keeps calling it
    // and the destructor can put it back.
    FChained = std::move(FImage.OnPictureChange);
    FImage.OnPictureChange = [this](const TRect& R) { PictureChanged(R); };
    FBlinkTimer.setInterval(500);
    QObject::connect(&FBlinkTimer, &QTimer::timeout, [this] {
        // A tick that fails (out of memory) leaves the phase to the next one.
        try {
            BlinkTick();
        } catch (...) {}
    });
}

TPanel::~TPanel()
{
    // Stopped first, so no tick runs while the entries are being destroyed.
    FBlinkTimer.stop();
    // A composition cut short leaves backgrounds from two pictures: with no indicator left, the
    // picture is the base.
    const bool Cut = FPass != nullptr;
    // Any composition in slices is dropped before the indicators, and Cut remembers that it was
    // left half done.
    FPass.reset();
    {
        TQuiet Quiet(*this);
        FCurrent = nullptr;
        FIndexById.clear();
        // Top first: each one writes back exactly what the ones under it left.
        while (!FEntries.empty()) {
            // Moved out and popped before it is destroyed, so the indicator is off the list while
            // its destructor writes its background back.
            std::unique_ptr<TCustomScope> Dead = std::move(FEntries.back().Scope);
            FEntries.pop_back();
        }
        if (Cut) {
            // Only after a cut composition is the base copied back whole; otherwise the
            // write-backs alone already leave the base.
            const TRect All = Rect(0, 0, FBase.Width(), FBase.Height());
            FImage.Canvas().CopyRect(All, FBase.Canvas(), All);
        }
    }
    // The image gets its earlier handler back, as it was before the panel was made.
    FImage.OnPictureChange = std::move(FChained);
}

// ---- Looking up ---------------------------------------------------------------------------

int TPanel::IndexOf(const QString& Id) const
{
    // An id that is not in the hash gives -1.
    return FIndexById.value(Id, -1);
}

// Needed after any erase, insert or rename, because those shift the entries' places or change
// their keys.
void TPanel::Reindex()
{
    FIndexById.clear();
    for (std::size_t I = 0; I < FEntries.size(); ++I)
        FIndexById.insert(FEntries[I].Id, int(I));
}

int TPanel::IndexOf(const TCustomScope* Scope) const
{
    // A linear search by pointer, used by CurrentId and Changed, which get an indicator rather
    // than an id.
    for (std::size_t I = 0; I < FEntries.size(); ++I)
        if (FEntries[I].Scope.get() == Scope)
            return int(I);
    return -1;
}

TCustomScope* TPanel::Find(const QString& Id) const
{
    const int I = IndexOf(Id);
    return I < 0 ? nullptr : FEntries[std::size_t(I)].Scope.get();
}

QString TPanel::CurrentId() const
{
    const int I = IndexOf(FCurrent);
    return I < 0 ? QString() : FEntries[std::size_t(I)].Id;
}

bool TPanel::SetCurrent(const QString& Id)
{
    // An empty id always succeeds and leaves no current indicator, while an unknown id fails and
    // keeps the old one.
    if (Id.isEmpty()) {
        FCurrent = nullptr;
        return true;
    }
    TCustomScope* Scope = Find(Id);
    if (!Scope)
        return false;
    FCurrent = Scope;
    return true;
}

bool TPanel::Shown(int Index) const
{
    return At(Index).Visible() && !BlinkedOff(std::size_t(Index));
}

// ---- Indicators in and out ----------------------------------------------------------------

void TPanel::SetBase(const QImage& Picture)
{
    // Ended first, so no composition in slices writes onto the picture once its size and base have
    // changed.
    FinishComposing();
    TQuiet Quiet(*this);
    // The control takes the new size before the pictures change, because the control's size must
    // match its picture's.
    FImage.SetWidth(Picture.width());
    FImage.SetHeight(Picture.height());
    FBase.AssignImage(Picture);
    FImage.Picture().AssignImage(Picture);
    // Every indicator saves the new picture under it and paints again.
    Redraw();
    // Starts or stops the blink timer according to whether any indicator blinks now.
    SyncBlinkClock();
}

void TPanel::Redraw()
{
    FinishComposing();
    TQuiet Quiet(*this);
    // Every entry is a member and the area is the whole base, so this rebuilds the picture from
    // scratch in painting order.
    Recompose(std::vector<bool>(FEntries.size(), true), {Rect(0, 0, FBase.Width(), FBase.Height())});
}

TCustomScope* TPanel::Add(const QString& Id, std::unique_ptr<TCustomScope> Scope)
{
    if (!Scope)
        return nullptr;
    FinishComposing();
    TQuiet Quiet(*this);
    // Computed before the checks: an invisible indicator covers nothing, and the bounds are
    // clipped to the base picture.
    const TRect Covered =
        panelarea::Clip(Scope->Visible() ? Scope->BoundsRect() : TRect(), FBase.Width(), FBase.Height());
    // Refused: destroying the indicator writes back what it saved, and Settle(-1, Covered) then
    // rebuilds that area, so the picture ends as before.
    if (!IsIndicatorId(Id) || IndexOf(Id) >= 0 || Scope->Image() != &FImage) {
        Scope.reset();
        Settle(-1, Covered);
        return nullptr;
    }
    TEntry Entry;
    Entry.Id = Id;
    // An indicator's own blink timer would blink it through its visibility, over the indicators
    // above it.
    const TScopeKindRow* Row = Scope->Kind() ? FindScopeKind(*Scope->Kind()) : nullptr;
    Entry.OwnBlink = Row && Row->BlinkTimer;
    // For a kind with its own blink timer, every connection to the timer's timeout is cut, so only
    // the panel's tick blinks it.
    if (QTimer* Own = Entry.OwnBlink ? Row->BlinkTimer(*Scope) : nullptr)
        QObject::disconnect(Own, &QTimer::timeout, nullptr, nullptr);
    Entry.Painted = Covered;
    Entry.Bounds = Scope->BoundsRect();
    Entry.Scope = std::move(Scope);
    FEntries.push_back(std::move(Entry));
    // Pushed to the back, so the new indicator is last in painting order, on top of all the
    // others.
    const int Index = int(FEntries.size()) - 1;
    FIndexById.insert(Id, Index);
    // Before is Covered, which is also its new footprint, so an indicator that overlaps no other
    // and is plain costs nothing more than its own painting.
    Settle(Index, Covered);
    Edited();
    return FEntries.back().Scope.get();
}

TCustomScope* TPanel::Add(const TIndicatorDesign& Design, TRangeEntry Entry, std::vector<TRangeCorrection>* Corrections)
{
    // CreateScope may give null, which the other Add turns into a null result with nothing added.
    TCustomScope* Scope = Add(Design.Id, CreateScope(Design, &FImage, Entry, Corrections));
    if (Scope) {
        // The entry just added is always the last one, because Add pushes it to the back.
        FEntries.back().Source = Design.Source;
        FEntries.back().Alarm = Design.Alarm;
    }
    return Scope;
}

std::vector<TIndicatorDesign> TPanel::Designs() const
{
    std::vector<TIndicatorDesign> List;
    for (const TEntry& Entry : FEntries) {
        // An indicator of a kind with no design is left out, so the list can be shorter than
        // Count.
        std::optional<TIndicatorDesign> D = IndicatorDesignOf(*Entry.Scope);
        if (!D)
            continue;  // a class of some other program's own has no design
        D->Id = Entry.Id;
        D->Source = Entry.Source;
        D->Alarm = Entry.Alarm;
        List.push_back(std::move(*D));
    }
    return List;
}

bool TPanel::Remove(const QString& Id)
{
    const int Index = IndexOf(Id);
    if (Index < 0)
        return false;
    FinishComposing();
    TQuiet Quiet(*this);
    const auto It = FEntries.begin() + Index;
    // Kept before the erase, because the entry and its Painted go with it.
    const TRect Before = It->Painted;
    // Cleared so that FCurrent never points at a destroyed indicator.
    if (FCurrent == It->Scope.get())
        FCurrent = nullptr;
    // Off the list before it writes its background back: the recomposition leaves it out.
    std::unique_ptr<TCustomScope> Dead = std::move(It->Scope);
    FEntries.erase(It);
    Reindex();
    // Destroyed only after Reindex, while it is off the list, so the rebuild below leaves it out.
    Dead.reset();
    // Index -1: the area it covered is rebuilt from the base and the indicators that remain.
    Settle(-1, Before);
    // The one removed may have been the only one blinking.
    SyncBlinkClock();
    Edited();
    return true;
}

void TPanel::Clear()
{
    // One TQuiet over all the removals, so the reports are held until the panel is empty.
    TQuiet Quiet(*this);
    while (!FEntries.empty())
        Remove(FEntries.back().Id);
}

bool TPanel::Reorder(const QString& Id, int Index)
{
    const int From = IndexOf(Id);
    if (From < 0)
        return false;
    // From was found, so Count is at least 1. For example, with 5 entries an Index of 9 becomes 4
    // and -2 becomes 0.
    const int To = std::clamp(Index, 0, Count() - 1);
    if (To == From)
        return true;
    FinishComposing();
    TQuiet Quiet(*this);
    TEntry Moved = std::move(FEntries[std::size_t(From)]);
    FEntries.erase(FEntries.begin() + From);
    FEntries.insert(FEntries.begin() + To, std::move(Moved));
    Reindex();
    // Its background was what lay under it at its old place in the order.
    Settle(To, FEntries[std::size_t(To)].Painted, false, false);
    Edited();
    return true;
}

bool TPanel::Rename(const QString& Id, const QString& NewId)
{
    const int Index = IndexOf(Id);
    if (Index < 0 || !IsIndicatorId(NewId))
        return false;
    if (NewId == Id)
        return true;
    if (IndexOf(NewId) >= 0)
        return false;
    // Any change waiting under the old id is applied before the id goes away.
    FinishComposing();  // what waits for it is kept under its id
    // Nothing is repainted: only the id and the index change.
    FEntries[std::size_t(Index)].Id = NewId;
    Reindex();
    Edited();
    return true;
}

std::optional<TSourceDesign> TPanel::Source(const QString& Id) const
{
    const int Index = IndexOf(Id);
    // Also none for an id that is on the panel but has no source.
    return Index < 0 ? std::nullopt : FEntries[std::size_t(Index)].Source;
}

bool TPanel::SetSource(const QString& Id, const std::optional<TSourceDesign>& Source)
{
    const int Index = IndexOf(Id);
    if (Index < 0)
        return false;
    // OnEdit fires only when the source actually differs.
    if (FEntries[std::size_t(Index)].Source != Source) {
        FEntries[std::size_t(Index)].Source = Source;
        Edited();
    }
    return true;
}

void TPanel::SetDevices(const std::vector<TDeviceDesign>& Devices)
{
    // Setting the same list again does not count as an edit.
    if (FDevices == Devices)
        return;
    FDevices = Devices;
    Edited();
}

// ---- Changes ------------------------------------------------------------------------------

bool TPanel::Edit(const QString& Id, const std::function<void(TCustomScope&)>& Change)
{
    const int Index = IndexOf(Id);
    if (Index < 0)
        return false;
    FinishComposing();
    TQuiet Quiet(*this);
    TEntry& Entry = FEntries[std::size_t(Index)];
    const TRect Before = Entry.Painted;
    {
        // An indicator that is not good has its warning and alarm handlers held aside during the
        // change.
        TSilence Silence(*Entry.Scope, Entry.Quality != TValueQuality::Good);
        try {
            // When Change throws, the silence has already ended and the picture is settled before
            // the exception goes on; no OnEdit is sent then.
            Change(*Entry.Scope);
        } catch (...) {
            // Whatever the change did before it failed is composed all the same.
            Settle(Index, Before);
            throw;
        }
    }
    Settle(Index, Before);
    Edited();
    return true;
}

void TPanel::Changed(TCustomScope* Scope)
{
    const int Index = IndexOf(Scope);
    if (Index < 0)
        return;
    FinishComposing();
    TQuiet Quiet(*this);
    // Its Painted is still where it was last composed, and Settle finds where it is now from its
    // bounds.
    Settle(Index, FEntries[std::size_t(Index)].Painted);
    Edited();
}

bool TPanel::Feed(const QString& Id, long double X)
{
    // Unlike Show, Feed never takes the sliced path: any running composition is finished and the
    // value is settled at once.
    return SetShownValue(Id, [X](TCustomScope& Scope) { Scope.SetValue(X); });
}

bool TPanel::Show(const QString& Id, long double X)
{
    // While a composition runs, or when the indicator lies under more than a few others, the value
    // joins a composition in slices. A quality of nullopt leaves its quality as it is.
    if (const int Index = IndexOf(Id); Index >= 0 && (FPass || Deep(std::size_t(Index)))) {
        ComposeSliced({{std::size_t(Index), TChange{X, std::nullopt}}}, false);
        return true;
    }
    return SetShownValue(Id, [X](TCustomScope& Scope) { Scope.ShowValue(X); });
}

bool TPanel::Show(const QString& Id, long double X, TValueQuality Quality)
{
    if (const int Index = IndexOf(Id); Index >= 0 && (FPass || Deep(std::size_t(Index)))) {
        ComposeSliced({{std::size_t(Index), TChange{X, Quality}}}, false);
        return true;
    }
    return SetShownValue(
        Id, [X](TCustomScope& Scope) { Scope.ShowValue(X); }, Quality);
}

bool TPanel::SetShownValue(const QString& Id, const std::function<void(TCustomScope&)>& Apply,
                           std::optional<TValueQuality> Quality)
{
    const int Index = IndexOf(Id);
    if (Index < 0)
        return false;
    FinishComposing();
    TQuiet Quiet(*this);
    TEntry& Entry = FEntries[std::size_t(Index)];
    const TRect Before = Entry.Painted;
    // Turned only when a quality is given and differs, and it forces Settle, because the
    // indicator's own painting knows nothing of the panel's quality look.
    const bool Turned = Quality && *Quality != Entry.Quality;
    if (Turned)
        Entry.Quality = *Quality;
    {
        // Silenced by the quality just set, so a value that arrives together with a bad quality
        // raises no warning or alarm.
        TSilence Silence(*Entry.Scope, Entry.Quality != TValueQuality::Good);
        Apply(*Entry.Scope);
    }
    Settle(Index, Before, Turned);
    return true;
}

void TPanel::ShowMany(const std::vector<TShownValue>& Values)
{
    // While slicing, all the values go into one composition in slices, and ids not on the panel
    // are dropped.
    if (Sliced()) {
        std::vector<std::pair<std::size_t, TChange>> Changes;
        for (const TShownValue& V : Values)
            if (const int Index = IndexOf(V.Id); Index >= 0)
                Changes.push_back({std::size_t(Index), TChange{V.X, V.Quality}});
        ComposeSliced(Changes, false);
        return;
    }
    // Each indicator paints itself as it takes its value, with the reports held; the one Redraw
    // below then puts the order right.
    TQuiet Quiet(*this);
    for (const TShownValue& V : Values) {
        const int Index = IndexOf(V.Id);
        if (Index < 0)
            continue;
        TEntry& Entry = FEntries[std::size_t(Index)];
        Entry.Quality = V.Quality;
        {
            TSilence Silence(*Entry.Scope, Entry.Quality != TValueQuality::Good);
            Entry.Scope->ShowValue(V.X);
        }
        // Bounds and Blinked are updated here because Settle is not called for these entries;
        // Redraw updates Painted.
        Entry.Bounds = Entry.Scope->BoundsRect();
        Entry.Blinked = Entry.OwnBlink && Blinks(std::size_t(Index));
    }
    // Each painted itself over the others as it took its value: the whole picture again, once.
    Redraw();
    SyncBlinkClock();
}

bool TPanel::CheaperAtOnce(const QStringList& Ids) const
{
    constexpr qsizetype Sample = 32;
    // Ids not on the panel count in Taken but add no repaints. An empty list always gives false.
    const qsizetype Taken = std::min(Sample, Ids.size());
    // One at a time, a value repaints its indicator and every one over it.
    std::size_t Repaints = 0;
    for (qsizetype K = 0; K < Taken; ++K) {
        const int Index = IndexOf(Ids[K]);
        if (Index < 0)
            continue;
        const TRect Part = FEntries[std::size_t(Index)].Painted;
        ++Repaints;
        for (std::size_t I = std::size_t(Index) + 1; I < FEntries.size(); ++I)
            Repaints += panelarea::Overlap(FEntries[I].Painted, Part) ? 1 : 0;
    }
    // The sample's repaints are scaled to all the ids and compared with one repaint of every
    // entry. For example, 64 ids, 32 sampled with 64 repaints, and 100 entries give 64×64/32 = 128
    // > 100, so true.
    return Taken > 0 && double(Repaints) * double(Ids.size()) / double(Taken) > double(FEntries.size());
}

bool TPanel::SetQuality(const QString& Id, TValueQuality Quality)
{
    const int Index = IndexOf(Id);
    if (Index < 0)
        return false;
    // During a composition the quality is always deferred, even when it equals the present one.
    if (FPass) {
        Defer(Id, std::nullopt, Quality);
        return true;
    }
    TEntry& Entry = FEntries[std::size_t(Index)];
    if (Entry.Quality == Quality)
        return true;
    if (Deep(std::size_t(Index))) {
        ComposeSliced({{std::size_t(Index), TChange{std::nullopt, Quality}}}, false);
        return true;
    }
    TQuiet Quiet(*this);
    Entry.Quality = Quality;
    // Force, because an indicator that overlaps no other would otherwise keep its own look and not
    // the quality look.
    Settle(Index, Entry.Painted, true);
    return true;
}

void TPanel::SetQualities(const QStringList& Ids, TValueQuality Quality)
{
    if (FPass) {
        for (const QString& Id : Ids)
            if (IndexOf(Id) >= 0)
                Defer(Id, std::nullopt, Quality);
        return;
    }
    std::vector<std::size_t> Changed;
    for (const QString& Id : Ids) {
        const int Index = IndexOf(Id);
        if (Index >= 0 && FEntries[std::size_t(Index)].Quality != Quality)
            Changed.push_back(std::size_t(Index));
    }
    // With eight changes or fewer, each one is set through SetQuality, which may still go sliced
    // for a deep indicator. Past eight, the picture is composed once.
    constexpr std::size_t Few = 8;
    if (Sliced() && (FPass || Changed.size() > Few)) {
        std::vector<std::pair<std::size_t, TChange>> Changes;
        for (std::size_t Index : Changed)
            Changes.push_back({Index, TChange{std::nullopt, Quality}});
        ComposeSliced(Changes, false);
        return;
    }
    TQuiet Quiet(*this);
    // The TQuiet above holds the reports of these single settles until all of them are done.
    if (Changed.size() <= Few) {
        for (std::size_t Index : Changed)
            SetQuality(FEntries[Index].Id, Quality);
        return;
    }
    for (std::size_t Index : Changed)
        FEntries[Index].Quality = Quality;
    Redraw();
}

TValueQuality TPanel::Quality(const QString& Id) const
{
    const int Index = IndexOf(Id);
    // An id not on the panel gives Good.
    return Index < 0 ? TValueQuality::Good : QualityAt(Index);
}

void TPanel::Edited()
{
    if (OnEdit)
        OnEdit();
}

// ---- Composition --------------------------------------------------------------------------

TRect TPanel::Footprint(std::size_t Index) const
{
    const TCustomScope& Scope = *FEntries[Index].Scope;
    // An invisible indicator has an empty footprint, and a visible one is clipped to the base
    // picture.
    if (!Scope.Visible())
        return TRect();
    return panelarea::Clip(Scope.BoundsRect(), FBase.Width(), FBase.Height());
}

bool TPanel::Blinks(std::size_t Index) const
{
    const TCustomScope& Scope = *FEntries[Index].Scope;
    return Scope.Visible() && Scope.Blinking();
}

void TPanel::Settle(int Index, const TRect Before, bool Force, bool KeptBackground)
{
    // Only the indicator changed can have moved or turned visible: every other one covers what it
    // did when last composed. Read from the entries, not the indicators, and into a list kept from
    // call to call, a value costs no walk over every indicator's object and no allocation.
    FRects.resize(FEntries.size());
    for (std::size_t I = 0; I < FEntries.size(); ++I)
        FRects[I] = FEntries[I].Painted;
    // Only the changed entry's footprint is read from the indicator; every other entry's comes
    // from its Painted.
    if (Index >= 0)
        FRects[std::size_t(Index)] = Footprint(std::size_t(Index));
    const TRect After = Index >= 0 ? FRects[std::size_t(Index)] : TRect();
    bool Alone = true;
    // Alone means that no other entry overlaps Before or After. For example, an entry moved from
    // (0,0,10,10) to (5,0,15,10) is alone when no other footprint meets either rectangle.
    for (std::size_t I = 0; I < FRects.size() && Alone; ++I)
        Alone = int(I) == Index || !(panelarea::Overlap(FRects[I], Before) || panelarea::Overlap(FRects[I], After));
    bool SameBounds = false;
    if (Index >= 0) {
        TEntry& Entry = FEntries[std::size_t(Index)];
        const TRect Bounds = Entry.Scope->BoundsRect();
        // Only equal bounds on a visible indicator allow the shortcut to RecomposeAbove below.
        SameBounds = Entry.Bounds == Bounds && Entry.Scope->Visible();
        Entry.Bounds = Bounds;
        Entry.Painted = FRects[std::size_t(Index)];
        // The clock is looked at again only when this indicator starts or stops blinking.
        const bool Blinking = Entry.OwnBlink && Blinks(std::size_t(Index));
        if (Entry.OwnBlink && (Blinking != Entry.Blinked || (Blinking && !FBlinkTimer.isActive()))) {
            Entry.Blinked = Blinking;
            SyncBlinkClock();
        }
    }
    // Alone, an indicator's own protocol is exact: the background it saved is the base. It draws
    // its own look only, though.
    const bool Plain = Index < 0 || (!BlinkedOff(std::size_t(Index)) && QualityAt(Index) == TValueQuality::Good);
    if (Alone && Plain && !Force)
        return;
    // In place, with the background it saved still what lies under it: only the indicators over
    // it are painted again.
    if (Index >= 0 && KeptBackground && Before == After && SameBounds) {
        RecomposeAbove(std::size_t(Index));
        return;
    }
    // Where it was, then where it is: the last part rebuilt holds the changed one whole, so its
    // background is taken whole there. One part inside the other is rebuilt once.
    if (panelarea::Contains(After, Before)) {
        RecomposePart(After, Index);
    } else if (panelarea::Contains(Before, After)) {
        RecomposePart(Before, Index);
    } else {
        RecomposePart(Before, Index);
        RecomposePart(After, Index);
    }
}

void TPanel::RecomposePart(const TRect& Part, int Changed)
{
    // An empty part rebuilds nothing, and no TQuiet is entered then.
    if (panelarea::Empty(Part))
        return;
    TQuiet Quiet(*this);
    // Only what lies in Part changes, and only that is reported.
    const std::optional<TRect> Outer = FClip;
    FClip = Part;
    // The base is copied into Part only, and the rest of the picture keeps what it has.
    FImage.Canvas().CopyRect(Part, FBase.Canvas(), Part);
    for (std::size_t I = 0; I < FEntries.size(); ++I) {
        // Entries are chosen by their last footprint, so an entry that overlaps Part only where it
        // now stands is not chosen here.
        if (!panelarea::Overlap(FEntries[I].Painted, Part))
            continue;
        TCustomScope& Scope = *FEntries[I].Scope;
        if (!Scope.Visible())
            continue;
        // What lies under it outside Part is as it was; the changed one may have moved, and is
        // whole inside the last part.
        if (int(I) == Changed && panelarea::Contains(Part, FEntries[I].Painted))
            Scope.SaveBackground();
        else
            Scope.SaveBackgroundPart(Part);
        // A blinked-off entry still saves the background under it, so it is ready for the next
        // shown half, but it is not painted.
        if (!BlinkedOff(I))
            PaintEntryIn(I, Part);
    }
    FClip = Outer;
}

void TPanel::RecomposeAbove(std::size_t Index)
{
    const TRect Part = FEntries[Index].Painted;
    if (panelarea::Empty(Part))
        return;
    TQuiet Quiet(*this);
    const std::optional<TRect> Outer = FClip;
    FClip = Part;
    TCustomScope& Scope = *FEntries[Index].Scope;
    // Valid only while its saved background is still what lies under it, which Settle checks
    // through KeptBackground and SameBounds.
    Scope.RestoreBackground();
    if (!BlinkedOff(Index))
        PaintEntry(Index);
    // Only the entries above it are repainted; those under it keep the pixels they left.
    for (std::size_t I = Index + 1; I < FEntries.size(); ++I) {
        if (!panelarea::Overlap(FEntries[I].Painted, Part) || !FEntries[I].Scope->Visible())
            continue;
        FEntries[I].Scope->SaveBackgroundPart(Part);
        if (!BlinkedOff(I))
            PaintEntryIn(I, Part);
    }
    FClip = Outer;
}

void TPanel::PaintEntryIn(std::size_t Index, const TRect& Part)
{
    const TRect Area = FEntries[Index].Painted;
    // An entry that lies whole inside Part paints straight, with no copy taken.
    if (panelarea::Contains(Part, Area)) {
        PaintEntry(Index);
        return;
    }
    // It paints its whole self; outside Part the indicators above it stay as they were.
    QImage& Picture = FImage.Picture().Image();
    const QImage Kept = Picture.copy(Area.Left, Area.Top, Area.Width(), Area.Height());
    PaintEntry(Index);
    // Rows of the picture are treated as three bytes a pixel. A row outside Part gets Left = Right
    // = Area.Right, so the whole row is put back. For example, with Area 10..20 and Part 15..30,
    // an inside row puts back pixels 10..15 and nothing on the right.
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        const uchar* From = Kept.constScanLine(Y - Area.Top);
        uchar* Row = Picture.scanLine(Y);
        const bool Inside = Y >= Part.Top && Y < Part.Bottom;
        const int Left = Inside ? std::clamp(Part.Left, Area.Left, Area.Right) : Area.Right;
        const int Right = Inside ? std::clamp(Part.Right, Area.Left, Area.Right) : Area.Right;
        std::memcpy(Row + Area.Left * 3, From, std::size_t(Left - Area.Left) * 3);
        std::memcpy(Row + Right * 3, From + (Right - Area.Left) * 3, std::size_t(Area.Right - Right) * 3);
    }
}

void TPanel::Recompose(const std::vector<bool>& Members, const std::vector<TRect>& Area)
{
    TQuiet Quiet(*this);
    TCanvas& Picture = FImage.Canvas();
    // The base is copied into every rectangle before any member paints.
    for (const TRect& R : Area)
        Picture.CopyRect(R, FBase.Canvas(), R);
    for (std::size_t I = 0; I < FEntries.size(); ++I) {
        if (!Members[I])
            continue;
        TCustomScope& Scope = *FEntries[I].Scope;
        if (Scope.Visible()) {
            Scope.SaveBackground();
            if (!BlinkedOff(I))
                PaintEntry(I);
        }
        // Painted is updated for every member, including an invisible one, whose footprint is
        // empty.
        FEntries[I].Painted = Footprint(I);
    }
}

void TPanel::PaintEntry(std::size_t Index)
{
    TEntry& Entry = FEntries[Index];
    // A good entry is its indicator's own drawing, pixel for pixel.
    if (Entry.Quality == TValueQuality::Good) {
        Entry.Scope->Redraw();
        return;
    }
    const TRect Area = Footprint(Index);
    TBitmap& Picture = FImage.Picture();
    // What lies under the footprint is copied before the indicator draws, so the quality look can
    // be made from both.
    const QImage Under = Picture.Image().copy(Area.Left, Area.Top, Area.Width(), Area.Height());
    {
        TSilence Silence(*Entry.Scope, true);
        Entry.Scope->Redraw();
    }
    // An indicator off the picture is still redrawn, but it gets no look and sends no report.
    if (panelarea::Empty(Area))
        return;
    PaintQualityLook(Picture, Area, Under, Entry.Scope->Transparent(), Entry.Quality);
    PictureChanged(Area);
}

void TPanel::BlinkTick()
{
    // While a composition runs, or when the blinking parts are deep, the tick joins a composition
    // in slices.
    if (FPass || DeepBlink()) {
        ComposeSliced({}, true);
        return;
    }
    TQuiet Quiet(*this);
    std::vector<TRect> Seeds;
    for (std::size_t I = 0; I < FEntries.size(); ++I)
        if (Blinks(I))
            Seeds.push_back(FEntries[I].Painted);
    // With nothing blinking, the phase goes back to the shown half, so the next blink starts
    // shown.
    if (Seeds.empty()) {
        FBlinkShown = true;
        return;
    }
    FBlinkShown = !FBlinkShown;
    // Each part rebuilt repaints every indicator reaching into it: past the panel's count, the
    // whole picture once costs less (hundreds of switches under a hundred others each).
    std::size_t Repaints = 0;
    for (const TRect& Seed : Seeds)
        for (const TEntry& Entry : FEntries)
            Repaints += panelarea::Overlap(Entry.Painted, Seed) ? 1 : 0;
    if (Repaints > FEntries.size()) {
        Redraw();
        return;
    }
    for (const TRect& Seed : Seeds)
        RecomposePart(Seed, -1);
}

void TPanel::SyncBlinkClock()
{
    bool Any = false;
    for (std::size_t I = 0; I < FEntries.size() && !Any; ++I)
        Any = Blinks(I);
    // The timer starts only when an application object exists, because the event loop drives it.
    if (Any && !FBlinkTimer.isActive() && QCoreApplication::instance())
        FBlinkTimer.start();
    else if (!Any && FBlinkTimer.isActive())
        FBlinkTimer.stop();
}

// ---- Change reports -----------------------------------------------------------------------

void TPanel::PictureChanged(const TRect& Changed)
{
    if (FOnBack)
        return;  // told when the back picture becomes the picture
    // While a part is being rebuilt, only what falls inside it is reported.
    const TRect R = FClip ? panelarea::Intersect(Changed, *FClip) : Changed;
    if (panelarea::Empty(R))
        return;
    if (FQuietDepth == 0) {
        Report(R);
        return;
    }
    // A report that lies inside one already held is dropped. Any other report is appended, and
    // smaller held rectangles are kept.
    for (const TRect& H : FHeld)
        if (H.Left <= R.Left && H.Top <= R.Top && R.Right <= H.Right && R.Bottom <= H.Bottom)
            return;
    FHeld.push_back(R);
}

void TPanel::Report(const TRect& R)
{
    // The image's earlier handler hears each change before OnPictureChange.
    if (FChained)
        FChained(R);
    if (OnPictureChange)
        OnPictureChange(R);
}
