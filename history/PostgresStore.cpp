/*
 * Opens and keeps the PostgreSQL connection the history store runs on, and numbers its indicators.
 * OpenPostgresStore checks the address first, then either connects at once through Open or leaves
 * connecting to Connected on the store's first use. Open sets session options by whether the store
 * only reads, makes the tables when writing, and refuses a version above SchemaVersion. Connected
 * remakes a lost connection and drops the prepared statements, and Reading runs a read once more
 * on the new connection. Number maps an indicator's id to its row number and last kept time,
 * cached in FIndicators.
 */
#include "history/PostgresStore.h"
#include "history/PostgresResult.h"

#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <charconv>
#include <optional>
#include <string>

namespace {

// The highest schema version this code knows; Open refuses a server whose version table holds a
// larger one.
constexpr int SchemaVersion = 1;

// Runs as one transaction: the transaction-scoped advisory lock makes panels starting together
// take turns, IF NOT EXISTS keeps tables already made, and the version row goes in only when the
// table is empty, so running the script again changes nothing.
constexpr const char* Schema = R"(
BEGIN;
SELECT pg_advisory_xact_lock(5342484853);
CREATE TABLE IF NOT EXISTS scopebench_schema(version integer NOT NULL);
INSERT INTO scopebench_schema SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM scopebench_schema);
CREATE TABLE IF NOT EXISTS scopebench_indicator(n bigserial PRIMARY KEY, panel text NOT NULL, id text NOT NULL,
  UNIQUE(panel, id));
CREATE TABLE IF NOT EXISTS scopebench_sample(n bigint NOT NULL, t bigint NOT NULL, v double precision NOT NULL,
  PRIMARY KEY(n, t));
CREATE TABLE IF NOT EXISTS scopebench_quality(n bigint NOT NULL, t bigint NOT NULL, q smallint NOT NULL,
  reason text NOT NULL, PRIMARY KEY(n, t));
CREATE TABLE IF NOT EXISTS scopebench_minute(n bigint NOT NULL, m bigint NOT NULL, lo double precision NOT NULL,
  hi double precision NOT NULL, c bigint NOT NULL, PRIMARY KEY(n, m));
CREATE TABLE IF NOT EXISTS scopebench_journal(t bigint NOT NULL, panel text NOT NULL, indicator text NOT NULL,
  event text NOT NULL, zone text NOT NULL, value double precision, "user" text NOT NULL, note text NOT NULL);
CREATE INDEX IF NOT EXISTS scopebench_journal_time ON scopebench_journal(panel, t);
COMMIT;
)";

using history_pg::Run;
using history_pg::TParam;
using history_pg::TResult;

QByteArray Num(qint64 V)
{
    return QByteArray::number(V);
}

QString ServerReason(pg_conn* C)
{
    const QString Text = QString::fromUtf8(PQerrorMessage(C)).trimmed();
    // Trimmed because libpq messages end in a newline, which would otherwise fall inside the
    // callers' sentences.
    return Text.isEmpty() ? QStringLiteral("сервер не ответил") : QStringLiteral("сервер ответил: %1").arg(Text);
}

}  // namespace

QString PostgresDisplayName(const QString& Url)
{
    // The query may name a password too: a message shows the server and the database alone.
    return QUrl(Url).toString(QUrl::RemovePassword | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString PostgresUrlProblem(const QString& Url)
{
    const QUrl U(Url, QUrl::StrictMode);
    if (!U.isValid() || U.host().isEmpty())
        return QStringLiteral("адрес не разобран; нужен postgresql://пользователь@узел[:порт]/база");
    // Both places a libpq address can carry a password are checked: the user part and a password
    // query item.
    if (!U.password().isEmpty() || QUrlQuery(U).hasQueryItem(QStringLiteral("password")))
        return QStringLiteral("пароль в адресе не принимается: задайте его в PGPASSWORD или ~/.pgpass");
    return {};
}

std::unique_ptr<THistoryStore> OpenPostgresStore(const THistoryOpen& O, QString& Error)
{
    if (const QString Problem = PostgresUrlProblem(O.Target); !Problem.isEmpty()) {
        Error = QStringLiteral("История «%1» не ведётся: %2.").arg(PostgresDisplayName(O.Target), Problem);
        return nullptr;
    }
    auto Store = std::make_unique<TPostgresStore>(O);
    // Unconnected: Connected calls Open at the first use and reports a failure to that use.
    if (O.Later)
        return Store;
    bool Refused = false;
    if (!Store->Open(Error, Refused)) {
        Error = QStringLiteral("История «%1» не ведётся: %2.").arg(Store->Name(), Error);
        return nullptr;
    }
    return Store;
}

TPostgresStore::TPostgresStore(const THistoryOpen& O)
    : FConnection(nullptr),
      FUrl(O.Target),
      FName(PostgresDisplayName(FUrl)),
      FPanel(O.Panel),
      FRead(O.Read)
{}

bool TPostgresStore::Open(QString& Why, bool& Refused)
{
    const QByteArray Url = FUrl.toUtf8();
    // The history's queries are short index reads: compiling one (on by default in PostgreSQL 15 past a cost a
    // month of rows reaches) costs more than it saves. A reading session walks the key in order instead of
    // collecting the rows and sorting them (what the planner picks before the tables have statistics, or for
    // a day's rows after), and groups a trend's columns by hashing.
    const char* Options = FRead ? "-c client_min_messages=warning -c jit=off -c enable_bitmapscan=off "
                                  "-c enable_sort=off"
                                : "-c client_min_messages=warning -c jit=off";
    const char* Keys[] = {"dbname", "connect_timeout", "application_name", "options", nullptr};
    // The whole address goes as dbname; with expand_dbname set (the last argument, 1) libpq takes
    // host, port, user and sslmode from it, and the keys after it add the 5-second timeout, the
    // name and the options.
    const char* Values[] = {Url.constData(), "5", "scopebench", Options, nullptr};
    pg_conn* C = PQconnectdbParams(Keys, Values, 1);
    Why.clear();
    if (PQstatus(C) != CONNECTION_OK)
        Why = QStringLiteral("нет соединения (%1)").arg(ServerReason(C));
    // A reading session makes nothing, so a server where no panel has written yet fails the
    // version check below.
    if (Why.isEmpty() && !FRead) {
        // The lock is the transaction's: a panel waiting on it sees the tables committed.
        const TResult Made(PQexec(C, Schema));
        if (!Made.Is(PGRES_COMMAND_OK))
            Why = QStringLiteral("таблицы не созданы (%1)").arg(ServerReason(C));
    }
    if (Why.isEmpty()) {
        const TResult Version(PQexec(C, "SELECT max(version) FROM scopebench_schema"));
        // The aggregate gives one row whether or not the table has any; a missing table fails the
        // query and gives the message that the server has no history tables.
        if (!Version.Is(PGRES_TUPLES_OK) || Version.Rows() != 1)
            Why = QStringLiteral("на сервере нет таблиц истории");
        else if (Version.Int(0, 0) > SchemaVersion) {
            Why = QStringLiteral("схема истории версии %1 новее, чем понимает эта программа (%2); таблицы не изменены")
                      .arg(Version.Int(0, 0))
                      .arg(SchemaVersion);
            Refused = true;
        }
    }
    // Closed on any failure, so FConnection is either null or a connection that passed every
    // check.
    if (!Why.isEmpty()) {
        PQfinish(C);
        return false;
    }
    FConnection = C;
    return true;
}

TPostgresStore::~TPostgresStore()
{
    PQfinish(FConnection);
}

QString TPostgresStore::Failure(const QString& What) const
{
    return QStringLiteral("История «%1» %2: %3.").arg(FName, What, ServerReason(FConnection));
}

bool TPostgresStore::Connected(QString& Error, const QString& What)
{
    // Opened later: the first use connects, and makes the tables.
    if (!FConnection) {
        // A newer schema does not change between tries, so its message is kept and returned
        // without asking the server again.
        if (FRefused)
            return Error = FRefusal, false;
        QString Why;
        if (Open(Why, FRefused))
            return true;
        Error = QStringLiteral("История «%1» %2: %3.").arg(FName, FRefused ? QStringLiteral("не ведётся") : What, Why);
        if (FRefused)
            FRefusal = Error;
        return false;
    }
    if (PQstatus(FConnection) == CONNECTION_OK)
        return true;
    // The new connection has the same settings; the server forgot the statements prepared on the old one.
    FPrepared.Forget();
    PQreset(FConnection);
    if (PQstatus(FConnection) == CONNECTION_OK)
        return true;
    Error = Failure(What + QStringLiteral(": нет соединения с сервером"));
    return false;
}

bool TPostgresStore::Reading(const std::function<bool(bool& Told)>& Body, QString& Error)
{
    for (int Try = 0; Try < 2; ++Try) {
        if (!Connected(Error, QStringLiteral("не читается")))
            return false;
        // Reset on each try; Body sets it once it has handed rows to its caller.
        bool Told = false;
        if (Body(Told))
            return true;
        // A server error on a live connection, or rows already told: trying again would not help, or would
        // tell them twice.
        if (Told || PQstatus(FConnection) == CONNECTION_OK)
            break;
    }
    Error = Failure(QStringLiteral("не читается"));
    return false;
}

bool TPostgresStore::Number(const QString& Id, qint64& N, qint64& LastMs, QString& Error)
{
    if (auto Found = FIndicators.find(Id); Found != FIndicators.end()) {
        std::tie(N, LastMs) = *Found;
        return true;
    }
    // The insert returns a number only for a new row, and the second SELECT finds an existing one;
    // any empty result is reported as a write failure.
    const TResult Made(
        Run(FConnection,
            "WITH made AS (INSERT INTO scopebench_indicator(panel, id) VALUES($1, $2) "
            "ON CONFLICT (panel, id) DO NOTHING RETURNING n) "
            "SELECT n FROM made UNION ALL SELECT n FROM scopebench_indicator WHERE panel = $1 AND id = $2",
            {FPanel.toUtf8(), Id.toUtf8()}));
    if (!Made.Is(PGRES_TUPLES_OK) || Made.Rows() < 1) {
        Error = Failure(QStringLiteral("не записывается"));
        return false;
    }
    N = Made.Int(0, 0);
    // greatest ignores a NULL argument, so the result is NULL only when neither table holds a row
    // for the indicator.
    const TResult Last(Run(FConnection,
                           "SELECT greatest((SELECT max(t) FROM scopebench_sample WHERE n = $1), "
                           "(SELECT max(t) FROM scopebench_quality WHERE n = $1))",
                           {Num(N)}));
    if (!Last.Is(PGRES_TUPLES_OK)) {
        Error = Failure(QStringLiteral("не записывается"));
        return false;
    }
    // The lowest qint64 stands for no row kept; WriteRows then keeps the first row's own time.
    LastMs = Last.Null(0, 0) ? std::numeric_limits<qint64>::min() : Last.Int(0, 0);
    return true;
}
