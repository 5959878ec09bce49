/*
 * Adapts TReplay to the value source interface: it streams the file at the given speed, records
 * each replayed event's quality, reason and last value per indicator for State, and forwards
 * events, notices and the end.
 */
#include "live/recording/ReplaySource.h"

TReplaySource::TReplaySource(const QString& FileName, double Speed) : FFileName(FileName), FSpeed(Speed)
{
    FReplay.OnEvent = [this](const TLiveEvent& E) {
        TSourceState& S = FStates[E.Id];
        S.Quality = E.Quality;
        S.Reason = E.Reason;
        // A row without a value (a change of quality) keeps the previous value.
        if (E.Value)
            S.Last = E.Value;
        if (OnEvent)
            OnEvent(E);
    };
    FReplay.OnFinished = [this] {
        if (OnFinished)
            OnFinished();
    };
    FReplay.OnNotice = [this](const QString& Text) {
        if (OnNotice)
            OnNotice(Text);
    };
}

TReplaySource::~TReplaySource()
{
    // The callbacks are cleared before stopping, so none runs into this object while it is
    // destroyed.
    FReplay.OnEvent = nullptr;
    FReplay.OnFinished = nullptr;
    FReplay.OnNotice = nullptr;
    FReplay.Stop();
}

bool TReplaySource::Start(QString& Error)
{
    if (!FReplay.Start(FFileName, FSpeed, Error))
        return false;
    // States are cleared only once the file is accepted; a failed start leaves the previous ones.
    FStates.clear();
    FReached = true;
    return true;
}

void TReplaySource::Stop()
{
    FReplay.Stop();
}

std::optional<TSourceState> TReplaySource::State(const QString& Id) const
{
    const auto It = FStates.constFind(Id);
    if (It == FStates.constEnd())
        return std::nullopt;
    return *It;
}

bool TReplaySource::Rebind(const std::vector<TIndicatorDesign>& Designs, QString& Error)
{
    (void)Designs;
    Error.clear();
    return true;
}
