#pragma once

#include "live/recording/Replay.h"
#include "live/ValueSource.h"

#include <QHash>

// A recording played back as a value source: its run time is the row's time_ms, its wall time the
// clock's when the row is played. Reached once the file could be read. The file is streamed.
class TReplaySource : public TValueSource {
public:
    TReplaySource(const QString& FileName, double Speed);
    ~TReplaySource() override;
    TReplaySource(const TReplaySource&) = delete;
    TReplaySource& operator=(const TReplaySource&) = delete;

    QString Name() const override { return FFileName; }
    // False with a Russian reason naming the file, or the speed.
    bool Start(QString& Error) override;
    void Stop() override;
    bool Running() const override { return FReplay.Running(); }
    bool Reached() const override { return FReached; }
    std::optional<TSourceState> State(const QString& Id) const override;
    // Rows name their indicators: whichever have a source now are driven.
    bool Rebind(const std::vector<TIndicatorDesign>& Designs, QString& Error) override;

    std::size_t Played() const { return FReplay.Played(); }
    // Why the replay ended before the file's end (a bad row further on); empty when it did not.
    const QString& Fault() const { return FReplay.Fault(); }

private:
    QString FFileName;
    double FSpeed;
    TReplay FReplay;
    QHash<QString, TSourceState> FStates;  // each replayed indicator's state so far
    bool FReached = false;
};
