#pragma once

// The feed: everything between a panel and where its values come from.
//
// A value runs one way: a source (TValueSource) hands an event to the feed, the feed drives the
// panel (TPanelDriver: the indicator's own filter, the quality look, the paint throttle, the
// recording), then tells each listener (TFeedListener) the raw value, the filtered value and the
// zone its control decides, for every value, painted or not.
//
// The feed makes the design's sources itself, through the source kinds (SourceKinds.h); a program
// only says what the run adds to the design (TFeedOptions). To add a kind of source:
//   1. write it as a TValueSource in a file of its own under live/ (or a subfolder), with a
//      function of TMakeSources's type that makes the sources the designs need (MakeMqttSources
//      in MqttSource.h is the example), adding any option it needs to TFeedOptions;
//   2. add its row to the table in SourceKinds.cpp (and its files to live/CMakeLists.txt).
// No program changes: the workbench, scopebench-panel and scopebench-check all start their
// sources through TFeed::Start.

#include "live/FeedListener.h"
#include "live/FeedOptions.h"
#include "live/PanelDriver.h"
#include "live/recording/RecordingWriter.h"
#include "live/ValueSource.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TPanel;

class TFeed {
public:
    // Drives Panel, which must outlive the feed; paints at most once per IntervalMs per indicator.
    explicit TFeed(TPanel& Panel, int IntervalMs = 16);
    ~TFeed();  // the sources stop first, telling no one
    TFeed(const TFeed&) = delete;
    TFeed& operator=(const TFeed&) = delete;

    // Makes the sources the panel's design needs under Options (the recording Options.Replay
    // names, instead, when set) and starts them in place of any running; the indicators with a
    // source go offline until their source speaks. False with a Russian reason, and whatever ran
    // runs on.
    bool Start(const TFeedOptions& Options, QString& Error);
    // Stops and drops the sources; the last events they tell still reach the panel.
    void Stop();
    // Sources were started and not stopped since (a replay at its end still counts).
    bool Active() const { return !FSources.empty(); }
    const std::vector<std::unique_ptr<TValueSource>>& Sources() const { return FSources; }
    // The last link status a source told (Idle before any), by its Name().
    TLinkStatus Status(const QString& Source) const { return FStatus.value(Source); }
    // At the end of a run: each source's failure (TValueSource::Failure), in the sources' order.
    QStringList Failures() const;

    // The panel's indicators changed: a new driver for the ones with a source now, each drawn in
    // the quality its source keeps (as designed when nothing runs), and the sources follow them.
    void Rebind();
    // The indicator's state as its source keeps it: offline when no source knows it; none when no
    // source runs or the indicator has no source.
    std::optional<TSourceState> State(const QString& Id) const;

    // Rows from now on go to the file, opened by Mode: every event with a row.
    bool StartRecording(const QString& FileName, QString& Error,
                        TRecordingWriter::TMode Mode = TRecordingWriter::TMode::Replace);
    // Writes what is left and closes; false with the reason when a write failed.
    bool StopRecording(QString& Error);
    bool Recording() const { return FRecording.IsOpen(); }

    // Told after the panel, in the order added; a listener must outlive its place here.
    void AddListener(TFeedListener* Listener);
    void RemoveListener(TFeedListener* Listener);

    // An event from the caller, taken as a source's: for a program that plays values itself,
    // tick by tick (the check program).
    void Play(const TLiveEvent& E) { Take(E); }

    // What shows the values: replaced by Rebind.
    TPanelDriver& Driver() const { return *FDriver; }
    // Shows every value still waiting for its paint: before a snapshot or the end.
    void PaintPending() { FDriver->PaintPending(); }

    // Each event, after the panel and the listeners took it.
    TLiveEventHandler OnEvent;
    // A source's link status, by the source's Name(), after the listeners were told.
    std::function<void(const QString& Source, const TLinkStatus&)> OnStatus;
    // Russian, for the status line: a source's notices and the recording's first failed write.
    std::function<void(const QString&)> OnNotice;
    // A replayed recording came to its end.
    std::function<void()> OnFinished;

private:
    void Wire(TValueSource& Source);
    void Take(const TLiveEvent& E);
    void LinkChanged(const QString& Source, const TLinkStatus& S);
    void Notice(const QString& Text);
    void ShowQualities();
    void Restart();

    TPanel& FPanel;
    int FInterval;
    std::unique_ptr<TPanelDriver> FDriver;
    std::vector<std::unique_ptr<TValueSource>> FSources;
    TFeedOptions FOptions;
    QHash<QString, TLinkStatus> FStatus;
    std::vector<TFeedListener*> FListeners;
    TRecordingWriter FRecording;
};
