#pragma once

#include "history/HistoryRows.h"

#include <string>

// The alarm journal's CSV: time_ms,indicator,event,zone,value,user,note. A cell with a comma, a
// quote or a line break is quoted; a user or note cell that begins with =, +, - or @ gets a leading
// ' so that no spreadsheet runs it.
inline constexpr const char* JournalHeader = "time_ms,indicator,event,zone,value,user,note";

void AppendJournalRow(std::string& Out, const THistoryJournalRow& Row);
