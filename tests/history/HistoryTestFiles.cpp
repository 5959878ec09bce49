/*
 * Builds rows and queries for the history tests, and reads a file or a store's rows into plain
 * values that EXPECT_EQ can compare.
 */
#include "HistoryTestFiles.h"

#include <QFile>

QByteArray FileBytes(const QString& FileName)
{
    QFile File(FileName);
    // A missing or unreadable file gives an empty array, not an error.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

std::vector<THistoryRow> AllRows(THistoryStore& Store, const THistoryQuery& Query)
{
    std::vector<THistoryRow> Rows;
    QString Error;
    if (!Store.ReadRows(
            Query,
            [&](const THistoryRow& R) {
                Rows.push_back(R);
                return true;
            },
            Error))
        Rows.push_back({-1, Error, std::nullopt, TValueQuality::Bad, Error});
    return Rows;
}

THistoryRow ValueRow(qint64 TimeMs, const QString& Id, double Value)
{
    return {TimeMs, Id, Value, TValueQuality::Good, {}};
}

THistoryRow QualityRow(qint64 TimeMs, const QString& Id, TValueQuality Quality, const QString& Reason)
{
    // A quality row has no value, only the quality and an optional reason.
    return {TimeMs, Id, std::nullopt, Quality, Reason};
}

THistoryQuery Query(const QString& Panel, const QStringList& Ids)
{
    THistoryQuery Q;
    Q.Panel = Panel;
    Q.Ids = Ids;
    return Q;
}
