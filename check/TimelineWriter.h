#pragma once

#include "check/CheckRun.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

class TAtomicFile;
class TEarlyWriteback;

// The timeline file: a header and one row per tick,
//   tick,time_ms,input,shown,zone,warning,alarm
// reals in their shortest exact form with a decimal point. Rows are gathered in a buffer and
// written in large blocks to a file that replaces the timeline whole (AtomicFile.h) only when
// Close succeeds: a run that fails leaves an earlier timeline as it was.
class TTimelineWriter {
public:
    TTimelineWriter();
    ~TTimelineWriter();
    TTimelineWriter(const TTimelineWriter&) = delete;
    TTimelineWriter& operator=(const TTimelineWriter&) = delete;

    // False with a Russian reason naming the file.
    bool Open(const QString& FileName, QString& Error);
    void Add(const TTickRecord& R);
    // Writes what is left and closes; false with the reason when a write failed.
    bool Close(QString& Error);

    static constexpr const char* Header = "tick,time_ms,input,shown,zone,warning,alarm\n";
    static constexpr int TickMs = 200;  // the workbench timer's interval

private:
    bool Flush();
    // A held value repeats row after row: everything after the time is made once.
    struct TRowTail {
        long double Input = 0;
        long double Shown = 0;
        std::optional<TValueZone> Zone;
        int Warnings = 0;
        int Alarms = 0;
        std::string Text;
        bool Valid = false;
    };
    TRowTail FTail;

    std::unique_ptr<TAtomicFile> FFile;
    std::unique_ptr<TEarlyWriteback> FWriteback;
    QString FName;
    std::string FBuffer;
    bool FFailed = false;
};
