#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Runs the event loop until Done holds or TimeoutMs pass; false on the timeout. Every wait for
// a state in the live tests goes through here with a generous bound.
template <class TDone> bool WaitFor(TDone Done, int TimeoutMs = 10000)
{
    const QDeadlineTimer Deadline(TimeoutMs);
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for a while, for checks that something does not happen.
inline void RunEvents(int Ms)
{
    WaitFor([] { return false; }, Ms);
}
