/*
 * Turns alarm counts into a repeating tone that the program synthesizes and plays on the default
 * audio output. TAlarmSound keeps the latest counts and the mute flag. Update, NewAlarm and Mute
 * each store their input and then call Apply, which restarts the sink only when the wanted tone
 * differs from the one playing. OpenSink creates the sink and the tone generator on the first tone
 * that needs them. After that, TToneGenerator makes samples on demand as the sink pulls them. A
 * device problem is reported through Notice, which passes on only its first message.
 */
#include "operator/window/AlarmSound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <cmath>
#include <numbers>

namespace {

// Sample rate in hertz. The sink's format and the generator's period arithmetic both use it, so
// the pattern's timing matches the playback.
constexpr int Rate = 22050;

// One period of a tone: a beep of Pitch hertz for OnMs, then silence to PeriodMs.
struct TPattern {
    double Pitch;
    int OnMs;
    int PeriodMs;
};

// High priority beeps twice a second, higher; low once in two seconds.
constexpr TPattern HighPattern{880, 200, 500};
constexpr TPattern LowPattern{660, 300, 2000};

}  // namespace

// An endless 16-bit mono stream of the pattern, made as the output reads it.
class TToneGenerator : public QIODevice {
public:
    void SetPattern(const TPattern& Pattern)
    {
        FPattern = Pattern;
        FSample = 0;
    }
    bool isSequential() const override { return true; }
    // A constant large count tells the sink that data is always ready, which fits a stream that
    // never ends.
    qint64 bytesAvailable() const override { return 1 << 16; }

protected:
    qint64 readData(char* Data, qint64 Size) override
    {
        const qint64 Count = Size / 2;
        // At 22050 Hz the high pattern gives Period 11025 samples and On 4410; the low pattern
        // gives Period 44100 and On 6615.
        const qint64 Period = qint64(Rate) * FPattern.PeriodMs / 1000;
        const qint64 On = qint64(Rate) * FPattern.OnMs / 1000;
        auto* Out = reinterpret_cast<qint16*>(Data);
        // FSample wraps at Period and is kept between reads, so the pattern runs on without a
        // break across buffer boundaries.
        for (qint64 K = 0; K < Count; ++K, FSample = (FSample + 1) % Period) {
            if (FSample >= On) {
                Out[K] = 0;
                continue;
            }
            // The phase comes from the position within the period, so every beep starts at phase
            // zero.
            const double Phase = 2 * std::numbers::pi * FPattern.Pitch * double(FSample) / Rate;
            Out[K] = qint16(std::lround(9000 * std::sin(Phase)));
        }
        // Size is cut to whole 16-bit samples; an odd trailing byte is neither written nor
        // counted.
        return Count * 2;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    TPattern FPattern = HighPattern;
    qint64 FSample = 0;
};

TAlarmTone AlarmToneFor(const TAlarmCounts& Counts, bool Muted)
{
    if (Muted || !Counts.Sounding)
        return TAlarmTone::None;
    return *Counts.Sounding == TAlarmPriority::High ? TAlarmTone::High : TAlarmTone::Low;
}

TAlarmSound::TAlarmSound(bool Enabled, QObject* Parent) : QObject(Parent), FEnabled(Enabled) {}

TAlarmSound::~TAlarmSound()
{
    if (FSink)
        FSink->stop();
}

void TAlarmSound::Update(const TAlarmCounts& Counts)
{
    FCounts = Counts;
    Apply();
}

void TAlarmSound::NewAlarm()
{
    FMuted = false;
    Apply();
}

void TAlarmSound::Mute()
{
    FMuted = true;
    Apply();
}

bool TAlarmSound::Playing() const
{
    return FSink && FSink->state() != QAudio::StoppedState;
}

void TAlarmSound::Apply()
{
    const TAlarmTone Wanted = Tone();
    // With the same tone wanted, nothing restarts, so repeated Update calls keep the beep's rhythm
    // intact.
    if (Wanted == FPlaying)
        return;
    // This is recorded before OpenSink: when the device is missing, later calls wanting the same
    // tone return above and do not try again.
    FPlaying = Wanted;
    if (FSink)
        FSink->stop();
    if (Wanted == TAlarmTone::None || !OpenSink())
        return;
    // SetPattern resets the sample counter, so a changed tone starts at the beginning of its
    // period.
    FTone->SetPattern(Wanted == TAlarmTone::High ? HighPattern : LowPattern);
    if (!FTone->isOpen())
        FTone->open(QIODevice::ReadOnly);
    FSink->start(FTone.get());
    if (FSink->error() != QAudio::NoError)
        Notice(QStringLiteral("Звук аварий не воспроизводится: устройство вывода звука не открылось."));
}

bool TAlarmSound::OpenSink()
{
    if (FSink)
        return true;
    // A failed device check is remembered, so the default output is not queried again on each
    // change.
    if (FNoDevice)
        return false;
    const QAudioDevice Device = QMediaDevices::defaultAudioOutput();
    QAudioFormat Format;
    Format.setSampleRate(Rate);
    Format.setChannelCount(1);
    Format.setSampleFormat(QAudioFormat::Int16);
    if (Device.isNull() || !Device.isFormatSupported(Format)) {
        FNoDevice = true;
        Notice(QStringLiteral("Нет устройства вывода звука: звук аварий не слышен."));
        return false;
    }
    FTone = std::make_unique<TToneGenerator>();
    FSink = std::make_unique<QAudioSink>(Device, Format);
    return true;
}

void TAlarmSound::Notice(const QString& Text)
{
    // Both messages share this flag, so the user sees at most one sound notice per TAlarmSound.
    if (FNoticed)
        return;
    FNoticed = true;
    if (OnNotice)
        OnNotice(Text);
}
