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

    // The row of a tick, its line end included, appended to Out.
    static void AppendRow(std::string& Out, const TTickRecord& R);
    static constexpr const char* Header = "tick,time_ms,input,shown,zone,warning,alarm\n";
    static constexpr int TickMs = 200;   // the workbench timer's interval

private:
    bool Flush();

    std::FILE* FFile = nullptr;
    QString FName;
    std::string FBuffer;
    bool FFailed = false;
};
