/*
 * Builds the bodies of /history.csv and /trend.json by hand, as a std::string, from a store
 * borrowed with Readers.Take. When no store opens or a read fails, the answer is a 503 carrying
 * the store's error. After a successful read the store goes back through Readers.Give. A trend
 * also carries the alarm journal's marks for the same id and interval.
 */
#include "operator/web/HistoryReplies.h"

#include "history/HistoryOpen.h"
#include "live/recording/RecordingFormat.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace {

void AppendNumber(std::string& Out, double Value)
{
    char Buffer[32];
    Out.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr);
}

void AppendNumber(std::string& Out, qint64 Value)
{
    char Buffer[32];
    Out.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr);
}

// The text as a JSON string: quotes, backslashes and control characters escaped.
void AppendJsonString(std::string& Out, const QString& Text)
{
    Out += '"';
    for (const char C : Text.toStdString()) {
        if (C == '"' || C == '\\') {
            Out += '\\';
            Out += C;
        } else if (static_cast<unsigned char>(C) < 0x20) {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", unsigned(C));
            Out += Escape;
        } else {
            Out += C;
        }
    }
    Out += '"';
}

std::unique_ptr<THistoryStore> OpenFor(THistoryReaders& Readers, THttpReply& Failure)
{
    QString Error;
    // A null store comes with its reason in Error; the 503 is written into the caller's reply,
    // which the caller returns as it is.
    std::unique_ptr<THistoryStore> Opened = Readers.Take(Error);
    if (!Opened)
        Failure = RefusalReply(503, Error);
    return Opened;
}

// The alarm journal's raises, acknowledgements and returns of the indicator within the trend, as
// [time, event], at most MaxMarks of them; a journal that cannot be read leaves the list empty.
void AppendMarks(std::string& Body, THistoryStore& Store, const QString& Panel, const THistoryParams& P)
{
    constexpr std::size_t MaxMarks = 10000;
    THistoryQuery Query;
    Query.Panel = Panel;
    Query.Ids = {P.Id};
    Query.FromMs = P.FromMs;
    Query.ToMs = P.ToMs;
    std::vector<THistoryJournalRow> Rows;
    QString Error;
    if (!Store.ReadJournal(Query, Rows, Error))
        Rows.clear();
    Body += ",\"marks\":[";
    std::size_t Count = 0;
    for (const THistoryJournalRow& R : Rows) {
        // Only kept events count toward MaxMarks; other journal events are skipped without using
        // up the bound.
        if (Count == MaxMarks)
            break;
        if (R.Event != QLatin1String("raise") && R.Event != QLatin1String("ack") && R.Event != QLatin1String("return"))
            continue;
        // Count++ yields zero only for the first mark, so commas go between entries and never
        // before the first.
        Body += Count++ ? ",[" : "[";
        AppendNumber(Body, R.TimeMs);
        Body += ',';
        AppendJsonString(Body, R.Event);
        Body += ']';
    }
    Body += ']';
}

}  // namespace

THttpReply HistoryRowsReply(THistoryReaders& Readers, const THistoryParams& P)
{
    THttpReply Reply;
    std::unique_ptr<THistoryStore> Opened = OpenFor(Readers, Reply);
    if (!Opened)
        return Reply;
    THistoryQuery Query;
    Query.Panel = Readers.Options().Panel;
    Query.Ids = {P.Id};
    Query.FromMs = P.FromMs;
    Query.ToMs = P.ToMs;
    std::string Body = std::string(RecordingHeader) + '\n';
    qint64 Rows = 0;
    QString Error;
    const bool Read = Opened->ReadRows(
        Query,
        [&](const THistoryRow& R) {
            // The callback answers false once the count passes MaxHistoryRows. The count then ends
            // above the bound and leads to the 413 below rather than a cut CSV.
            if (++Rows > MaxHistoryRows)
                return false;
            // Times are relative to from: with from=1000, a row at 1500 is written as 500. A row
            // with a value is written as good, and one without keeps its recorded quality.
            AppendRecordingRow(Body, {R.TimeMs - P.FromMs, R.Id, R.Value, R.Value ? TValueQuality::Good : R.Quality});
            return true;
        },
        Error);
    if (!Read)
        return RefusalReply(503, Error);
    // The store goes back before the 413 check, so an oversized request still leaves it open for
    // the next one.
    Readers.Give(std::move(Opened));
    if (Rows > MaxHistoryRows)
        return RefusalReply(
            413,
            QStringLiteral("Слишком много строк: больше %1 за промежуток from–to; сузьте его.").arg(MaxHistoryRows));
    Reply.ContentType = "text/csv; charset=utf-8";
    Reply.Body = QByteArray::fromStdString(Body);
    return Reply;
}

THttpReply TrendReply(THistoryReaders& Readers, const THistoryParams& P)
{
    THttpReply Reply;
    std::unique_ptr<THistoryStore> Opened = OpenFor(Readers, Reply);
    if (!Opened)
        return Reply;
    TTrend Trend;
    QString Error;
    if (!Opened->ReadTrend(P.Id, P.FromMs, P.ToMs, P.Points, Trend, Error))
        return RefusalReply(503, Error);
    std::string Body = "{\"id\":";
    AppendJsonString(Body, P.Id);
    // from, to and step come from the trend the store computed, not from the request, and are
    // written as bare numbers.
    for (const auto& [Name, Value] :
         {std::pair{",\"from\":", Trend.FromMs}, {",\"to\":", Trend.ToMs}, {",\"step\":", Trend.StepMs}}) {
        Body += Name;
        AppendNumber(Body, Value);
    }
    Body += ",\"columns\":[";
    for (std::size_t I = 0; I < Trend.Columns.size(); ++I) {
        const TTrendColumn& C = Trend.Columns[I];
        Body += I ? ",[" : "[";
        AppendNumber(Body, C.FromMs);
        Body += ',';
        AppendNumber(Body, C.Min);
        Body += ',';
        AppendNumber(Body, C.Max);
        Body += ',';
        AppendNumber(Body, C.Count);
        Body += ']';
    }
    Body += "],\"gaps\":[";
    for (std::size_t I = 0; I < Trend.Gaps.size(); ++I) {
        const TTrendGap& G = Trend.Gaps[I];
        Body += I ? ",[" : "[";
        AppendNumber(Body, G.FromMs);
        Body += ',';
        AppendNumber(Body, G.ToMs);
        Body += ",\"";
        Body += QualityToken(G.Quality);
        Body += "\"]";
    }
    Body += ']';
    // Marks are read while the store is still held, before it goes back to the readers.
    AppendMarks(Body, *Opened, Readers.Options().Panel, P);
    Readers.Give(std::move(Opened));
    Body += '}';
    Reply.ContentType = "application/json; charset=utf-8";
    Reply.Body = QByteArray::fromStdString(Body);
    return Reply;
}
