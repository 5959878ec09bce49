#pragma once

#include "history/HistoryRows.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Rows the writer hands a store in one transaction.
struct THistoryBatch {
    std::vector<THistoryRow> Rows;
    std::vector<THistoryJournalRow> Journal;
    bool Empty() const { return Rows.empty() && Journal.empty(); }
    std::size_t Size() const { return Rows.size() + Journal.size(); }
};

// Why a store call failed: Fatal when writing must stop for good (the file is damaged, read-only or
// not ours), otherwise the call may succeed later (a full disk, a server away).
struct THistoryFault {
    QString Message;  // Russian, naming the store
    bool Fatal = false;
};

// A history store: one panel's rows written, any panel's rows read. Not thread-safe: one thread
// at a time (the writer's, or a reader's of its own).
class THistoryStore {
public:
    virtual ~THistoryStore() = default;
    // The file or the server, as messages name it.
    virtual QString Name() const = 0;
    virtual QString Panel() const = 0;

    // Writes the batch in one transaction: all of it or nothing. Values of an indicator keep their
    // order: one at the same millisecond as the last kept goes a millisecond later.
    virtual bool Write(const THistoryBatch& Batch, THistoryFault& Fault) = 0;
    // Removes at most MaxRows of the panel's rows older than BeforeMs; Removed says how many went.
    virtual bool Prune(qint64 BeforeMs, int MaxRows, qint64& Removed, THistoryFault& Fault) = 0;

    // The rows in time order, told one at a time until Visit returns false.
    virtual bool ReadRows(const THistoryQuery& Query, const std::function<bool(const THistoryRow&)>& Visit,
                          QString& Error) = 0;
    // At most about Points columns over [FromMs, ToMs) for one indicator of the store's panel.
    virtual bool ReadTrend(const QString& Id, qint64 FromMs, qint64 ToMs, int Points, TTrend& Trend,
                           QString& Error) = 0;
    virtual bool ReadJournal(const THistoryQuery& Query, std::vector<THistoryJournalRow>& Rows, QString& Error) = 0;
    // The names of the panels whose rows the store holds.
    virtual bool Panels(QStringList& Names, QString& Error) = 0;
    // Counts per panel; Problems gets what a full check of the store found (empty: none).
    virtual bool Check(std::vector<THistoryCounts>& Counts, QStringList& Problems, QString& Error) = 0;
};

// What opening a store asks for.
struct THistoryOpen {
    QString Target;     // a file, or a postgresql:// address
    QString Panel;      // the name the rows carry
    bool Read = false;  // only read: nothing is created or written
    // A server is first asked at the store's first use, not while opening: one that is away when
    // the panel starts holds nothing up (a file is opened at once all the same).
    bool Later = false;
};
