#pragma once

#include "history/HistoryStore.h"
#include "history/PostgresResult.h"

#include <QHash>

#include <map>
#include <memory>
#include <tuple>

struct pg_conn;

// Opens a store on a PostgreSQL server: postgresql://user@host[:port]/db[?sslmode=…&sslrootcert=…]
// (the password as libpq takes it: PGPASSWORD or ~/.pgpass). An address that holds a password is
// refused. Writing: the tables are made on first use under an advisory lock, so that panels starting
// together do not collide. Null with a Russian reason naming the server. With Later nothing is asked
// of the server until the store's first use: a server that is away is then a fault of that use.
std::unique_ptr<THistoryStore> OpenPostgresStore(const THistoryOpen& Options, QString& Error);

// The address with any password left out, for messages.
QString PostgresDisplayName(const QString& Url);

// Why an address is refused before any connection (empty: none).
QString PostgresUrlProblem(const QString& Url);

// The store on a PostgreSQL server: the same rows as the SQLite store, each panel's indicators under
// its name. The connection is kept: a lost one is made again at the next call, and a read that found it
// lost (a server restarted) is tried once more on a new one. Reads run prepared statements with binary results.
class TPostgresStore : public THistoryStore {
public:
    explicit TPostgresStore(const THistoryOpen& Options);
    ~TPostgresStore() override;

    QString Name() const override { return FName; }
    QString Panel() const override { return FPanel; }
    bool Write(const THistoryBatch& Batch, THistoryFault& Fault) override;
    bool Prune(qint64 BeforeMs, int MaxRows, qint64& Removed, THistoryFault& Fault) override;
    bool ReadRows(const THistoryQuery& Query, const std::function<bool(const THistoryRow&)>& Visit,
                  QString& Error) override;
    bool ReadTrend(const QString& Id, qint64 FromMs, qint64 ToMs, int Points, TTrend& Trend, QString& Error) override;
    bool ReadJournal(const THistoryQuery& Query, std::vector<THistoryJournalRow>& Rows, QString& Error) override;
    bool Panels(QStringList& Names, QString& Error) override;
    bool Check(std::vector<THistoryCounts>& Counts, QStringList& Problems, QString& Error) override;

    // Connects, makes the tables unless only reading, and checks their version. Refused: a newer
    // schema, which no later try changes.
    bool Open(QString& Why, bool& Refused);

private:
    bool Connected(QString& Error, const QString& What);
    // Runs Body, and once more on a new connection when the first try found the connection lost before
    // Body told its caller anything (Told still false).
    bool Reading(const std::function<bool(bool& Told)>& Body, QString& Error);
    bool Journal(const THistoryQuery& Query, std::vector<THistoryJournalRow>& Rows);
    bool CountRows(std::vector<THistoryCounts>& Counts);
    bool Number(const QString& Id, qint64& N, qint64& LastMs, QString& Error);
    bool WriteRows(const THistoryBatch& Batch, QString& Error);
    bool WriteMinutes(const std::map<std::pair<qint64, qint64>, std::tuple<double, double, qint64>>& Minutes,
                      QString& Error);
    QString Failure(const QString& What) const;

    pg_conn* FConnection;
    history_pg::TPrepared FPrepared;
    QString FUrl;
    QString FName;
    QString FPanel;
    bool FRead = false;
    bool FRefused = false;  // opened later onto a newer schema: never written
    QString FRefusal;
    QHash<QString, std::pair<qint64, qint64>> FIndicators;  // id: number, last kept time
};
