#pragma once

#include "alarms/AlarmRow.h"
#include "history/HistoryStore.h"
#include "live/FeedListener.h"
#include "operator/PanelOptions.h"

#include <QTextStream>

#include <functional>
#include <memory>

class THistoryWriter;

// A run's history: where it is kept, the writer that keeps it, and what the status says of it. A
// store that cannot be used leaves the run without history, never without its values.
class TPanelHistory {
public:
    TPanelHistory();
    ~TPanelHistory();
    TPanelHistory(const TPanelHistory&) = delete;
    TPanelHistory& operator=(const TPanelHistory&) = delete;

    // The store the options name: the design's default file unless --history names one; empty when
    // nothing is kept (--history none, or a replay without --history).
    static QString Target(const TPanelOptions& O);

    // Opens the store (only reads it with --history-mode read) and starts the writer. A store that
    // cannot be used: the reason goes to Err and to Status.
    void Start(const TPanelOptions& O, QTextStream& Err);
    // The writer a feed tells; null when nothing is written.
    TFeedListener* Listener() const;
    // An alarm journal row, kept with the next batch; nothing when nothing is written.
    void AddJournal(const TAlarmRow& Row);
    // Writes what waits and closes the store.
    void Stop();

    // How readers of the same store open it (the routes, the trends); Target empty: no history.
    THistoryOpen Reading() const { return FReading; }
    // Empty while history is kept (or none was asked for); otherwise why it is not, in Russian.
    QString Status() const { return FStatus; }
    // The status changed (on the UI thread).
    std::function<void(const QString&)> OnStatus;

private:
    void SetStatus(const QString& Text);

    THistoryOpen FReading;
    std::unique_ptr<THistoryWriter> FWriter;
    QString FStatus;
    QTextStream* FErr = nullptr;
};
