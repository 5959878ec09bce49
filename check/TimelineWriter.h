#pragma once

#include "check/CheckRun.h"

#include <QString>

#include <cstdio>
#include <string>

// The timeline file: a header and one row per tick,
//   tick,time_ms,input,shown,zone,warning,alarm
// reals in their shortest exact form with a decimal point. Rows are gathered in a buffer and
// written in large blocks; the file replaces nothing until Open succeeds.
class TTimelineWriter {
public:
    TTimelineWriter() = default;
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
    // A held value repeats row after row: its text is made once.
    struct TRealText {
        long double Value = 0;
        std::string Text;
        bool Valid = false;
        void Append(std::string& Out, long double V);
    };

    TRealText FInput, FShown;

    std::FILE* FFile = nullptr;
    QString FName;
    std::string FBuffer;
    bool FFailed = false;
};
