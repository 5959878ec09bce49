#include "live/PaintThrottle.h"

#include "live/LiveClock.h"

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
    std::vector<QString> Ready;
    for (auto It = FDue.begin(); It != FDue.end();) {
        if (It.value() <= Now) {
            Ready.push_back(It.key());
            It = FDue.erase(It);
        } else {
            ++It;
        }
    }
    for (const QString& Id : Ready) {
        // Stamped as it is painted: a slow paint of one indicator never shortens the next one's
        // interval.
        FLastPaint.insert(Id, LiveNowMs());
        if (OnPaint)
            OnPaint(Id);
    }
    if (!FDue.isEmpty())
        Arm(*std::min_element(FDue.cbegin(), FDue.cend()), LiveNowMs());
}
