#pragma once

#include <QByteArrayView>
#include <QString>

// The parameters of the history routes, read from a query string: id, from and to (epoch
// milliseconds, from before to) and, for a trend, points. Pure, so that it can be fuzzed.

inline constexpr qint64 MaxHistoryRows = 1000000;  // rows /history.csv answers at most
inline constexpr int MaxTrendPoints = 10000;
inline constexpr int DefaultTrendPoints = 1000;
inline constexpr qint64 MaxHistoryTimeMs = 253402300799999;  // 9999-12-31T23:59:59.999Z
inline constexpr qsizetype MaxHistoryIdBytes = 200;

struct THistoryParams {
    QString Id;
    qint64 FromMs = 0;
    qint64 ToMs = 0;
    int Points = 0;  // a trend's; 0 for rows
};

// False with a Russian reason (for a 400) naming the parameter.
bool ParseHistoryParams(QByteArrayView Query, bool Trend, THistoryParams& Params, QString& Reason);
