#include "history/PostgresRows.h"

#include <libpq-fe.h>

#include <algorithm>
#include <queue>

namespace history_pg {
namespace {

constexpr const char* ValuesSql = "SELECT t, v FROM scopebench_sample WHERE n = $1 AND t >= $2 AND t < $3 "
                                  "ORDER BY t LIMIT $4";
constexpr const char* ChangesSql = "SELECT t, q, reason FROM scopebench_quality WHERE n = $1 AND t >= $2 "
                                   "AND t < $3 AND q <> 0 ORDER BY t LIMIT $4";

// One stream: an indicator's values or its changes of quality, in time order, a chunk at a time.
struct TStream {
    const TRowSource* Source = nullptr;
    bool Changes = false;
    TResult Chunk{nullptr};
    int Row = 0;
    qint64 From = 0;    // where the next chunk starts
    bool Last = false;  // the chunk in hand is the stream's last

    qint64 Time() const { return Chunk.Int8(Row, 0); }
    THistoryRow Take()
    {
        THistoryRow Out;
        Out.TimeMs = Time();
        Out.Id = Source->Id;
        if (!Changes) {
            Out.Value = Chunk.Float8(Row, 1);
        } else {
            Out.Quality = TValueQuality(std::clamp<int>(Chunk.Int2(Row, 1), 0, int(TValueQuality::Offline)));
            Out.Reason = QString::fromUtf8(PQgetvalue(Chunk.R, Row, 2), PQgetlength(Chunk.R, Row, 2));
        }
        ++Row;
        return Out;
    }
};

// The next chunk; false on an error. A chunk shorter than asked for is the last: no query finds it empty.
bool Fetch(pg_conn* C, TPrepared& Prepared, TStream& S, qint64 ToMs, int Size)
{
    PQclear(S.Chunk.R);
    S.Chunk.R = Prepared.Run(C, S.Changes ? "history_changes" : "history_values", S.Changes ? ChangesSql : ValuesSql,
                             {QByteArray::number(S.Source->N), QByteArray::number(S.From), QByteArray::number(ToMs),
                              QByteArray::number(Size)});
    S.Row = 0;
    if (!S.Chunk.Ok())
        return false;
    S.Last = S.Chunk.Rows() < Size;
    if (!S.Last)
        S.From = S.Chunk.Int8(S.Chunk.Rows() - 1, 0) + 1;  // below ToMs, so no overflow
    return true;
}

}  // namespace

bool MergeRows(pg_conn* C, TPrepared& Prepared, const std::vector<TRowSource>& Sources, qint64 FromMs, qint64 ToMs,
               const std::function<bool(const THistoryRow&)>& Visit, bool& Told)
{
    // Values before changes, then by indicator: the streams' own order breaks ties of time.
    std::vector<TStream> Streams(2 * Sources.size());
    for (std::size_t I = 0; I < Streams.size(); ++I) {
        Streams[I].Changes = I >= Sources.size();
        Streams[I].Source = &Sources[I % Sources.size()];
        Streams[I].From = FromMs;
    }
    // At most about 100,000 rows held however many indicators are read; few round trips for one.
    const int Size = int(std::max<std::size_t>(500, 100000 / std::max<std::size_t>(1, Streams.size())));
    const auto Later = [&](std::size_t A, std::size_t B) {
        const qint64 TA = Streams[A].Time(), TB = Streams[B].Time();
        return TA != TB ? TA > TB : A > B;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(Later)> Next(Later);
    for (std::size_t I = 0; I < Streams.size(); ++I) {
        if (!Fetch(C, Prepared, Streams[I], ToMs, Size))
            return false;
        if (Streams[I].Chunk.Rows() > 0)
            Next.push(I);
    }
    while (!Next.empty()) {
        const std::size_t I = Next.top();
        Next.pop();
        TStream& S = Streams[I];
        Told = true;
        if (!Visit(S.Take()))
            return true;
        if (S.Row == S.Chunk.Rows() && !S.Last && !Fetch(C, Prepared, S, ToMs, Size))
            return false;
        if (S.Row < S.Chunk.Rows())
            Next.push(I);
    }
    return true;
}

}  // namespace history_pg
