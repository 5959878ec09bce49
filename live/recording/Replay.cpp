/*
 * Plays recording rows as live events on a single-shot precise timer. Start either takes rows in
 * memory or opens a TRecordingStream and reads up to PrefaceRows ahead; Begin checks the speed,
 * starts the clock and bumps FRun. Each Play emits the rows due by the scaled elapsed time through
 * Peek, then re-arms the timer for the next row. Finish reports a fault or torn line and then
 * OnFinished. FRun lets Play and Finish notice a Stop or Start made from inside a handler.
 */
#include "live/recording/Replay.h"

#include "live/LiveClock.h"
#include "live/recording/RecordingStream.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

TReplay::TReplay()
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Play(); });
}

TReplay::~TReplay() = default;

bool TReplay::Begin(double Speed, QString& Error)
{
    if (!std::isfinite(Speed) || Speed < 1) {
        Error = QStringLiteral("Скорость воспроизведения %1 не подходит: нужно число не меньше 1.").arg(Speed);
        return false;
    }
    FSpeed = Speed;
    FClock.start();
    FRunning = true;
    // Bumping the run number makes any Play from an earlier run that is still inside a handler
    // return.
    ++FRun;
    // The first Play runs on the next turn of the event loop, not inside Start.
    FTimer.start(0);
    return true;
}

bool TReplay::Start(std::vector<TRecordingRow> Rows, double Speed, QString& Error)
{
    // A bad speed is reported before Stop, so a replay already running is left as it was.
    if (!std::isfinite(Speed) || Speed < 1)
        return Begin(Speed, Error);
    Stop();
    FRows = std::move(Rows);
    return Begin(Speed, Error);
}

bool TReplay::Start(const QString& FileName, double Speed, QString& Error)
{
    if (!std::isfinite(Speed) || Speed < 1)
        return Begin(Speed, Error);
    Stop();
    auto Stream = std::make_unique<TRecordingStream>();
    if (!Stream->Open(FileName, Error))
        return false;
    // The front of the file is checked before anything plays: a file that is not a recording at
    // all is refused at once, as a whole one read into memory would be.
    for (TRecordingRow Row; FRows.size() < PrefaceRows;) {
        const TRecordingStream::TNext Got = Stream->Next(Row, Error);
        if (Got == TRecordingStream::TNext::Fault) {
            // The stream is discarded with Stream, so a refused file leaves the replay stopped and
            // empty.
            FRows.clear();
            return false;
        }
        if (Got == TRecordingStream::TNext::End) {
            // The whole file fitted in the preface, so Peek never reads from the stream again.
            FStreamEnded = true;
            break;
        }
        FRows.push_back(std::move(Row));
    }
    FStream = std::move(Stream);
    return Begin(Speed, Error);
}

void TReplay::Stop()
{
    FTimer.stop();
    FRunning = false;
    ++FRun;
    FRows.clear();
    FNext = 0;
    FStream.reset();
    FStreamEnded = false;
    FPlayed = 0;
    FFault.clear();
    FQuality.clear();
}

// The next row due, read from the file when the rows read ahead are used up; null at the end.
const TRecordingRow* TReplay::Peek()
{
    if (FNext < FRows.size())
        return &FRows[FNext];
    if (!FStream || FStreamEnded)
        return nullptr;
    // Past the preface, rows are held one at a time: FRows is cleared and refilled with the single
    // next row.
    FRows.clear();
    FNext = 0;
    TRecordingRow Row;
    QString Error;
    switch (FStream->Next(Row, Error)) {
    case TRecordingStream::TNext::Row: FRows.push_back(std::move(Row)); return &FRows.front();
    case TRecordingStream::TNext::Fault: FFault = Error; break;
    case TRecordingStream::TNext::End: break;
    }
    FStreamEnded = true;
    return nullptr;
}

void TReplay::Play()
{
    const quint64 Run = FRun;
    // Elapsed is in recording time. For example, at speed 2 after 500 ms of real time, rows up to
    // 1000 ms are due.
    const double Elapsed = double(FClock.nsecsElapsed()) / 1e6 * FSpeed;
    const TRecordingRow* Row = nullptr;
    for (std::size_t Batch = 0; Batch < BatchSize && (Row = Peek()) && double(Row->TimeMs) <= Elapsed; ++Batch) {
        TLiveEvent E;
        E.Id = Row->Id;
        E.Value = Row->Value;
        E.Quality = Row->Quality;
        // An indicator not seen yet counts as Offline, so its first good row is reported as a
        // change of quality.
        const TValueQuality Before = FQuality.value(Row->Id, TValueQuality::Offline);
        E.QualityChanged = Before != Row->Quality;
        E.TimeMs = LiveNowMs();
        E.WallMs = QDateTime::currentMSecsSinceEpoch();
        E.RunMs = Row->TimeMs;
        FQuality.insert(Row->Id, Row->Quality);
        ++FNext;
        ++FPlayed;
        if (OnEvent)
            OnEvent(E);
        // A handler may have stopped or restarted the replay.
        if (Run != FRun)
            return;
        // Cleared so that a batch stopped by BatchSize peeks again below, instead of reusing an
        // already played row.
        Row = nullptr;
    }
    if (!Row && !(Row = Peek())) {
        Finish();
        return;
    }
    // Example: a row at 3000 ms at speed 2, with 1200 ms elapsed, is due in 300 ms. After a full
    // batch, Due is at most 0, so the timer fires on the next loop turn.
    const double Due = double(Row->TimeMs) / FSpeed - double(FClock.nsecsElapsed()) / 1e6;
    FTimer.start(int(std::clamp(std::ceil(Due), 0.0, 2e9)));
}

void TReplay::Finish()
{
    const quint64 Run = FRun;
    FRunning = false;
    // A fault met while streaming takes precedence over a torn last line.
    const QString Notice = !FFault.isEmpty() ? FFault : FStream ? FStream->Torn() : QString();
    if (!Notice.isEmpty() && OnNotice)
        OnNotice(Notice);
    // OnFinished is skipped if OnNotice stopped or restarted the replay.
    if (Run == FRun && OnFinished)
        OnFinished();
}
