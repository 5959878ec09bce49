#pragma once

#include "live/LiveEvent.h"
#include "live/recording/RecordingFormat.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TRecordingStream;

// Plays a recording's rows back as live events, in real time or faster: a row recorded at t ms is
// played t / Speed ms after Start. Events carry the time they are played at, and each value row
// tells whether it turned its indicator good, as a live value does. A file is streamed: it is read
// as its rows fall due, a batch per turn of the event loop, so its size costs no memory and the
// loop stays free for a stop or a signal.
class TReplay {
public:
    TReplay();
    ~TReplay();

    // Speed 1 is real time; false with a Russian reason when Speed is below 1 or not a number.
    bool Start(std::vector<TRecordingRow> Rows, double Speed, QString& Error);
    // Streams the file. Its header and first rows (PrefaceRows of them) are checked here: false
    // with the reason, and nothing played. A bad row further on ends the replay there: Fault()
    // tells why, the notice says it, and OnFinished is called.
    bool Start(const QString& FileName, double Speed, QString& Error);
    void Stop();
    bool Running() const { return FRunning; }
    std::size_t Played() const { return FPlayed; }
    // Why a streamed replay ended before the end of its file; empty when it did not.
    const QString& Fault() const { return FFault; }

    TLiveEventHandler OnEvent;
    std::function<void()> OnFinished;
    // A last line cut short, or a bad row met while playing (Russian, naming the file).
    std::function<void(const QString&)> OnNotice;

    static constexpr std::size_t BatchSize = 1024;    // rows played per turn of the event loop at most
    static constexpr std::size_t PrefaceRows = 4096;  // a file's rows checked before it starts

private:
    bool Begin(double Speed, QString& Error);
    const TRecordingRow* Peek();
    void Play();
    void Finish();

    std::vector<TRecordingRow> FRows;  // the rows given, or the file's rows read ahead
    std::size_t FNext = 0;             // the next of FRows to play
    std::unique_ptr<TRecordingStream> FStream;
    bool FStreamEnded = false;
    std::size_t FPlayed = 0;
    QString FFault;
    double FSpeed = 1;
    QElapsedTimer FClock;
    QTimer FTimer;
    QHash<QString, TValueQuality> FQuality;  // each indicator's quality so far
    bool FRunning = false;
    quint64 FRun = 0;  // a Play begun before a Stop or a new Start finds it changed
};
