#include "HistoryTestFiles.h"
#include "PostgresServer.h"
#include "history/HistoryOpen.h"
#include "history/HistoryWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <future>

namespace {

// One server for the suite: starting it is the slow part.
class PostgresStore : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Server = new TPostgresServer; }
    static void TearDownTestSuite()
    {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override
    {
        if (!Server->Problem().isEmpty())
            GTEST_SKIP() << Server->Problem().toStdString();
    }
    static std::unique_ptr<THistoryStore> Open(const QString& Panel, bool Read = false)
    {
        QString Error;
        auto Store = OpenHistoryStore({Server->Url(), Panel, Read}, Error);
        EXPECT_TRUE(Store) << Error.toStdString();
        return Store;
    }

    static TPostgresServer* Server;
};

TPostgresServer* PostgresStore::Server = nullptr;

const qint64 T0 = QDateTime::currentMSecsSinceEpoch() - 3600000;

TEST_F(PostgresStore, PanelsStartingTogetherShareTheTablesAndReadTheirOwnRows)
{
    // Two panels creating the tables at once: the advisory lock lets one make them.
    auto A = std::async(std::launch::async, [] { return Open("east"); });
    auto B = std::async(std::launch::async, [] { return Open("west"); });
    auto East = A.get();
    auto West = B.get();
    ASSERT_TRUE(East && West);
    THistoryFault Fault;
    ASSERT_TRUE(East->Write(
        {{ValueRow(T0, "p", 1.5), ValueRow(T0, "p", 2.5), QualityRow(T0 + 5, "p", TValueQuality::Bad, "нет числа"),
          ValueRow(T0 + 500, "p", 99), ValueRow(T0 + 7, "q,\"x\"", -1)},
         {{T0 + 6, "p", "raise", "alarm", 2.5, "", "-note"}}},
        Fault))
        << Fault.Message.toStdString();
    ASSERT_TRUE(West->Write({{ValueRow(T0 + 1, "p", 7)}, {}}, Fault)) << Fault.Message.toStdString();

    EXPECT_EQ(AllRows(*East, Query("east", {"p"})),
              (std::vector<THistoryRow>{ValueRow(T0, "p", 1.5), ValueRow(T0 + 1, "p", 2.5),
                                        QualityRow(T0 + 5, "p", TValueQuality::Bad, "нет числа"),
                                        ValueRow(T0 + 500, "p", 99)}));
    EXPECT_EQ(AllRows(*East, Query("west")), std::vector<THistoryRow>{ValueRow(T0 + 1, "p", 7)});
    EXPECT_EQ(AllRows(*East, Query("east", {"q,\"x\""})), std::vector<THistoryRow>{ValueRow(T0 + 7, "q,\"x\"", -1)});

    TTrend Trend;
    QString Error;
    ASSERT_TRUE(East->ReadTrend("p", T0, T0 + 1000, 4, Trend, Error)) << Error.toStdString();
    ASSERT_EQ(Trend.Columns.size(), 2u);
    EXPECT_EQ(Trend.Columns[0].Max, 2.5);
    EXPECT_EQ(Trend.Columns[1].Max, 99);
    ASSERT_EQ(Trend.Gaps.size(), 1u);
    EXPECT_EQ(Trend.Gaps[0].FromMs, T0 + 5);
    EXPECT_EQ(Trend.Gaps[0].ToMs, T0 + 500);

    std::vector<THistoryJournalRow> Journal;
    ASSERT_TRUE(East->ReadJournal(Query("east"), Journal, Error));
    EXPECT_EQ(Journal, (std::vector<THistoryJournalRow>{{T0 + 6, "p", "raise", "alarm", 2.5, "", "-note"}}));
    QStringList Panels;
    ASSERT_TRUE(East->Panels(Panels, Error));
    EXPECT_EQ(Panels, (QStringList{"east", "west"}));
    // Stopping early leaves the connection ready for the next query.
    int Seen = 0;
    ASSERT_TRUE(East->ReadRows(
        Query("east"), [&](const THistoryRow&) { return ++Seen < 2; }, Error));
    EXPECT_EQ(Seen, 2);
    ASSERT_TRUE(East->Panels(Panels, Error)) << Error.toStdString();
}

TEST_F(PostgresStore, LongTrendsReadTheMinutes)
{
    auto Store = Open("long");
    ASSERT_TRUE(Store);
    const qint64 Start = T0 - T0 % 60000 - 4 * 3600000;
    THistoryFault Fault;
    for (int Half = 0; Half < 2; ++Half) {
        THistoryBatch Batch;
        for (int I = Half * 6000; I < (Half + 1) * 6000; ++I)
            Batch.Rows.push_back(ValueRow(Start + I * 1000LL, "p", I == 4321 ? 500.0 : I % 3));
        ASSERT_TRUE(Store->Write(Batch, Fault)) << Fault.Message.toStdString();
    }
    TTrend Trend;
    QString Error;
    ASSERT_TRUE(Store->ReadTrend("p", Start, Start + 12000000, 20, Trend, Error)) << Error.toStdString();
    EXPECT_EQ(Trend.StepMs, 600000);
    ASSERT_EQ(Trend.Columns.size(), 20u);
    qint64 Count = 0;
    for (std::size_t I = 0; I < Trend.Columns.size(); ++I) {
        EXPECT_DOUBLE_EQ(Trend.Columns[I].Max, I == 4321 / 600 ? 500.0 : 2.0) << I;
        Count += Trend.Columns[I].Count;
    }
    EXPECT_EQ(Count, 12000);
}

// The same rows written to a SQLite file and to the server read back alike: raw rows in the same order
// (ties of time: values before changes of quality, then the indicators in the order they were first kept),
// through more than one chunk, and trends of values and of minutes with the same columns and gaps (a return
// to good ends a gap and opens none).
TEST_F(PostgresStore, ReadsAsTheSqliteStoreDoes)
{
    QTemporaryDir Dir;
    QString Error;
    auto Lite = OpenHistoryStore({Dir.filePath("same.sqlite"), "same", false}, Error);
    ASSERT_TRUE(Lite) << Error.toStdString();
    auto Pg = Open("same");
    ASSERT_TRUE(Pg);
    const qint64 Start = T0 - T0 % 60000 - 6 * 3600000;
    THistoryBatch Batch;
    for (qint64 S = 0; S < 5 * 3600; ++S) {
        const double V = double((S * 7919) % 1000) / 8.0 - 40.0;
        if (S == 600)
            Batch.Rows.push_back(QualityRow(Start + S * 1000, "b", TValueQuality::Offline, "связь"));
        if (S == 900)
            Batch.Rows.push_back(QualityRow(Start + S * 1000, "b", TValueQuality::Good));
        for (const auto& [Id, Every] : {std::pair{"c", 10}, {"a", 1}, {"b", 2}})
            if (S % Every == 0 && !(Id == QLatin1String("b") && S >= 600 && S < 900))
                Batch.Rows.push_back(ValueRow(Start + S * 1000, Id, V + Every));
    }
    THistoryFault Fault;
    ASSERT_TRUE(Lite->Write(Batch, Fault)) << Fault.Message.toStdString();
    ASSERT_TRUE(Pg->Write(Batch, Fault)) << Fault.Message.toStdString();

    const std::vector<THistoryRow> All = AllRows(*Pg, Query("same"));
    EXPECT_EQ(All.size(), 18000u + 9000u - 150u + 1800u + 1u);
    EXPECT_EQ(All, AllRows(*Lite, Query("same")));
    THistoryQuery Part = Query("same", {"b", "c"});
    Part.FromMs = Start + 500000;
    Part.ToMs = Start + 1000000;
    EXPECT_EQ(AllRows(*Pg, Part), AllRows(*Lite, Part));
    // A reading session plans its queries with settings of its own: the same rows, read twice on one connection.
    auto Reader = Open("same", true);
    ASSERT_TRUE(Reader);
    for (int Twice = 0; Twice < 2; ++Twice) {
        EXPECT_EQ(AllRows(*Reader, Query("same")), All);
        EXPECT_EQ(AllRows(*Reader, Part), AllRows(*Lite, Part));
    }

    struct TCase {
        const char* Id;
        qint64 FromMs, ToMs;
        int Points;
    };
    for (const TCase& C :
         {TCase{"a", Start, Start + 5 * 3600000, 7}, TCase{"b", Start + 100000, Start + 1200000, 13},
          TCase{"b", Start - 3600000, Start + 7 * 3600000, 1000}, TCase{"c", Start + 5000, Start + 95000, 4}}) {
        TTrend L, P;
        ASSERT_TRUE(Lite->ReadTrend(C.Id, C.FromMs, C.ToMs, C.Points, L, Error)) << Error.toStdString();
        ASSERT_TRUE((C.Points % 2 ? Reader : Pg)->ReadTrend(C.Id, C.FromMs, C.ToMs, C.Points, P, Error))
            << Error.toStdString();
        SCOPED_TRACE(std::string(C.Id) + " " + std::to_string(C.Points));
        EXPECT_EQ(std::tie(P.FromMs, P.ToMs, P.StepMs), std::tie(L.FromMs, L.ToMs, L.StepMs));
        ASSERT_EQ(P.Columns.size(), L.Columns.size());
        EXPECT_FALSE(P.Columns.empty());
        for (std::size_t I = 0; I < P.Columns.size(); ++I)
            EXPECT_EQ(std::tie(P.Columns[I].FromMs, P.Columns[I].Min, P.Columns[I].Max, P.Columns[I].Count),
                      std::tie(L.Columns[I].FromMs, L.Columns[I].Min, L.Columns[I].Max, L.Columns[I].Count))
                << I;
        ASSERT_EQ(P.Gaps.size(), L.Gaps.size());
        for (std::size_t I = 0; I < P.Gaps.size(); ++I)
            EXPECT_EQ(std::tie(P.Gaps[I].FromMs, P.Gaps[I].ToMs, P.Gaps[I].Quality),
                      std::tie(L.Gaps[I].FromMs, L.Gaps[I].ToMs, L.Gaps[I].Quality));
    }
}

TEST_F(PostgresStore, AnAddressWithAPasswordIsRefused)
{
    QString Error;
    EXPECT_FALSE(OpenHistoryStore({"postgresql://u:s3cret@127.0.0.1:1/db", "p", false}, Error));
    EXPECT_TRUE(Error.contains("PGPASSWORD")) << Error.toStdString();
    EXPECT_FALSE(Error.contains("s3cret"));
    EXPECT_FALSE(OpenHistoryStore({"postgresql://u@127.0.0.1:1/db?password=s3cret", "p", false}, Error));
    EXPECT_FALSE(Error.contains("s3cret"));
}

// Runs SQL on the suite's server with psql; true when it succeeded.
bool Psql(const QString& Url, const QString& Sql)
{
    return QProcess::execute("psql", {"-q", "-X", "-v", "ON_ERROR_STOP=1", "-d", Url, "-c", Sql}) == 0;
}

// Opened later (as the panel opens it), the store asks nothing of the server until its first
// write, which connects and makes the tables; a newer schema then stops it for good, and the
// tables are left as they were.
TEST_F(PostgresStore, OpenedLaterItConnectsAtItsFirstWriteAndANewerSchemaStopsIt)
{
    QString Error;
    auto Later = OpenHistoryStore({"postgresql://nobody@127.0.0.1:1/none", "later", false, true}, Error);
    ASSERT_TRUE(Later) << "a server that is away is not a refusal: " << Error.toStdString();
    THistoryFault Fault;
    EXPECT_FALSE(Later->Write({{ValueRow(T0, "p", 1)}, {}}, Fault));
    EXPECT_FALSE(Fault.Fatal);
    EXPECT_TRUE(Fault.Message.contains("не записывается: нет соединения")) << Fault.Message.toStdString();

    Later = OpenHistoryStore({Server->Url(), "later", false, true}, Error);
    ASSERT_TRUE(Later);
    ASSERT_TRUE(Later->Write({{ValueRow(T0, "p", 1)}, {}}, Fault)) << Fault.Message.toStdString();
    EXPECT_EQ(AllRows(*Open("later", true), Query("later")), (std::vector<THistoryRow>{ValueRow(T0, "p", 1)}));

    ASSERT_TRUE(Psql(Server->Url(), "UPDATE scopebench_schema SET version = 2"));
    auto Newer = OpenHistoryStore({Server->Url(), "later", false, true}, Error);
    ASSERT_TRUE(Newer);
    for (int Try = 0; Try < 2; ++Try) {
        Fault = {};
        EXPECT_FALSE(Newer->Write({{ValueRow(T0 + 1, "p", 2)}, {}}, Fault));
        EXPECT_TRUE(Fault.Fatal) << Try;
        EXPECT_TRUE(Fault.Message.contains("не ведётся") && Fault.Message.contains("новее"))
            << Fault.Message.toStdString();
    }
    ASSERT_TRUE(Psql(Server->Url(), "UPDATE scopebench_schema SET version = 1"));
    EXPECT_EQ(AllRows(*Open("later", true), Query("later")).size(), 1u);
}

template <class TDone> bool WaitFor(TDone Done, int TimeoutMs = 20000)
{
    const QDeadlineTimer Deadline(TimeoutMs);
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

TEST_F(PostgresStore, ValuesWaitWhileTheServerIsAwayAndAreWrittenAfter)
{
    auto Store = Open("outage");
    ASSERT_TRUE(Store);
    THistoryWriter::TOptions Options;
    Options.BatchMs = 20;
    Options.RetryMs = 100;
    THistoryWriter Writer(std::move(Store), Options);
    QStringList Faults;
    int Resumed = 0;
    qint64 Committed = 0;
    Writer.OnFault = [&](const QString& Text) { Faults << Text; };
    Writer.OnResumed = [&] { ++Resumed; };
    Writer.OnCommitted = [&](qint64 N) { Committed = N; };
    const auto Feed = [&](int From, int To) {
        for (int I = From; I < To; ++I) {
            TLiveEvent E;
            E.Id = "p";
            E.Value = I;
            E.Quality = TValueQuality::Good;
            E.WallMs = T0 + I;
            Writer.Taken(TFedEvent{E, std::nullopt, TFedZone::None});
        }
    };
    Feed(0, 1000);
    ASSERT_TRUE(WaitFor([&] { return Committed == 1000; }));
    ASSERT_TRUE(Server->Stop());
    Feed(1000, 3000);
    ASSERT_TRUE(WaitFor([&] { return !Faults.isEmpty(); }));
    EXPECT_TRUE(Faults.front().contains("127.0.0.1")) << Faults.front().toStdString();
    ASSERT_TRUE(Server->Start());
    ASSERT_TRUE(WaitFor([&] { return Resumed > 0 && Committed == 3000; })) << Committed;

    auto Reader = Open("outage", true);
    ASSERT_TRUE(Reader);
    const std::vector<THistoryRow> Rows = AllRows(*Reader, Query("outage"));
    ASSERT_EQ(Rows.size(), 3000u);
    EXPECT_EQ(Rows.back(), ValueRow(T0 + 2999, "p", 2999));
}

// A reader keeps its connection: when the server restarts under it, the next read answers on a new
// connection (its statements prepared again), and a read while the server is away fails with a reason.
TEST_F(PostgresStore, AKeptReaderAnswersAfterTheServerRestarts)
{
    auto Writer = Open("restart");
    ASSERT_TRUE(Writer);
    THistoryBatch Batch;
    for (int I = 0; I < 300; ++I)
        Batch.Rows.push_back(ValueRow(T0 + I * 1000LL, "p", I));
    Batch.Rows.push_back(QualityRow(T0 + 299500, "p", TValueQuality::Stale, "нет данных"));
    THistoryFault Fault;
    ASSERT_TRUE(Writer->Write(Batch, Fault)) << Fault.Message.toStdString();
    Writer.reset();

    auto Reader = Open("restart", true);
    ASSERT_TRUE(Reader);
    const auto Read = [&](TTrend& Trend, std::vector<THistoryRow>& Rows, QString& Error) {
        Rows.clear();
        return Reader->ReadTrend("p", T0, T0 + 300000, 10, Trend, Error)
            && Reader->ReadRows(
                Query("restart", {"p"}), [&](const THistoryRow& R) { return Rows.push_back(R), true; }, Error);
    };
    TTrend Before, After;
    std::vector<THistoryRow> RowsBefore, RowsAfter;
    QString Error;
    ASSERT_TRUE(Read(Before, RowsBefore, Error)) << Error.toStdString();
    ASSERT_EQ(RowsBefore.size(), 301u);
    ASSERT_EQ(Before.Columns.size(), 10u);
    ASSERT_EQ(Before.Gaps.size(), 1u);

    ASSERT_TRUE(Server->Stop());
    EXPECT_FALSE(Read(After, RowsAfter, Error));
    EXPECT_TRUE(Error.contains("127.0.0.1") && Error.contains("не читается")) << Error.toStdString();
    ASSERT_TRUE(Server->Start());
    for (int Twice = 0; Twice < 2; ++Twice) {
        ASSERT_TRUE(Read(After, RowsAfter, Error)) << Twice << " " << Error.toStdString();
        EXPECT_EQ(RowsAfter, RowsBefore);
        ASSERT_EQ(After.Columns.size(), Before.Columns.size());
        EXPECT_EQ(After.Columns.back().Max, 299);
        ASSERT_EQ(After.Gaps.size(), 1u);
        EXPECT_EQ(After.Gaps[0].FromMs, T0 + 299500);
    }

    // Restarted while the reader was idle: its first read after finds the connection gone and makes it again.
    ASSERT_TRUE(Server->Stop());
    ASSERT_TRUE(Server->Start());
    ASSERT_TRUE(Read(After, RowsAfter, Error)) << Error.toStdString();
    EXPECT_EQ(RowsAfter, RowsBefore);
}

}  // namespace
