#pragma once

#include "alarms/Alarm.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAudioSink;
class TToneGenerator;

// What the alarm sound plays: nothing, the slow tone of a low priority alarm or the fast one of a
// high priority alarm.
enum class TAlarmTone { None, Low, High };

// The tone for the alarms that sound now (unacknowledged, not shelved), unless the operator
// silenced them.
TAlarmTone AlarmToneFor(const TAlarmCounts& Counts, bool Muted);

// The repeating tone of the operator's window, made by the program itself and played on the
// default audio output while an alarm sounds. «Без звука» silences it until the next new alarm.
// Where there is no audio output it says so once through OnNotice and stays silent.
class TAlarmSound : public QObject {
    Q_OBJECT
public:
    // Disabled (--no-sound): never plays, never opens a device.
    explicit TAlarmSound(bool Enabled, QObject* Parent = nullptr);
    ~TAlarmSound() override;

    // The alarms' counts after every change of state.
    void Update(const TAlarmCounts& Counts);
    // A new alarm was raised: a silenced sound comes back.
    void NewAlarm();
    void Mute();

    bool Muted() const { return FMuted; }
    // What should sound now.
    TAlarmTone Tone() const { return FEnabled ? AlarmToneFor(FCounts, FMuted) : TAlarmTone::None; }
    // The audio output runs.
    bool Playing() const;
    std::function<void(const QString&)> OnNotice;

private:
    void Apply();
    bool OpenSink();
    void Notice(const QString& Text);

    bool FEnabled;
    bool FMuted = false;
    bool FNoticed = false;
    bool FNoDevice = false;
    TAlarmCounts FCounts;
    std::unique_ptr<TToneGenerator> FTone;
    std::unique_ptr<QAudioSink> FSink;
    TAlarmTone FPlaying = TAlarmTone::None;
};
