#pragma once

#include "live/LiveEvent.h"

#include <QFile>
#include <QTimer>

#include <functional>
#include <string>

// Writes a recording as events happen: one row per value applied and one per change of quality,
// in their order. Rows are gathered in memory and written at least every second, so a recording
// cut short by a crash keeps all but its last second.
class TRecordingWriter {
public:
    TRecordingWriter();
    ~TRecordingWriter();
    TRecordingWriter(const TRecordingWriter&) = delete;
    TRecordingWriter& operator=(const TRecordingWriter&) = delete;

    // Creates (or replaces) the file and writes the header; time_ms counts from StartMs, a
    // LiveNowMs() time. False with a Russian reason naming the file.
    bool Open(const QString& FileName, QString& Error, qint64 StartMs);
    bool Open(const QString& FileName, QString& Error);
    bool IsOpen() const { return FFile.isOpen(); }

    // Adds the event's row, if it has one (a value, or a change of quality).
    void Add(const TLiveEvent& Event);
    // Writes what is left and closes; false with the reason when a write failed.
    bool Close(QString& Error);

    // The first write that failed, in Russian; later rows are not written.
    std::function<void(const QString&)> OnError;

    static constexpr int FlushIntervalMs = 1000;

private:
    void Flush();

    QFile FFile;
    std::string FBuffer;
    qint64 FStartMs = 0;
    QTimer FTimer;
    QString FError;
};
