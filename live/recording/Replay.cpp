#include "live/recording/Replay.h"

#include "live/LiveClock.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

TReplay::TReplay()
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Play(); });
}

bool TReplay::Start(std::vector<TRecordingRow> Rows, double Speed, QString& Error)
{
    if (!std::isfinite(Speed) || Speed < 1) {
        Error = QStringLiteral("Скорость воспроизведения %1 не подходит: нужно число не меньше 1.").arg(Speed);
        return false;
    }
    Stop();
    FRows = std::move(Rows);
    FSpeed = Speed;
    FClock.start();
    FRunning = true;
    ++FRun;
    FTimer.start(0);
    return true;
}

void TReplay::Stop()
{
    FTimer.stop();
    FRunning = false;
    ++FRun;
    FRows.clear();
    FNext = 0;
    FQuality.clear();
}

void TReplay::Play()
{
    const quint64 Run = FRun;
    const double Elapsed = double(FClock.nsecsElapsed()) / 1e6 * FSpeed;
    for (std::size_t Batch = 0; FNext < FRows.size() && Batch < BatchSize; ++Batch) {
        const TRecordingRow& Row = FRows[FNext];
        if (double(Row.TimeMs) > Elapsed)
            break;
        ++FNext;
        TLiveEvent E;
        E.Id = Row.Id;
        E.Value = Row.Value;
        E.Quality = Row.Quality;
        const TValueQuality Before = FQuality.value(Row.Id, TValueQuality::Offline);
        E.QualityChanged = Before != Row.Quality;
        E.TimeMs = LiveNowMs();
        E.WallMs = QDateTime::currentMSecsSinceEpoch();
        E.RunMs = Row.TimeMs;
        FQuality.insert(Row.Id, Row.Quality);
        if (OnEvent)
            OnEvent(E);
        // A handler may have stopped or restarted the replay.
        if (Run != FRun)
            return;
    }
    if (FNext >= FRows.size()) {
        FRunning = false;
        if (OnFinished)
            OnFinished();
        return;
    }
    const double Due = double(FRows[FNext].TimeMs) / FSpeed - double(FClock.nsecsElapsed()) / 1e6;
    FTimer.start(int(std::clamp(std::ceil(Due), 0.0, 2e9)));
}
