#pragma once

#include "live/LiveEvent.h"
#include "live/recording/RecordingFormat.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <functional>
#include <vector>

// Plays a recording's rows back as live events, in real time or faster: a row recorded at t ms is
// played t / Speed ms after Start. Events carry the time they are played at (TimeMs, WallMs) and
// the row's as their run time (RunMs), and each value row tells whether it turned its indicator
// good, as a live value does.
class TReplay {
public:
    TReplay();

    // Speed 1 is real time; false with a Russian reason when Speed is below 1 or not a number.
    bool Start(std::vector<TRecordingRow> Rows, double Speed, QString& Error);
    void Stop();
    bool Running() const { return FRunning; }
    std::size_t Played() const { return FNext; }

    TLiveEventHandler OnEvent;
    std::function<void()> OnFinished;

    static constexpr std::size_t BatchSize = 1024;  // rows played per turn of the event loop at most

private:
    void Play();

    std::vector<TRecordingRow> FRows;
    std::size_t FNext = 0;
    double FSpeed = 1;
    QElapsedTimer FClock;
    QTimer FTimer;
    QHash<QString, TValueQuality> FQuality;  // each indicator's quality so far
    bool FRunning = false;
    quint64 FRun = 0;  // a Play begun before a Stop or a new Start finds it changed
};
