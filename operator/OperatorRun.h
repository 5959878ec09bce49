#pragma once

#include "alarms/AlarmBoard.h"
#include "alarms/AlarmJournal.h"
#include "graphics/TImage.h"
#include "live/Feed.h"
#include "operator/PanelHistory.h"
#include "operator/PanelOptions.h"

#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>

class TValuePublisher;

class TPanel;
class TPanelFrameSource;
class TWebViewServer;

// How long one slice of a long composition paints before the event loop turns again: short
// against the 100 ms a page may wait, long enough that the slices cost little.
inline constexpr int OperatorSliceMs = 8;

// One run of scopebench-panel: the design's panel, the values that drive it (a broker or a
// recording), the recording being written and the browser view.
class TPanelRun {
public:
    TPanelRun(const TPanelOptions& Options, QTextStream& Out, QTextStream& Err);
    ~TPanelRun();
    TPanelRun(const TPanelRun&) = delete;
    TPanelRun& operator=(const TPanelRun&) = delete;

    // Reads the design and its picture onto a panel of the run's own. False with a Russian reason,
    // nothing else started: a window keeps the panel it shows.
    bool Open(QString& Error);
    // Opens the panel unless it is open, then the recording and the browser view, and starts the
    // feed: the broker, the recording played. False with a Russian reason: the program exits 2.
    bool Start(QString& Error);
    // Shows what waits, writes the snapshot and closes the recording, then stops the sources
    // (which the recording no longer sees). The program's exit status: 3 when a source failed.
    int Finish();

    // The browser view, when --http asked for one.
    TWebViewServer* WebView() const { return FServer.get(); }

    // A replay came to its end.
    std::function<void()> OnFinished;
    // Each rectangle of the composed picture that changed, after the browser view was told.
    std::function<void(const TRect&)> OnPictureChange;
    // The link's state, after the run took note of it.
    std::function<void(const TLinkStatus&)> OnLink;
    // A source's notice (Russian: a refused subscription, a flood, a torn recording), after it went
    // to the error stream.
    std::function<void(const QString&)> OnNotice;
    // A live or replayed event, after the panel was driven by it.
    TLiveEventHandler OnEvent;
    // The password for a broker address with a user; the environment's when unset.
    std::function<QString(const TMqttEndpoint&)> Password;

    // The composed picture and what drives it; null before Open.
    TImage& Image() { return FImage; }
    const TPanel* Panel() const { return FPanel.get(); }
    const TPanelDriver* Driver() const { return FFeed ? &FFeed->Driver() : nullptr; }
    TFeed* Feed() const { return FFeed.get(); }
    // The design's alarms, fed by the feed; null before Open.
    TAlarmBoard* Alarms() const { return FAlarms.get(); }
    // Where the values are kept, and whether they are.
    TPanelHistory& History() { return FHistory; }

private:
    void PictureChanged(const TRect& R);
    bool StartHttp(QString& Error);
    bool FeedOptions(TFeedOptions& Feed, QString& Error);
    bool StartPublishing(QString& Error);
    void Status(const TLinkStatus& S);
    bool StartAlarms(QString& Error);

    TPanelOptions FOptions;
    QTextStream& FOut;
    QTextStream& FErr;
    TImage FImage;
    std::unique_ptr<TPanel> FPanel;
    std::unique_ptr<TAlarmBoard> FAlarms;
    TAlarmJournal FJournal;
    QTimer FAlarmTick;
    // Before the feed, so that the feed, which tells the history's writer, goes first.
    TPanelHistory FHistory;
    std::unique_ptr<TFeed> FFeed;
    std::unique_ptr<TValuePublisher> FPublisher;
    std::unique_ptr<TPanelFrameSource> FSource;
    std::unique_ptr<TWebViewServer> FServer;
};
