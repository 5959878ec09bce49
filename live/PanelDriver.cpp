#include "live/PanelDriver.h"

#include "live/recording/RecordingWriter.h"
#include "panel/Panel.h"

TPanelDriver::TPanelDriver(TPanel& Panel, int IntervalMs) : FPanel(Panel), FThrottle(IntervalMs)
{
    FThrottle.OnPaint = [this](const QString& Id) { Paint(Id); };
    // Drawn as designed until a source speaks of them.
    for (const TLiveBinding& B : Bindings())
        FQuality.insert(B.Id, TValueQuality::Good);
}

void TPanelDriver::DriveAll()
{
    for (int I = 0; I < FPanel.Count(); ++I)
        if (!FQuality.contains(FPanel.IdAt(I)))
            FQuality.insert(FPanel.IdAt(I), FPanel.QualityAt(I));
}

void TPanelDriver::SetOffline()
{
    QStringList Ids;
    for (auto It = FQuality.begin(); It != FQuality.end(); ++It) {
        It.value() = TValueQuality::Offline;
        Ids.push_back(It.key());
    }
    // At once: a thousand overlapping indicators cost one composition, not a thousand.
    FPanel.SetQualities(Ids, TValueQuality::Offline);
}

std::vector<TLiveBinding> TPanelDriver::Bindings() const
{
    std::vector<TLiveBinding> Result;
    for (const TIndicatorDesign& D : FPanel.Designs())
        if (D.Source)
            Result.push_back({D.Id, D.Source->Topic, D.Source->Field, double(D.Source->StaleAfter)});
    return Result;
}

std::optional<long double> TPanelDriver::Apply(const TLiveEvent& Event)
{
    TCustomScope* Scope = FPanel.Find(Event.Id);
    if (!Scope || !FQuality.contains(Event.Id))
        return std::nullopt;  // not an indicator with a source: nothing live may change it
    if (FRecording)
        FRecording->Add(Event);
    // A value that turns the indicator good takes its own look with its paint, throttled with it:
    // a thousand retained values at start are not a thousand compositions at once.
    const bool WithPaint = Event.Value && Event.Quality == TValueQuality::Good;
    if (Event.QualityChanged) {
        FQuality.insert(Event.Id, Event.Quality);
        if (!WithPaint)
            FPanel.SetQuality(Event.Id, Event.Quality);
    }
    if (!Event.Value)
        return std::nullopt;
    // The indicator's own filter, fed now; only the paint waits.
    const std::optional<long double> Filtered = Scope->FilterValue(*Event.Value);
    if (!Filtered) {
        FPanel.SetQuality(Event.Id, FQuality.value(Event.Id));
        return std::nullopt;
    }
    FWaiting.insert(Event.Id, *Filtered);
    FThrottle.Request(Event.Id);
    return Filtered;
}

void TPanelDriver::Paint(const QString& Id)
{
    const auto It = FWaiting.constFind(Id);
    if (It == FWaiting.constEnd() || PaintAtOnce())
        return;
    const long double X = It.value();
    FWaiting.erase(It);
    FPanel.Show(Id, X, FQuality.value(Id, TValueQuality::Good));
    if (OnShown)
        OnShown(Id);
}

bool TPanelDriver::PaintAtOnce()
{
    // A thousand retained values at start on indicators a hundred deep: one at a time, each repaints
    // the hundred over it.
    constexpr qsizetype Few = 8;
    if (FWaiting.size() <= Few)
        return false;
    const QStringList Ids = FWaiting.keys();
    if (!FPanel.CheaperAtOnce(Ids))
        return false;
    std::vector<TPanel::TShownValue> Values;
    Values.reserve(std::size_t(Ids.size()));
    for (const QString& Id : Ids) {
        FThrottle.Forget(Id);
        Values.push_back({Id, FWaiting.value(Id), FQuality.value(Id, TValueQuality::Good)});
    }
    FWaiting.clear();
    FPanel.ShowMany(Values);
    if (OnShown)
        for (const QString& Id : Ids)
            OnShown(Id);
    return true;
}

void TPanelDriver::PaintPending()
{
    const QList<QString> Ids = FWaiting.keys();
    for (const QString& Id : Ids) {
        FThrottle.Forget(Id);
        Paint(Id);
    }
}

void TPanelDriver::SetQuality(const QString& Id, TValueQuality Quality)
{
    FQuality.insert(Id, Quality);
    FPanel.SetQuality(Id, Quality);
}

std::optional<TValueQuality> TPanelDriver::Quality(const QString& Id) const
{
    const auto It = FQuality.constFind(Id);
    if (It == FQuality.constEnd())
        return std::nullopt;
    return It.value();
}

int TPanelDriver::NotGood() const
{
    int N = 0;
    for (const TValueQuality Q : FQuality)
        N += Q != TValueQuality::Good ? 1 : 0;
    return N;
}
