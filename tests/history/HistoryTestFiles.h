#pragma once

#include "history/HistoryRows.h"
#include "history/HistoryStore.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Small helpers the history tests share.
QByteArray FileBytes(const QString& FileName);
// The store's rows of a query, in their order.
std::vector<THistoryRow> AllRows(THistoryStore& Store, const THistoryQuery& Query = {});
THistoryQuery Query(const QString& Panel, const QStringList& Ids = {});
THistoryRow ValueRow(qint64 TimeMs, const QString& Id, double Value);
THistoryRow QualityRow(qint64 TimeMs, const QString& Id, TValueQuality Quality, const QString& Reason = {});
