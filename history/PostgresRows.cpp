#include "history/PostgresRows.h"
#include "history/PostgresResult.h"

#include <QtEndian>

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <queue>

namespace history_pg {
namespace {

qint64 Int8(const PGresult* R, int Row, int Column)
{
    return qFromBigEndian<qint64>(PQgetvalue(R, Row, Column));
}

double Float8(const PGresult* R, int Row, int Column)
{
    const quint64 Bits = qFromBigEndian<quint64>(PQgetvalue(R, Row, Column));
    double V = 0;
    std::memcpy(&V, &Bits, sizeof V);
    return V;
}

// One cursor: an indicator's values or its changes of quality, in time order, a chunk at a time.
struct TStream {
    QByteArray Cursor;
    const TRowSource* Source = nullptr;
    bool Changes = false;
    TResult Chunk{nullptr};
    int Row = 0;

    qint64 Time() const { return Int8(Chunk.R, Row, 0); }
    THistoryRow Take()
    {
        THistoryRow Out;
        Out.TimeMs = Time();
        Out.Id = Source->Id;
        if (!Changes) {
            Out.Value = Float8(Chunk.R, Row, 1);
        } else {
            const qint16 Q = qFromBigEndian<qint16>(PQgetvalue(Chunk.R, Row, 1));
            Out.Quality = TValueQuality(std::clamp<int>(Q, 0, int(TValueQuality::Offline)));
            Out.Reason = QString::fromUtf8(PQgetvalue(Chunk.R, Row, 2), PQgetlength(Chunk.R, Row, 2));
        }
        ++Row;
        return Out;
    }
};

// The next chunk in binary; false on an error. An empty chunk ends the stream.
bool Fetch(pg_conn* C, TStream& S, int Size)
{
    const QByteArray Sql = "FETCH " + QByteArray::number(Size) + " FROM " + S.Cursor;
    PQclear(S.Chunk.R);
    S.Chunk.R = PQexecParams(C, Sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 1);
    S.Row = 0;
    return S.Chunk.Ok();
}

bool Declare(pg_conn* C, TStream& S, qint64 FromMs, qint64 ToMs)
{
    const QByteArray Sql = "DECLARE " + S.Cursor + " NO SCROLL CURSOR FOR "
                         + (S.Changes ? "SELECT t, q, reason FROM scopebench_quality WHERE n = $1 AND t >= $2 "
                                        "AND t < $3 AND q <> 0 ORDER BY t"
                                      : "SELECT t, v FROM scopebench_sample WHERE n = $1 AND t >= $2 AND t < $3 "
                                        "ORDER BY t");
    const TResult Declared{Run(
        C, Sql.constData(), {QByteArray::number(S.Source->N), QByteArray::number(FromMs), QByteArray::number(ToMs)})};
    return Declared.Is(PGRES_COMMAND_OK);
}

}  // namespace

bool MergeRows(pg_conn* C, const std::vector<TRowSource>& Sources, qint64 FromMs, qint64 ToMs,
               const std::function<bool(const THistoryRow&)>& Visit)
{
    // Values before changes, then by indicator: the streams' own order breaks ties of time.
    std::vector<TStream> Streams(2 * Sources.size());
    for (std::size_t I = 0; I < Streams.size(); ++I) {
        TStream& S = Streams[I];
        S.Changes = I >= Sources.size();
        S.Source = &Sources[I % Sources.size()];
        S.Cursor = (S.Changes ? "q" : "v") + QByteArray::number(qulonglong(I % Sources.size()));
    }
    // At most about 100,000 rows held however many indicators are read; few round trips for one.
    const int Size = int(std::max<std::size_t>(500, 100000 / std::max<std::size_t>(1, Streams.size())));
    const auto Later = [&](std::size_t A, std::size_t B) {
        const qint64 TA = Streams[A].Time(), TB = Streams[B].Time();
        return TA != TB ? TA > TB : A > B;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(Later)> Next(Later);
    for (std::size_t I = 0; I < Streams.size(); ++I) {
        if (!Declare(C, Streams[I], FromMs, ToMs) || !Fetch(C, Streams[I], Size))
            return false;
        if (Streams[I].Chunk.Rows() > 0)
            Next.push(I);
    }
    while (!Next.empty()) {
        const std::size_t I = Next.top();
        Next.pop();
        TStream& S = Streams[I];
        if (!Visit(S.Take()))
            return true;
        if (S.Row == S.Chunk.Rows() && !Fetch(C, S, Size))
            return false;
        if (S.Row < S.Chunk.Rows())
            Next.push(I);
    }
    return true;
}

}  // namespace history_pg
