#pragma once

// The raw rows of a PostgreSQL history read in time order without a sort on the server: each indicator's
// values and its quality changes are read through their key (indicator, time) in chunks of their own (each
// chunk starting past the last one's time), by prepared statements in binary, and merged here in the order
// the SQLite store gives (time, values before changes, indicator).
#include "history/HistoryRows.h"
#include "history/PostgresResult.h"

#include <functional>

struct pg_conn;

namespace history_pg {

struct TRowSource {
    qint64 N = 0;  // the indicator's number
    QString Id;
};

// The statements MergeRows runs, for preparing them with others in one round trip.
extern const TStatement ValuesStatement;
extern const TStatement ChangesStatement;

// Reads [FromMs, ToMs) of every source; false on a server error. Told is set once Visit has been called.
bool MergeRows(pg_conn* C, TPrepared& Prepared, const std::vector<TRowSource>& Sources, qint64 FromMs, qint64 ToMs,
               const std::function<bool(const THistoryRow&)>& Visit, bool& Told);

}  // namespace history_pg
