#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

// SIGINT and SIGTERM turned into a call on the event loop's thread: the handler only writes a
// byte to a pipe, and OnQuit runs when the loop reads it. One at a time in a process.
class TQuitSignals {
public:
    TQuitSignals();
    ~TQuitSignals();  // the signals' default actions again
    TQuitSignals(const TQuitSignals&) = delete;
    TQuitSignals& operator=(const TQuitSignals&) = delete;

    std::function<void()> OnQuit;

private:
    int FPipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> FNotifier;
};
