#pragma once

#include "alarms/AlarmRow.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The journal file: CSV, UTF-8, a header and one row a line.
inline constexpr char AlarmJournalHeader[] = "time_ms,indicator,event,zone,value,user,note";

// A row as its line, ending in '\n'. A text cell that begins with =, +, - or @ gets a leading ' so
// that no spreadsheet runs it (and one that begins with ' gets another, so the reader can tell);
// control characters become spaces, so a row is always one line.
QByteArray AlarmRowLine(const TAlarmRow& Row);

// Appends rows to a journal, each written whole with one call as it comes: a killed program loses
// nothing it was told, and leaves no half row behind. A new file is created with mode 0600 and
// gets the header; a torn last row an earlier run left is cut off first.
class TAlarmJournal {
public:
    TAlarmJournal() = default;
    ~TAlarmJournal();
    TAlarmJournal(const TAlarmJournal&) = delete;
    TAlarmJournal& operator=(const TAlarmJournal&) = delete;

    // False with a Russian reason naming the file. Fresh: the file is emptied first (a check run's
    // own output), else rows are appended to what it holds.
    bool Open(const QString& FileName, QString& Error, bool Fresh = false);
    bool IsOpen() const { return FFd >= 0; }
    // False once writing failed; Error() then says why (told once).
    bool Write(const TAlarmRow& Row);
    QString Error() const { return FError; }
    void Close();

private:
    bool WriteAll(const QByteArray& Bytes);

    int FFd = -1;
    QString FFileName;
    QString FError;
};

// A journal as read back.
struct TAlarmJournalRead {
    std::vector<TAlarmRow> Rows;
    QString Note;  // Russian: a torn last line was skipped; empty when none was
};

// Reads a journal. A last line with no end (a program killed while writing it) is skipped with a
// note; any other bad line, a wrong header or a file that cannot be read is refused with a Russian
// reason naming the file and the line.
std::optional<TAlarmJournalRead> ReadAlarmJournal(const QString& FileName, QString& Error);
// The same from bytes; FileName is for the messages.
std::optional<TAlarmJournalRead> AlarmJournalFromBytes(const QByteArray& Bytes, const QString& FileName,
                                                       QString& Error);
