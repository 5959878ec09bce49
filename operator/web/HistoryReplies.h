#pragma once

#include "history/HistoryReaders.h"
#include "operator/web/HistoryParams.h"
#include "operator/web/HttpReply.h"

// The answers of the history routes, read from a store the readers keep open between requests: they run
// on a worker thread, never on the UI thread.

// /history.csv: the recording format, time_ms counted from from; 413 past MaxHistoryRows rows.
THttpReply HistoryRowsReply(THistoryReaders& Readers, const THistoryParams& P);
// /trend.json: {"id", "from", "to", "step", "columns": [[from, min, max, count]...],
// "gaps": [[from, to, "stale"|"bad"|"offline"]...]}.
THttpReply TrendReply(THistoryReaders& Readers, const THistoryParams& P);
