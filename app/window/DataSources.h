#pragma once

#include "alarms/AlarmBoard.h"
#include "app/window/LinkStatusText.h"
#include "live/Feed.h"

#include <QHash>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class TPanel;

// What drives the workbench's indicators that have a source: the design's sources on a broker or
// a recording played back, never both, and the recording being written. The feed is the panel
// program's; this holds it for a window whose design keeps changing. Values are no design changes: they reach
// the panel through Show, which tells no edit.
class TDataSources {
public:
    explicit TDataSources(TPanel& Panel);
    ~TDataSources();
    TDataSources(const TDataSources&) = delete;
    TDataSources& operator=(const TDataSources&) = delete;

    // Connects instead of whatever drove the indicators; false with a Russian reason, and nothing
    // changed.
    bool Connect(const TMqttOptions& Options, QString& Error);
    // The same with the design's Modbus devices, at the run's addresses DeviceUrls (by device id;
    // those of devices the design lacks are left out). Without a broker only the devices run, and
    // the design must have no MQTT source and some Modbus one.
    bool Connect(const std::optional<TMqttOptions>& Options, const QHash<QString, QString>& DeviceUrls, QString& Error);
    // Plays the recording at real speed instead; false with a Russian reason naming the file.
    bool Replay(const QString& FileName, QString& Error);
    // The link or the replay stops; the indicators are drawn as designed again.
    void Stop();

    bool StartRecording(const QString& FileName, QString& Error,
                        TRecordingWriter::TMode Mode = TRecordingWriter::TMode::Create);
    bool StopRecording(QString& Error);
    bool Recording() const { return FFeed.Recording(); }

    TDataStatus::TMode Mode() const { return FStatus.Mode; }
    TDataStatus Status() const;
    // The indicator has a source and something drives it: nothing else may set its value.
    bool Follows(const QString& Id) const;

    struct TIndicatorState {
        TValueQuality Quality = TValueQuality::Offline;
        std::optional<double> Last;  // the last good value
        QString Reason;              // why not good, Russian
    };
    // None when nothing drives the indicator.
    std::optional<TIndicatorState> State(const QString& Id) const;

    // The panel's sources may have changed: the link and the looks follow them at the next turn of
    // the event loop (a design is rebuilt one indicator at a time).
    void DesignChanged();
    void Rebind();

    // Connection attempts since Connect, over every source.
    int Attempts() const;
    TFeed& Feed() { return FFeed; }
    // The alarms of the indicators as they were at Connect or Replay, made anew each time; null
    // while nothing drives them.
    TAlarmBoard* Alarms() const { return FAlarms.get(); }

    // Passwords typed this run, by PasswordKey: in memory only, never written anywhere.
    QHash<QString, QString> Passwords;

    std::function<void()> OnChange;               // the status or values changed
    std::function<void(const QString&)> OnError;  // Russian, told once each, outside any handler

    static constexpr int RefreshMs = 250;  // how often the status and the shown values are brought up

private:
    void FollowDevices();
    void LinkStatus(const QString& Source, const TLinkStatus& S);
    bool IsDevice(const QString& Source) const;
    void Tell(const QString& Text);
    void Changed();
    void Reset();
    void NewAlarms(TAlarmTimeBase Base);
    void DropAlarms();

    TPanel& FPanel;
    TFeed FFeed;
    TDataStatus FStatus;
    TFeedOptions FLive;                // the connection asked for, the devices' addresses for every design
    QHash<QString, QString> FStarted;  // the devices' addresses the sources run with
    bool FRefusalTold = false;
    int FRefusedDelayMs = 0;
    QTimer FRebind;
    QTimer FRefresh;
    std::unique_ptr<TAlarmBoard> FAlarms;
    QTimer FAlarmTick;  // live time runs on between values: delays and link alarms fall due
};
