#include "history/PostgresRows.h"

#include <libpq-fe.h>

#include <algorithm>
#include <queue>
#include <utility>

namespace history_pg {
namespace {

constexpr const char* ValuesName = "history_values";
constexpr const char* ValuesSql = "SELECT t, v FROM scopebench_sample WHERE n = $1 AND t >= $2 AND t < $3 "
                                  "ORDER BY t LIMIT $4";
constexpr const char* ChangesName = "history_changes";
constexpr const char* ChangesSql = "SELECT t, q, reason FROM scopebench_quality WHERE n = $1 AND t >= $2 "
                                   "AND t < $3 AND q <> 0 ORDER BY t LIMIT $4";

// One stream: an indicator's values or its changes of quality, in time order, a chunk at a time; the
// chunk after it may already be here.
struct TStream {
    const TRowSource* Source = nullptr;
    bool Changes = false;
    TResult Chunk{nullptr};
    int Row = 0;
    bool ChunkLast = false;  // the chunk in hand is the stream's last
    TResult Next{nullptr};   // the chunk after it, when it came
    bool NextLast = false;
    qint64 From = 0;  // where the chunk not yet asked for starts

    bool Exhausted() const { return Row == Chunk.Rows(); }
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
    // The chunk that came becomes the one in hand.
    void Advance()
    {
        std::swap(Chunk.R, Next.R);
        PQclear(Next.R);
        Next.R = nullptr;
        ChunkLast = NextLast;
        Row = 0;
    }
};

// At most one query in flight on the connection: the next chunk of a stream is asked for before the rows
// in hand are merged, so that the server reads it meanwhile.
class TChunks {
public:
    TChunks(pg_conn* C, qint64 ToMs, int Size) : FC(C), FToMs(ToMs), FSize(Size) {}
    TChunks(const TChunks&) = delete;
    TChunks& operator=(const TChunks&) = delete;
    // A query still in flight is taken, so that the connection is ready for the next one.
    ~TChunks()
    {
        if (FInFlight)
            Receive();
    }

    bool Busy() const { return FInFlight != nullptr; }
    bool Ask(TStream& S)
    {
        const bool Sent = TPrepared::Send(FC, S.Changes ? ChangesName : ValuesName,
                                          {QByteArray::number(S.Source->N), QByteArray::number(S.From),
                                           QByteArray::number(FToMs), QByteArray::number(FSize)});
        FInFlight = Sent ? &S : nullptr;
        return Sent;
    }
    // Waits for the chunk in flight: its stream's Next. A chunk shorter than asked for is the last, so no
    // query finds a stream empty.
    bool Receive()
    {
        TStream& S = *std::exchange(FInFlight, nullptr);
        PQclear(S.Next.R);
        S.Next.R = PQgetResult(FC);
        while (PGresult* More = PQgetResult(FC))
            PQclear(More);
        if (!S.Next.Ok())
            return false;
        S.NextLast = S.Next.Rows() < FSize;
        if (!S.NextLast)
            S.From = S.Next.Int8(S.Next.Rows() - 1, 0) + 1;  // below ToMs, so no overflow
        return true;
    }
    // Makes the stream's next chunk the one in hand, asking for it first unless it is here or on its way.
    bool Refill(TStream& S)
    {
        if (!S.Next.R) {
            if (FInFlight && FInFlight != &S && !Receive())
                return false;
            if (!FInFlight && !Ask(S))
                return false;
            if (!Receive())
                return false;
        }
        S.Advance();
        return FInFlight || S.ChunkLast || Ask(S);
    }

private:
    pg_conn* FC;
    qint64 FToMs;
    int FSize;
    TStream* FInFlight = nullptr;
};

}  // namespace

const TStatement ValuesStatement{ValuesName, ValuesSql, {}};
const TStatement ChangesStatement{ChangesName, ChangesSql, {}};

bool MergeRows(pg_conn* C, TPrepared& Prepared, const std::vector<TRowSource>& Sources, qint64 FromMs, qint64 ToMs,
               const std::function<bool(const THistoryRow&)>& Visit, bool& Told)
{
    if (!Prepared.PrepareAll(C, {ValuesStatement, ChangesStatement}))
        return false;
    // Values before changes, then by indicator: the streams' own order breaks ties of time.
    std::vector<TStream> Streams(2 * Sources.size());
    for (std::size_t I = 0; I < Streams.size(); ++I) {
        Streams[I].Changes = I >= Sources.size();
        Streams[I].Source = &Sources[I % Sources.size()];
        Streams[I].From = FromMs;
    }
    // At most about 100,000 rows held (two chunks a stream) however many indicators are read; chunks small
    // enough that merging one overlaps the server reading the next.
    const int Size = int(std::clamp<std::size_t>(50000 / std::max<std::size_t>(1, Streams.size()), 500, 20000));
    const auto Later = [&](std::size_t A, std::size_t B) {
        const qint64 TA = Streams[A].Time(), TB = Streams[B].Time();
        return TA != TB ? TA > TB : A > B;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(Later)> Next(Later);
    TChunks Chunks(C, ToMs, Size);
    for (std::size_t I = 0; I < Streams.size(); ++I) {
        if (!Chunks.Refill(Streams[I]))
            return false;
        if (!Streams[I].Exhausted())
            Next.push(I);
    }
    while (!Next.empty()) {
        const std::size_t I = Next.top();
        Next.pop();
        TStream& S = Streams[I];
        Told = true;
        if (!Visit(S.Take()))
            return true;
        if (S.Exhausted() && !S.ChunkLast && !Chunks.Refill(S))
            return false;
        if (!S.Exhausted())
            Next.push(I);
    }
    return true;
}

}  // namespace history_pg
