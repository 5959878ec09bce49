#pragma once

// What the PostgreSQL store's reading and writing share: a query's parameters (a missing one is SQL NULL),
// running a query with them, and a result that is cleared when it goes.
#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <optional>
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
};

}  // namespace history_pg
