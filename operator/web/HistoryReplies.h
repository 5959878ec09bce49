#pragma once

#include "history/HistoryStore.h"
#include "operator/web/HistoryParams.h"
#include "operator/web/HttpReply.h"

// The answers of the history routes, read from a store of their own (opened, read and closed
// here): they run on a worker thread, never on the UI thread.

// /history.csv: the recording format, time_ms counted from from; 413 past MaxHistoryRows rows.
THttpReply HistoryRowsReply(const THistoryOpen& Store, const THistoryParams& P);
// /trend.json: {"id", "from", "to", "step", "columns": [[from, min, max, count]...],
// "gaps": [[from, to, "stale"|"bad"|"offline"]...]}.
THttpReply TrendReply(const THistoryOpen& Store, const THistoryParams& P);
