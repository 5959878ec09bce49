#pragma once

// The raw rows of a PostgreSQL history read in time order without a sort on the server: each indicator's
// values and its quality changes are read through their key (indicator, time) by a cursor of their own,
// in binary, and merged here in the order the SQLite store gives (time, values before changes, indicator).
#include "history/HistoryRows.h"

#include <functional>

struct pg_conn;

namespace history_pg {

struct TRowSource {
    qint64 N = 0;  // the indicator's number
    QString Id;
};

// Reads [FromMs, ToMs) of every source inside the caller's transaction; false on a server error.
bool MergeRows(pg_conn* C, const std::vector<TRowSource>& Sources, qint64 FromMs, qint64 ToMs,
               const std::function<bool(const THistoryRow&)>& Visit);

}  // namespace history_pg
