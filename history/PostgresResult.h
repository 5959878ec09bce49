#pragma once

// What the PostgreSQL store's reading and writing share: a query's parameters (a missing one is SQL NULL),
// running a query with them, statements prepared once per connection, and a result that is cleared when it goes.
#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace history_pg {

using TParam = std::optional<QByteArray>;

inline PGresult* Run(pg_conn* C, const char* Sql, const std::vector<TParam>& Params)
{
    std::vector<const char*> Values;
    for (const TParam& P : Params)
        Values.push_back(P ? P->constData() : nullptr);
    return PQexecParams(C, Sql, int(Values.size()), nullptr, Values.data(), nullptr, nullptr, 0);
}

// A prepared statement and its parameters, for running several in one round trip.
struct TStatement {
    const char* Name;
    const char* Sql;
    std::vector<TParam> Params;
};

// Statements prepared on first use and then run by name: text parameters, binary results (no parsing of
// numbers as text). Forgotten when the connection is made again, since the server forgot them too.
class TPrepared {
public:
    PGresult* Run(pg_conn* C, const char* Name, const char* Sql, const std::vector<TParam>& Params)
    {
        if (PGresult* Refused = Prepare(C, Name, Sql))
            return Refused;
        const std::vector<const char*> Values = Pointers(Params);
        return PQexecPrepared(C, Name, int(Values.size()), Values.data(), nullptr, nullptr, 1);
    }
    // Prepares the statement unless it is; null when it is ready, otherwise the server's refusal.
    PGresult* Prepare(pg_conn* C, const char* Name, const char* Sql)
    {
        if (FNames.contains(Name))
            return nullptr;
        PGresult* Made = PQprepare(C, Name, Sql, 0, nullptr);
        if (!Made || PQresultStatus(Made) != PGRES_COMMAND_OK)
            return Made ? Made : PQmakeEmptyPGresult(C, PGRES_FATAL_ERROR);
        PQclear(Made);
        FNames.insert(Name);
        return nullptr;
    }
    // Sends a prepared statement without waiting for its result (PQgetResult takes it).
    static bool Send(pg_conn* C, const char* Name, const std::vector<TParam>& Params)
    {
        const std::vector<const char*> Values = Pointers(Params);
        return PQsendQueryPrepared(C, Name, int(Values.size()), Values.data(), nullptr, nullptr, 1) == 1;
    }
    void Forget() { FNames.clear(); }
    // Prepares in one round trip (libpq's pipeline mode) those of the statements not prepared yet; false
    // when one was not.
    bool PrepareAll(pg_conn* C, const std::vector<TStatement>& Statements)
    {
        std::vector<const TStatement*> Preparing;
        for (const TStatement& S : Statements)
            if (!FNames.contains(S.Name))
                Preparing.push_back(&S);
        if (Preparing.empty())
            return true;
        std::vector<PGresult*> Made(Preparing.size(), nullptr);
        if (PQenterPipelineMode(C) != 1)
            return false;
        bool Sent = true;
        for (const TStatement* S : Preparing)
            Sent = Sent && PQsendPrepare(C, S->Name, S->Sql, 0, nullptr) == 1;
        if (Sent && PQpipelineSync(C) == 1)
            TakeTogether(C, Made);
        bool Ok = true;
        for (std::size_t I = 0; I < Preparing.size(); ++I) {
            const bool Done = Made[I] && PQresultStatus(Made[I]) == PGRES_COMMAND_OK;
            if (Done)
                FNames.insert(Preparing[I]->Name);
            Ok = Ok && Done;
            PQclear(Made[I]);
        }
        if (PQexitPipelineMode(C) != 1)
            PQreset(C);  // results left unread on a live connection: never seen, but the next query needs it idle
        return Ok;
    }
    // Runs the statements in one round trip (libpq's pipeline mode), those not prepared yet prepared in the
    // same trip: their results in order, null where one did not come, for the caller to clear.
    std::vector<PGresult*> RunTogether(pg_conn* C, const std::vector<TStatement>& Statements)
    {
        std::vector<const TStatement*> Preparing;
        for (const TStatement& S : Statements)
            if (!FNames.contains(S.Name))
                Preparing.push_back(&S);
        std::vector<PGresult*> Made(Preparing.size(), nullptr), Results(Statements.size(), nullptr);
        if (PQenterPipelineMode(C) != 1)
            return Results;
        bool Sent = true;
        for (const TStatement* S : Preparing)
            Sent = Sent && PQsendPrepare(C, S->Name, S->Sql, 0, nullptr) == 1;
        for (const TStatement& S : Statements)
            Sent = Sent && Send(C, S.Name, S.Params);
        if (Sent && PQpipelineSync(C) == 1) {
            Made.insert(Made.end(), Results.begin(), Results.end());
            TakeTogether(C, Made);
            std::copy(Made.end() - std::ptrdiff_t(Results.size()), Made.end(), Results.begin());
        }
        for (std::size_t I = 0; I < Preparing.size(); ++I) {
            if (Made[I] && PQresultStatus(Made[I]) == PGRES_COMMAND_OK)
                FNames.insert(Preparing[I]->Name);
            PQclear(Made[I]);
        }
        if (PQexitPipelineMode(C) != 1)
            PQreset(C);  // results left unread on a live connection: never seen, but the next query needs it idle
        return Results;
    }

private:
    // Each statement's result and the null after it, then the sync's.
    static void TakeTogether(pg_conn* C, std::vector<PGresult*>& Results)
    {
        for (PGresult*& Result : Results) {
            Result = PQgetResult(C);
            if (!Result)
                return;
            if (PGresult* More = PQgetResult(C)) {
                PQclear(More);
                return;
            }
        }
        PQclear(PQgetResult(C));
    }
    static std::vector<const char*> Pointers(const std::vector<TParam>& Params)
    {
        std::vector<const char*> Values;
        for (const TParam& P : Params)
            Values.push_back(P ? P->constData() : nullptr);
        return Values;
    }

    std::set<std::string, std::less<>> FNames;
};

struct TResult {
    PGresult* R = nullptr;
    explicit TResult(PGresult* Result) : R(Result) {}
    ~TResult() { PQclear(R); }
    TResult(const TResult&) = delete;
    TResult& operator=(const TResult&) = delete;
    bool Is(ExecStatusType Status) const { return R && PQresultStatus(R) == Status; }
    bool Ok() const { return Is(PGRES_TUPLES_OK); }
    int Rows() const { return PQntuples(R); }
    bool Null(int Row, int Column) const { return PQgetisnull(R, Row, Column) == 1; }
    QString Text(int Row, int Column) const { return QString::fromUtf8(PQgetvalue(R, Row, Column)); }
    qint64 Int(int Row, int Column) const { return QByteArray(PQgetvalue(R, Row, Column)).toLongLong(); }
    double Real(int Row, int Column) const
    {
        const char* Text = PQgetvalue(R, Row, Column);
        double V = 0;
        std::from_chars(Text, Text + std::strlen(Text), V);
        return V;
    }
    // A binary result's bigint, smallint and double precision.
    qint64 Int8(int Row, int Column) const { return qFromBigEndian<qint64>(PQgetvalue(R, Row, Column)); }
    qint16 Int2(int Row, int Column) const { return qFromBigEndian<qint16>(PQgetvalue(R, Row, Column)); }
    double Float8(int Row, int Column) const
    {
        const quint64 Bits = qFromBigEndian<quint64>(PQgetvalue(R, Row, Column));
        double V = 0;
        std::memcpy(&V, &Bits, sizeof V);
        return V;
    }
};

}  // namespace history_pg
