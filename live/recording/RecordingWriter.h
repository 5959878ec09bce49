#pragma once

#include "live/LiveEvent.h"

#include <QFile>
#include <QTimer>

#include <functional>
#include <string>

// Writes a recording as events happen: one row per value applied and one per change of quality,
// in their order. Rows are gathered in memory and written at least every second, so a recording
// cut short by a crash keeps all but its last second. A write that fails (a full disk) stops the
// recording at its last whole row: the file stays readable to its end.
class TRecordingWriter {
public:
    enum class TMode {
        Create,  // a new file; an existing one is refused and left as it was
        Append,  // rows after an existing recording's (whose header is checked); a new one if none
        Replace  // a new file in place of any existing one (the user agreed to it)
    };

    TRecordingWriter();
    ~TRecordingWriter();
    TRecordingWriter(const TRecordingWriter&) = delete;
    TRecordingWriter& operator=(const TRecordingWriter&) = delete;

    // Opens the file by the mode (a new one starts with the header); time_ms counts from StartMs,
    // a LiveNowMs() time, and in an appended recording goes on from its last row's. False with a
    // Russian reason naming the file.
    bool Open(const QString& FileName, QString& Error, qint64 StartMs, TMode Mode = TMode::Replace);
    bool Open(const QString& FileName, QString& Error, TMode Mode = TMode::Replace);
    bool IsOpen() const { return FFile.isOpen(); }

    // Whether FileName could be opened so, without touching it: false with the reason (an
    // existing file in Create mode, a file to append to that is no recording).
    static bool Check(const QString& FileName, TMode Mode, QString& Error);

    // Adds the event's row, if it has one (a value, or a change of quality).
    void Add(const TLiveEvent& Event);
    // Writes what is left and closes; false with the reason when a write failed.
    bool Close(QString& Error);

    // The first write that failed, in Russian; later rows are not written.
    std::function<void(const QString&)> OnError;

    static constexpr int FlushIntervalMs = 1000;

private:
    void Flush();
    bool WriteWhole(QString& Reason);

    QFile FFile;
    std::string FBuffer;
    qint64 FSize = 0;  // the file's length, which always ends at a whole row
    qint64 FStartMs = 0;
    qint64 FFloorMs = 0;  // the last row's time in an appended recording: no row goes before it
    QTimer FTimer;
    QString FError;
    QString FReason;  // the fault behind FError
};
