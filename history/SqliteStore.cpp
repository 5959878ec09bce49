/*
 * Writes the store. Each batch of values, quality changes and journal rows goes in one immediate
 * transaction, and each indicator gets its number on first use. Each minute's least and greatest
 * value and count are merged into the minute table beside the values. FIndicators caches numbers
 * and last kept times between batches, and Write snapshots it so that a rolled-back batch leaves
 * it as before. Prune deletes the oldest rows per indicator, then journal rows, within one row
 * budget.
 */
#include "history/SqliteStore.h"

#include <algorithm>

#include <unistd.h>
#include <queue>

namespace {

// A transaction rolled back unless committed.
class TTransaction {
public:
    // BEGIN IMMEDIATE takes the write lock at once, so a busy file fails here rather than partway
    // through the batch. A failed begin leaves FCode set, and the destructor then does nothing.
    explicit TTransaction(sqlite3* Db) : FDb(Db), FCode(sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr))
    {}
    ~TTransaction()
    {
        if (FCode == SQLITE_OK && !FDone)
            sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    int Code() const { return FCode; }
    // Marked done first, so the destructor does not roll back again after a failed commit.
    int Commit()
    {
        FDone = true;
        const int Code = sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
        if (Code != SQLITE_OK)
            sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        return Code;
    }

private:
    sqlite3* FDb;
    int FCode;
    bool FDone = false;
};

// Both a finished step and a plain OK count as success.
bool Finished(int Code)
{
    return Code == SQLITE_DONE || Code == SQLITE_OK;
}

}  // namespace

TSqliteStore::TSqliteStore(sqlite3* Db, QString FileName, QString Panel, int WriterLock)
    : FDb(Db),
      FWriterLock(WriterLock),
      FFileName(std::move(FileName)),
      FPanel(std::move(Panel)),
      FInsertValue(Db, "INSERT INTO sample(n, t, v) VALUES(?1, ?2, ?3)"),
      FInsertQuality(Db, "INSERT INTO quality(n, t, q, reason) VALUES(?1, ?2, ?3, ?4)"),
      FInsertJournal(Db, "INSERT INTO journal(t, panel, indicator, event, zone, value, user, note) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
      FMergeMinute(Db, "INSERT INTO minute(n, m, lo, hi, c) VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(n, m) DO UPDATE "
                       "SET lo = min(lo, excluded.lo), hi = max(hi, excluded.hi), c = c + excluded.c")
{}

TSqliteStore::~TSqliteStore()
{
    // The statements are finalized before the close, so sqlite3_close_v2 closes now instead of
    // waiting on open statements.
    FInsertValue = {};
    FInsertQuality = {};
    FInsertJournal = {};
    FMergeMinute = {};
    sqlite3_close_v2(FDb);
    if (FWriterLock >= 0)
        ::close(FWriterLock);
}

THistoryFault TSqliteStore::FaultOf(int Code) const
{
    THistoryFault F;
    F.Message = QStringLiteral("История «%1» не записывается: %2.").arg(FFileName, SqliteReason(Code));
    // Masks an extended code down to its primary code, so every variant of, for example,
    // SQLITE_CORRUPT is caught.
    const int Primary = Code & 0xff;
    F.Fatal =
        Primary == SQLITE_CORRUPT || Primary == SQLITE_NOTADB || Primary == SQLITE_READONLY || Primary == SQLITE_PERM;
    return F;
}

QString TSqliteStore::ReadError(int Code) const
{
    return QStringLiteral("История «%1» не читается: %2.").arg(FFileName, SqliteReason(Code));
}

// The indicator's number, its row made on first use; its last kept times read once.
TSqliteStore::TIndicator* TSqliteStore::Indicator(const QString& Id, int& Code)
{
    auto Found = FIndicators.find(Id);
    if (Found != FIndicators.end())
        return &*Found;
    // INSERT OR IGNORE followed by SELECT: the row is made if it is missing, and the number is
    // read either way.
    TSqliteStatement Insert(FDb, "INSERT OR IGNORE INTO indicator(panel, id) VALUES(?1, ?2)");
    Insert.Bind(1, FPanel).Bind(2, Id);
    TSqliteStatement Select(FDb, "SELECT n, (SELECT max(t) FROM sample WHERE n = indicator.n), "
                                 "(SELECT max(t) FROM quality WHERE n = indicator.n) "
                                 "FROM indicator WHERE panel = ?1 AND id = ?2");
    Select.Bind(1, FPanel).Bind(2, Id);
    Code = Insert.Step();
    if (!Finished(Code))
        return nullptr;
    Code = Select.Step();
    if (Code != SQLITE_ROW)
        return nullptr;
    TIndicator I;
    I.Number = Select.Int(0);
    // min() marks an indicator with no rows yet; otherwise LastMs is the later of its last value
    // and its last quality change.
    I.LastMs = std::numeric_limits<qint64>::min();
    for (const int Column : {1, 2})
        if (!Select.Null(Column))
            I.LastMs = std::max(I.LastMs, Select.Int(Column));
    Code = SQLITE_OK;
    // The returned pointer points into the QHash and may move on the hash's next insert.
    return &*FIndicators.insert(Id, I);
}

bool TSqliteStore::WriteRow(TIndicator& I, const THistoryRow& Row, int& Code)
{
    // Each row of an indicator a millisecond after the one before at least: its rows keep their order,
    // and a second value in one millisecond is kept, not lost to the key (indicator, millisecond).
    qint64& Last = I.LastMs;
    // Example: with LastMs 1000, rows at 1000, 900 and 1500 are kept at 1001, 1002 and 1500.
    const qint64 Time = std::max(Row.TimeMs, Last == std::numeric_limits<qint64>::min() ? Row.TimeMs : Last + 1);
    TSqliteStatement& S = Row.Value ? FInsertValue : FInsertQuality;
    S.Bind(1, I.Number).Bind(2, Time);
    if (Row.Value)
        S.Bind(3, *Row.Value);
    else
        S.Bind(3, qint64(Row.Quality)).Bind(4, Row.Reason);
    Code = S.Step();
    // Reset after every step, so the shared statement is ready for the next row even after a
    // failure.
    S.Reset();
    if (!Finished(Code))
        return false;
    // Last moves only after the insert has succeeded.
    Last = Time;
    if (Row.Value) {
        // Floors below zero too: -1 ms falls in minute -1.
        const qint64 Minute = Time / HistoryMinuteMs - (Time % HistoryMinuteMs < 0);
        // A new minute starts at the value with count 0, so the lines below treat it like any
        // other.
        auto [It, Made] = FMinutes.try_emplace({I.Number, Minute}, TMinute{*Row.Value, *Row.Value, 0});
        It->second.Lo = std::min(It->second.Lo, *Row.Value);
        It->second.Hi = std::max(It->second.Hi, *Row.Value);
        ++It->second.Count;
    }
    return true;
}

bool TSqliteStore::WriteMinutes(int& Code)
{
    for (const auto& [Key, M] : FMinutes) {
        // The upsert merges this batch's minute into a stored one: the lesser of the lows, the
        // greater of the highs, and the counts added.
        FMergeMinute.Bind(1, Key.first).Bind(2, Key.second).Bind(3, M.Lo).Bind(4, M.Hi).Bind(5, M.Count);
        Code = FMergeMinute.Step();
        FMergeMinute.Reset();
        if (!Finished(Code))
            return false;
    }
    return true;
}

bool TSqliteStore::WriteRows(const THistoryBatch& Batch, int& Code)
{
    // FMinutes holds only this batch's minutes, since merging earlier ones again would add their
    // counts twice.
    FMinutes.clear();
    // Every indicator's row made first: the table does not grow while its entries are held below.
    for (const THistoryRow& Row : Batch.Rows)
        if (!Indicator(Row.Id, Code))
            return false;
    // Written indicator by indicator, each one's rows in their order: consecutive inserts land on the
    // same page of the key, where the batch's order (every indicator in turn) would walk the tree for
    // each row.
    std::vector<std::pair<TIndicator*, const THistoryRow*>> Order;
    Order.reserve(Batch.Rows.size());
    for (const THistoryRow& Row : Batch.Rows)
        Order.emplace_back(&*FIndicators.find(Row.Id), &Row);
    // Stable, so each indicator's rows keep their batch order, which WriteRow's time bumping
    // depends on.
    std::stable_sort(Order.begin(), Order.end(),
                     [](const auto& A, const auto& B) { return A.first->Number < B.first->Number; });
    for (const auto& [I, Row] : Order)
        if (!WriteRow(*I, *Row, Code))
            return false;
    if (!WriteMinutes(Code))
        return false;
    for (const THistoryJournalRow& J : Batch.Journal) {
        // Each journal row is tagged with this store's panel.
        FInsertJournal.Bind(1, J.TimeMs).Bind(2, FPanel).Bind(3, J.Indicator).Bind(4, J.Event).Bind(5, J.Zone);
        FInsertJournal.Bind(6, J.Value).Bind(7, J.User).Bind(8, J.Note);
        Code = FInsertJournal.Step();
        FInsertJournal.Reset();
        if (!Finished(Code))
            return false;
    }
    return true;
}

bool TSqliteStore::Write(const THistoryBatch& Batch, THistoryFault& Fault)
{
    // A statement that failed to prepare is reported as a damaged file, which is fatal.
    if (!FInsertValue.Ok() || !FInsertQuality.Ok() || !FInsertJournal.Ok() || !FMergeMinute.Ok()) {
        Fault = FaultOf(SQLITE_CORRUPT);
        return false;
    }
    // The last kept times move only when the batch is committed.
    const QHash<QString, TIndicator> Before = FIndicators;
    TTransaction T(FDb);
    int Code = T.Code();
    if (Code == SQLITE_OK && WriteRows(Batch, Code))
        Code = T.Commit();
    if (Code == SQLITE_OK)
        return true;
    // Restored because the rolled-back rows had moved LastMs, and indicators made inside the
    // transaction no longer exist.
    FIndicators = Before;
    Fault = FaultOf(Code);
    return false;
}

bool TSqliteStore::Prune(qint64 BeforeMs, int MaxRows, qint64& Removed, THistoryFault& Fault)
{
    Removed = 0;
    // Each delete takes one indicator's oldest rows before BeforeMs, up to the number of rows
    // still allowed.
    TSqliteStatement Values(FDb, "DELETE FROM sample WHERE n = ?1 AND t IN "
                                 "(SELECT t FROM sample WHERE n = ?1 AND t < ?2 ORDER BY t LIMIT ?3)");
    TSqliteStatement Qualities(FDb, "DELETE FROM quality WHERE n = ?1 AND t IN "
                                    "(SELECT t FROM quality WHERE n = ?1 AND t < ?2 ORDER BY t LIMIT ?3)");
    TSqliteStatement Minutes(FDb, "DELETE FROM minute WHERE n = ?1 AND m IN "
                                  "(SELECT m FROM minute WHERE n = ?1 AND m < ?2 / 60000 ORDER BY m LIMIT ?3)");
    TSqliteStatement Journal(FDb, "DELETE FROM journal WHERE rowid IN "
                                  "(SELECT rowid FROM journal WHERE panel = ?1 AND t < ?2 LIMIT ?3)");
    int Code = SQLITE_OK;
    // All indicators of this panel. A failed listing leaves Code set, which skips the deletes, and
    // the transaction rolls back.
    const std::vector<std::pair<qint64, QString>> Numbers = this->Numbers({FPanel, {}, 0, 0}, Code);
    TTransaction T(FDb);
    Code = Code == SQLITE_OK ? T.Code() : Code;
    for (const auto& [Number, Id] : Numbers) {
        for (TSqliteStatement* S : {&Values, &Qualities, &Minutes}) {
            if (Code != SQLITE_OK || Removed >= MaxRows)
                break;
            S->Bind(1, Number).Bind(2, BeforeMs).Bind(3, qint64(MaxRows - Removed));
            // A failed step is reported with the connection's last error code.
            Code = Finished(S->Step()) ? SQLITE_OK : sqlite3_errcode(FDb);
            // Removed counts rows from every table, minute rows included. Example: with MaxRows
            // 1000, 700 values and 200 quality changes of the first indicator leave 100 rows for
            // its minutes and none for the rest.
            Removed += sqlite3_changes(FDb);
            S->Reset();
        }
    }
    // Journal rows are deleted only when the indicators left some budget.
    if (Code == SQLITE_OK && Removed < MaxRows) {
        Journal.Bind(1, FPanel).Bind(2, BeforeMs).Bind(3, qint64(MaxRows - Removed));
        Code = Finished(Journal.Step()) ? SQLITE_OK : sqlite3_errcode(FDb);
        Removed += sqlite3_changes(FDb);
    }
    if (Code == SQLITE_OK)
        Code = T.Commit();
    if (Code != SQLITE_OK) {
        // A failed delete or commit rolls everything back, so nothing counts as removed.
        Removed = 0;
        Fault = FaultOf(Code);
    }
    return Code == SQLITE_OK;
}

// The numbers of the query's indicators, with their ids.
std::vector<std::pair<qint64, QString>> TSqliteStore::Numbers(const THistoryQuery& Query, int& Code)
{
    // An empty panel lists every panel's indicators, and the ids filter is applied here. Results
    // are ordered by number, which ReadRows uses to break ties.
    TSqliteStatement S(FDb, "SELECT n, id FROM indicator WHERE (?1 = '' OR panel = ?1) ORDER BY n");
    S.Bind(1, Query.Panel);
    std::vector<std::pair<qint64, QString>> Numbers;
    while ((Code = S.Step()) == SQLITE_ROW) {
        const QString Id = S.Text(1);
        if (Query.Ids.isEmpty() || Query.Ids.contains(Id))
            Numbers.emplace_back(S.Int(0), Id);
    }
    Code = Finished(Code) ? SQLITE_OK : Code;
    return Numbers;
}
