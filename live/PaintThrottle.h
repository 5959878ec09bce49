#pragma once

#include <QHash>
#include <QString>
#include <QTimer>

#include <functional>

// At most one paint per indicator per interval, with or without a screen: a request while the
// indicator was painted less than an interval ago waits for the interval's end, and any number of
// requests by then make one paint, of the indicator as it is at that moment (the latest value
// wins). Paints run from the event loop, never inside Request. A round of paints ends after an
// interval's worth of painting; when it ends with paints still due, the next round is queued
// behind what came in meanwhile, so that the values still come in (and through their filters)
// between the rounds, and painting takes whatever time they leave.
class TPaintThrottle {
public:
    explicit TPaintThrottle(int IntervalMs = 16);

    void Request(const QString& Id);
    // Forgets an indicator that is gone; its pending paint is dropped.
    void Forget(const QString& Id);
    int Pending() const { return int(FDue.size()); }

    std::function<void(const QString& Id)> OnPaint;

private:
    void Fire();
    void Arm(qint64 DueMs, qint64 NowMs);

    int FInterval;
    QHash<QString, qint64> FLastPaint;  // when each indicator was last painted
    QHash<QString, qint64> FDue;        // the indicators waiting, and when each may be painted
    QTimer FTimer;
    qint64 FArmedAt = -1;  // when the next round is due; -1: none armed
};
