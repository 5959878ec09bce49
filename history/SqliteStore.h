#pragma once

#include "history/HistoryStore.h"
#include "history/SqliteStatement.h"

#include <QHash>

#include <sqlite3.h>

#include <map>
#include <memory>

// The file's marks: SQLite's application id says the file is a history store, its user version the
// schema's. A file of a newer schema is refused, never changed.
inline constexpr int HistoryApplicationId = 0x53424853;
inline constexpr int HistorySchemaVersion = 1;
inline constexpr qint64 HistoryMinuteMs = 60000;

// Opens a store file (SQLite, WAL). Writing: created with mode 0600 when it does not exist, its folder
// with 0700. Null with a Russian reason naming the file when it is locked by another program,
// read-only, damaged, not a history store or of a newer schema; the file is then left as it was.
std::unique_ptr<THistoryStore> OpenSqliteStore(const THistoryOpen& Options, QString& Error);

// The store in one SQLite file. Values sit in a table without row ids keyed by (indicator number,
// time), the value a REAL: about 25 bytes a value on disk, the key's index included. Each minute's
// least and greatest value and count are kept beside them, so a long trend reads minutes, not values.
class TSqliteStore : public THistoryStore {
public:
    // WriterLock: the descriptor holding the file's writer lock, closed with the store; -1 for a reader.
    TSqliteStore(sqlite3* Db, QString FileName, QString Panel, int WriterLock = -1);
    ~TSqliteStore() override;

    QString Name() const override { return FFileName; }
    QString Panel() const override { return FPanel; }
    bool Write(const THistoryBatch& Batch, THistoryFault& Fault) override;
    bool Prune(qint64 BeforeMs, int MaxRows, qint64& Removed, THistoryFault& Fault) override;
    bool ReadRows(const THistoryQuery& Query, const std::function<bool(const THistoryRow&)>& Visit,
                  QString& Error) override;
    bool ReadTrend(const QString& Id, qint64 FromMs, qint64 ToMs, int Points, TTrend& Trend, QString& Error) override;
    bool ReadJournal(const THistoryQuery& Query, std::vector<THistoryJournalRow>& Rows, QString& Error) override;
    bool Panels(QStringList& Names, QString& Error) override;
    bool Check(std::vector<THistoryCounts>& Counts, QStringList& Problems, QString& Error) override;

    sqlite3* Db() const { return FDb; }

private:
    struct TIndicator {
        qint64 Number = 0;
        qint64 LastMs = 0;  // the time of its last row kept
    };
    TIndicator* Indicator(const QString& Id, int& Code);
    bool WriteRows(const THistoryBatch& Batch, int& Code);
    bool WriteRow(TIndicator& I, const THistoryRow& Row, int& Code);
    bool WriteMinutes(int& Code);
    bool ReadColumns(qint64 Number, TTrend& Trend, int& Code);
    THistoryFault FaultOf(int Code) const;
    QString ReadError(int Code) const;
    std::vector<std::pair<qint64, QString>> Numbers(const THistoryQuery& Query, int& Code);
    bool ReadGaps(qint64 Number, TTrend& Trend, int& Code);

    sqlite3* FDb = nullptr;
    int FWriterLock = -1;
    QString FFileName;
    QString FPanel;
    QHash<QString, TIndicator> FIndicators;
    TSqliteStatement FInsertValue;
    TSqliteStatement FInsertQuality;
    TSqliteStatement FInsertJournal;
    TSqliteStatement FMergeMinute;
    struct TMinute {
        double Lo = 0;
        double Hi = 0;
        qint64 Count = 0;
    };
    std::map<std::pair<qint64, qint64>, TMinute> FMinutes;  // the batch's, by (indicator, minute)
};

// A SQLite result code in the user's words.
QString SqliteReason(int Code);
