#include "live/PaintThrottle.h"

#include "live/LiveClock.h"

#include <QMetaObject>

#include <algorithm>
#include <vector>

TPaintThrottle::TPaintThrottle(int IntervalMs) : FInterval(IntervalMs)
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Fire(); });
}

void TPaintThrottle::Request(const QString& Id)
{
    if (FDue.contains(Id))
        return;
    const qint64 Now = LiveNowMs();
    const auto Last = FLastPaint.constFind(Id);
    const qint64 Due = Last == FLastPaint.cend() ? Now : std::max(Now, *Last + FInterval);
    FDue.insert(Id, Due);
    Arm(Due, Now);
}

void TPaintThrottle::Forget(const QString& Id)
{
    FDue.remove(Id);
    FLastPaint.remove(Id);
    // A timer armed for it alone fires to no effect.
}

void TPaintThrottle::Arm(qint64 DueMs, qint64 NowMs)
{
    if (FArmedAt >= 0 && FArmedAt <= DueMs)
        return;
    FArmedAt = DueMs;
    FTimer.start(int(std::max<qint64>(0, DueMs - NowMs)));
}

void TPaintThrottle::Fire()
{
    FArmedAt = -1;
    const qint64 Now = LiveNowMs();
    std::vector<std::pair<qint64, QString>> Ready;
    for (auto It = FDue.cbegin(); It != FDue.cend(); ++It)
        if (It.value() <= Now)
            Ready.emplace_back(It.value(), It.key());
    // The longest waiting first; a round ends after an interval's worth of painting, and what is
    // left waits for the next round, so the rest between rounds stays short too.
    std::sort(Ready.begin(), Ready.end());
    qint64 End = Now;
    bool Cut = false;
    for (const auto& [Due, Id] : Ready) {
        Cut = End - Now >= FInterval;
        if (Cut)
            break;
        FDue.remove(Id);
        // Stamped as it is painted: a slow paint of one indicator never shortens the next one's
        // interval.
        FLastPaint.insert(Id, End);
        if (OnPaint)
            OnPaint(Id);
        End = LiveNowMs();
    }
    if (Cut) {
        // More is waiting than one round paints: the next round goes behind what was posted
        // meanwhile (the values that came in), not behind an idle rest, which would cap painting
        // at a share of the thread however little the values need.
        FArmedAt = End;
        FTimer.stop();
        QMetaObject::invokeMethod(
            &FTimer, [this] { Fire(); }, Qt::QueuedConnection);
        return;
    }
    if (!FDue.isEmpty())
        Arm(*std::min_element(FDue.cbegin(), FDue.cend()), LiveNowMs());
}
