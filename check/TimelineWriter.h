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
// or, for a panel, one row per indicator per tick in painting order,
//   tick,time_ms,indicator,input,shown,zone,warning,alarm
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
    // WithIndicator: the panel's header, rows through AddRow.
    bool Open(const QString& FileName, QString& Error, bool WithIndicator = false);
    void Add(const TTickRecord& R);
    // A panel's row: the indicator's id (never quoted: ids hold no comma) and the row's time.
    void AddRow(const TTickRecord& R, const std::string& Id, std::uint64_t TimeMs);
    // Writes what is left and closes; false with the reason when a write failed.
    bool Close(QString& Error);

    static constexpr const char* Header = "tick,time_ms,input,shown,zone,warning,alarm\n";
    static constexpr const char* PanelHeader = "tick,time_ms,indicator,input,shown,zone,warning,alarm\n";
    static constexpr int TickMs = 200;  // the workbench timer's interval

private:
    bool Flush();
    void AddTail(const TTickRecord& R);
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
