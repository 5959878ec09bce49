#pragma once

#include "graphics/TBitmap.h"
#include "design/DesignFile.h"
#include "design/ScopeFromDesign.h"
#include "graphics/TImage.h"
#include "panel/ValueQuality.h"
#include "scopes/CustomScope01.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Many indicators on one picture, composed exactly: the picture always equals the base picture
// with every shown indicator painted over it in painting order (first painted first, later ones
// on top), as if drawn from scratch.
//
// The indicators keep their own protocol and paint straight into the picture; the panel rebuilds
// whatever that may have disturbed: the base is copied back where the indicator was and where it
// is, and the indicators reaching into that take the new picture under them there and paint again
// in order, there only. A change costs the indicators it touches, however deep the overlaps go; an
// indicator that overlaps no other costs no more than it does on its own.
//
// Change indicators through the panel (Edit, Feed, Show), or change one directly and then call
// Changed for it; a direct change the panel is not told of may leave traces on the others.
// The image control's size must be its picture's, as for any indicator.
class TPanel {
public:
    // Composes on Image's picture, which is the base as it stands now. The image must outlive the
    // panel. Its OnPictureChange handler stays in place and is told every change the panel makes.
    explicit TPanel(TImage& Image);
    ~TPanel();  // the indicators go, top first; the picture is the base again
    TPanel(const TPanel&) = delete;
    TPanel& operator=(const TPanel&) = delete;

    TImage& Image() const { return FImage; }
    const TBitmap& Base() const { return FBase; }
    // A new base picture: the control takes its size and the indicators are painted over it anew.
    void SetBase(const QImage& Picture);

    // The indicators in painting order.
    int Count() const { return int(FEntries.size()); }
    TCustomScope& At(int Index) const { return *FEntries[std::size_t(Index)].Scope; }
    const QString& IdAt(int Index) const { return FEntries[std::size_t(Index)].Id; }
    int IndexOf(const QString& Id) const;  // -1 when there is none
    int IndexOf(const TCustomScope* Scope) const;
    TCustomScope* Find(const QString& Id) const;

    // Puts an indicator made on Image() just now (what it saved under it is the picture as it
    // stands) on top of the others, under Id. Refused, with the indicator
    // destroyed and the picture as before, when Id is no indicator id (IsIndicatorId) or taken.
    TCustomScope* Add(const QString& Id, std::unique_ptr<TCustomScope> Scope);
    // The indicator Design describes, made on Image() and put on top under its id, with its source;
    // its range and bounds go in as Entry says (design/ScopeFromDesign.h).
    TCustomScope* Add(const TIndicatorDesign& Design, TRangeEntry Entry = TRangeEntry::Typed,
                      std::vector<TRangeCorrection>* Corrections = nullptr);
    // Every indicator as a design keeps it, in painting order, with its id and source.
    std::vector<TIndicatorDesign> Designs() const;
    bool Remove(const QString& Id);
    void Clear();
    // Moves the indicator to Index in the painting order (0: under all others), clamped.
    bool Reorder(const QString& Id, int Index);
    // Gives the indicator another id, nothing else changing. Refused when NewId is no indicator id
    // or another indicator's.
    bool Rename(const QString& Id, const QString& NewId);

    // The indicator's source, or none (also for an id not on the panel). Setting it is a change of
    // the design (OnEdit); the picture stays as it is.
    std::optional<TSourceDesign> Source(const QString& Id) const;
    bool SetSource(const QString& Id, const std::optional<TSourceDesign>& Source);
    // The devices the design's Modbus sources read, kept with its indicators; setting them is a
    // change of the design (OnEdit).
    const std::vector<TDeviceDesign>& Devices() const { return FDevices; }
    void SetDevices(const std::vector<TDeviceDesign>& Devices);

    // Changes the indicator (look, place, range, mode, visibility, ...) and recomposes around it.
    bool Edit(const QString& Id, const std::function<void(TCustomScope&)>& Change);
    // The indicator was changed directly (Scope->SetStyle(...)): recomposes around where it was
    // and where it is. An indicator not on the panel is ignored.
    void Changed(TCustomScope* Scope);

    // A new value through the indicator's low-pass filter, as SetValue takes it.
    bool Feed(const QString& Id, long double X);
    // X shown as it is, past the filter: for a caller that filters or paces the values itself.
    bool Show(const QString& Id, long double X);
    // The same, with the quality it now has: one composition for both.
    bool Show(const QString& Id, long double X, TValueQuality Quality);

    // Many values at once, each with its quality, composed once: each indicator is painted once
    // however many of them lie over the others (ids not on the panel are passed over).
    struct TShownValue {
        QString Id;
        long double X = 0;
        TValueQuality Quality = TValueQuality::Good;
    };
    void ShowMany(const std::vector<TShownValue>& Values);
    // Whether ShowMany would paint fewer indicators than showing the values one at a time, each
    // recomposing the ones over it (an estimate from a sample of them).
    bool CheaperAtOnce(const QStringList& Ids) const;

    // How far the indicator's value can be trusted: Good until told otherwise, as an indicator with
    // no source stays. One that is not good is drawn in the panel's look for it (QualityLook.h)
    // over the indicator as it stands, at the value it shows, and its warning and alarm events stay
    // silent in whatever the panel does (a change made directly on the indicator is its own). Good
    // is the indicator's own look, pixel for pixel.
    bool SetQuality(const QString& Id, TValueQuality Quality);
    // The same quality for many at once (ids not on the panel are passed over): past a few, the
    // picture is composed once, each indicator painted once, rather than once per indicator.
    void SetQualities(const QStringList& Ids, TValueQuality Quality);
    TValueQuality Quality(const QString& Id) const;  // Good for an id not on the panel
    TValueQuality QualityAt(int Index) const { return FEntries[std::size_t(Index)].Quality; }

    // The whole picture composed again from the base: after anything drew on it behind the panel.
    void Redraw();

    // Compositions of many indicators (many values at once, many qualities, a blink tick) in
    // slices, for a program that must keep answering: each slice paints for about Ms milliseconds
    // (0: one indicator) and the rest goes on from the event loop. The picture keeps the state
    // before, whole, until the new one is whole; values and qualities that come meanwhile are
    // shown right after it, blink ticks merged into one. Other changes end the composition first.
    // Below 0 (the default): every composition in one go.
    void SetSliceMs(int Ms) { FSliceMs = Ms; }
    bool Composing() const { return FPass != nullptr; }
    // Ends the composition in slices now, and those that follow from it.
    void FinishComposing();

    // The indicator the commands act on, or none.
    TCustomScope* Current() const { return FCurrent; }
    QString CurrentId() const;
    bool SetCurrent(const QString& Id);  // an empty Id: none

    // Painted on the picture at this moment: visible and, blinking, in the shown half.
    bool Shown(int Index) const;
    // A switch in error blinks as the panel's look: every 500 ms the panel hides or shows it in
    // the composition, never through its visibility, never over an indicator above it. All
    // blinking switches share the phase; the tick is public so that tests can run one.
    QTimer& BlinkTimer() { return FBlinkTimer; }
    bool BlinkShownHalf() const { return FBlinkShown; }
    void BlinkTick();

    // Each rectangle of the composed picture that changed, once a panel operation is over.
    std::function<void(const TRect&)> OnPictureChange;
    // The design changed: an indicator added, removed, reordered or edited; not values or blinks.
    std::function<void()> OnEdit;

private:
    // A value change of indicator Id through Apply, recomposed around it; no events when not good.
    bool SetShownValue(const QString& Id, const std::function<void(TCustomScope&)>& Apply,
                       std::optional<TValueQuality> Quality = std::nullopt);
    struct TEntry {
        QString Id;
        std::unique_ptr<TCustomScope> Scope;
        bool OwnBlink = false;  // its kind blinks with a timer of its own, which the panel quiets
        TRect Painted;          // what it covered on the picture after the last composition
        TRect Bounds;           // its bounds then, off the picture too
        std::optional<TSourceDesign> Source;
        std::optional<TAlarmDesign> Alarm;  // kept as the design had it, so a save keeps it
        TValueQuality Quality = TValueQuality::Good;
        bool Blinked = false;  // blinking when its value was last settled
    };
    // Holds the picture's change reports back while the panel works, and sends them after.
    class TQuiet;
    // Holds an indicator's warning and alarm handlers aside while it is not good.
    class TSilence;

    TRect Footprint(std::size_t Index) const;
    bool Blinks(std::size_t Index) const;
    bool BlinkedOff(std::size_t Index) const { return !FBlinkShown && Blinks(Index); }
    // Recomposes what a change of entry Index (none: -1) from Before may have disturbed.
    // Force: recompose even an indicator alone, whose own protocol knows nothing of the look.
    // Before by value: it may be the entry's own Painted, which this updates. KeptBackground:
    // the indicator's saved background is still what lies under it (false once reordered).
    void Settle(int Index, TRect Before, bool Force = false, bool KeptBackground = true);
    void PaintEntry(std::size_t Index);
    // Rebuilds the picture inside Part alone: the base, then every indicator that reaches into
    // it in order, each taking the new picture under it there into its background and painting
    // there only. Changed (none: -1) may have moved; it takes its background whole where Part
    // holds all of it. A change costs the indicators over it, not every one joined to it.
    void RecomposePart(const TRect& Part, int Changed);
    void PaintEntryIn(std::size_t Index, const TRect& Part);
    // Entry Index changed in place: its background written back, it and the ones over it painted
    // again there.
    void RecomposeAbove(std::size_t Index);
    void Recompose(const std::vector<bool>& Members, const std::vector<TRect>& Area);
    void SyncBlinkClock();

    // A change that waits for the composition in slices.
    struct TChange {
        std::optional<long double> X;
        std::optional<TValueQuality> Quality;
    };
    // A composition in slices (PanelPass.h).
    struct TPass;
    bool Sliced() const { return FSliceMs >= 0 && QCoreApplication::instance(); }
    // Sliced, and under more than a few others: a change of it is composed in slices too.
    bool Deep(std::size_t Index) const;
    // Sliced, and the blinking switches' parts hold more than a few dozen indicators.
    bool DeepBlink() const;
    void Defer(const QString& Id, std::optional<long double> X, std::optional<TValueQuality> Quality);
    // Starts composing in slices, on a back picture, Changes (by index) and what they and a blink
    // (Blink: the phase turns) disturb.
    void ComposeSliced(const std::vector<std::pair<std::size_t, TChange>>& Changes, bool Blink);
    void SwapBack();
    void ApplyChange(std::size_t Index, const TChange& Change);
    void PlanPass();
    bool RunSlice(qint64 BudgetMs);  // true when the composition is whole
    void ComposeEntry(std::size_t Index, const TRect& Part, bool Whole);
    void EndPass();
    void QueueSlice();
    void Reindex();
    void PictureChanged(const TRect& R);
    void Report(const TRect& R);
    void Edited();

    TImage& FImage;
    std::vector<TDeviceDesign> FDevices;
    TBitmap FBase;
    std::vector<TEntry> FEntries;
    QHash<QString, int> FIndexById;  // each entry's place in FEntries
    std::vector<TRect> FRects;       // Settle's footprints, kept to spare an allocation per value
    TCustomScope* FCurrent = nullptr;
    std::function<void(const TRect&)> FChained;  // the image's own handler, kept informed
    int FQuietDepth = 0;
    std::optional<TRect> FClip;  // while a part is rebuilt: the changes reported lie in it
    std::vector<TRect> FHeld;
    QTimer FBlinkTimer;
    bool FBlinkShown = true;
    int FSliceMs = -1;
    std::unique_ptr<TPass> FPass;
    bool FOnBack = false;  // the back picture is in place: what changes is not shown yet
    QObject FSlices;       // the context of the next slice's call, which goes with the panel
    bool FSliceQueued = false;
    QHash<QString, TChange> FDeferred;
    bool FBlinkDue = false;  // ticks that came during the composition, merged
};
