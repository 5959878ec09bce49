#include "HistoryTestFiles.h"
#include "history/HistoryOpen.h"
#include "history/SqliteStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

namespace {

constexpr qint64 T0 = 1765000000000;

class SqliteStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<THistoryStore> Open(const QString& Panel = QStringLiteral("plant.scope"), bool Read = false)
    {
        QString Error;
        auto Store = OpenHistoryStore({File, Panel, Read}, Error);
        EXPECT_TRUE(Store) << Error.toStdString();
        return Store;
    }
    void Write(THistoryStore& Store, THistoryBatch Batch)
    {
        THistoryFault Fault;
        ASSERT_TRUE(Store.Write(Batch, Fault)) << Fault.Message.toStdString();
    }
    // Runs SQL on the file through a connection of its own.
    void Exec(const char* Sql)
    {
        sqlite3* Db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(File).constData(), &Db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Db);
        sqlite3_close(Db);
    }

    QTemporaryDir Dir;
    QString File = Dir.filePath(QStringLiteral("deep/er/plant.sqlite"));
};

TEST_F(SqliteStoreTest, RowsComeBackInTimeOrderWithTheirQualityChanges)
{
    auto Store = Open();
    ASSERT_TRUE(Store);
    Write(*Store, {{ValueRow(T0 + 5, "b", -1.25), ValueRow(T0 + 1, "a", 0.1),
                    QualityRow(T0 + 7, "a", TValueQuality::Stale, "нет значений"), ValueRow(T0 + 9, "a", 1e300)},
                   {{T0 + 8, "a", "raise", "alarm", 95.5, "", "=SUM(A1)"}}});
    // Rows of one indicator in one millisecond: all kept in their order, each a millisecond on.
    Write(*Store,
          {{ValueRow(T0 + 9, "a", 2.0), QualityRow(T0 + 9, "a", TValueQuality::Bad), ValueRow(T0 + 9, "a", 3.0)}, {}});
    const std::vector<THistoryRow> Expected = {ValueRow(T0 + 1, "a", 0.1),
                                               ValueRow(T0 + 5, "b", -1.25),
                                               QualityRow(T0 + 7, "a", TValueQuality::Stale, "нет значений"),
                                               ValueRow(T0 + 9, "a", 1e300),
                                               ValueRow(T0 + 10, "a", 2.0),
                                               QualityRow(T0 + 11, "a", TValueQuality::Bad),
                                               ValueRow(T0 + 12, "a", 3.0)};
    EXPECT_EQ(AllRows(*Store), Expected);

    THistoryQuery OnlyA = Query({}, {"a"});
    OnlyA.FromMs = T0 + 2;
    OnlyA.ToMs = T0 + 11;
    EXPECT_EQ(AllRows(*Store, OnlyA), (std::vector<THistoryRow>{Expected[2], Expected[3], Expected[4]}));

    std::vector<THistoryJournalRow> Journal;
    QString Error;
    ASSERT_TRUE(Store->ReadJournal({}, Journal, Error));
    ASSERT_EQ(Journal.size(), 1u);
    EXPECT_EQ(Journal[0], (THistoryJournalRow{T0 + 8, "a", "raise", "alarm", 95.5, "", "=SUM(A1)"}));
}

TEST_F(SqliteStoreTest, FileAndFolderAreTheUsersAlone)
{
    auto Store = Open();
    ASSERT_TRUE(Store);
    Write(*Store, {{ValueRow(T0, "a", 1)}, {}});
    for (const QString& Name : {File, File + "-wal"}) {
        struct stat St {};
        ASSERT_EQ(::stat(QFile::encodeName(Name).constData(), &St), 0) << Name.toStdString();
        EXPECT_EQ(St.st_mode & 0777, 0600u) << Name.toStdString();
    }
    struct stat Folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(File).absolutePath()).constData(), &Folder), 0);
    EXPECT_EQ(Folder.st_mode & 0777, 0700u);
}

TEST_F(SqliteStoreTest, PanelsSharingAFileReadTheirOwnRows)
{
    {
        auto A = Open(QStringLiteral("east"));
        ASSERT_TRUE(A);
        Write(*A, {{ValueRow(T0, "p", 1)}, {{T0, "p", "raise", "alarm", 1, "", ""}}});
    }
    {
        auto B = Open(QStringLiteral("west"));
        ASSERT_TRUE(B);
        Write(*B, {{ValueRow(T0 + 1, "p", 2)}, {}});
    }
    auto Reader = Open(QStringLiteral("west"), true);
    ASSERT_TRUE(Reader);
    EXPECT_EQ(AllRows(*Reader, Query("east")), std::vector<THistoryRow>{ValueRow(T0, "p", 1)});
    EXPECT_EQ(AllRows(*Reader, Query("west")), std::vector<THistoryRow>{ValueRow(T0 + 1, "p", 2)});
    TTrend Trend;
    QString Error;
    ASSERT_TRUE(Reader->ReadTrend("p", T0, T0 + 10, 10, Trend, Error));
    ASSERT_EQ(Trend.Columns.size(), 1u);
    EXPECT_EQ(Trend.Columns[0].Max, 2);
    std::vector<THistoryCounts> Counts;
    QStringList Problems;
    ASSERT_TRUE(Reader->Check(Counts, Problems, Error));
    EXPECT_TRUE(Problems.isEmpty());
    ASSERT_EQ(Counts.size(), 2u);
    EXPECT_EQ(Counts[0].Panel, "east");
    EXPECT_EQ(Counts[0].Values, 1);
    EXPECT_EQ(Counts[0].JournalRows, 1);
    // Nothing written by a reader, nothing made for it.
    THistoryFault Fault;
    EXPECT_FALSE(Reader->Write({{ValueRow(T0 + 2, "p", 3)}, {}}, Fault));
}

TEST_F(SqliteStoreTest, TrendKeepsEverySpikeAndShowsGaps)
{
    auto Store = Open();
    ASSERT_TRUE(Store);
    THistoryBatch Batch;
    for (int I = 0; I < 90000; ++I)
        Batch.Rows.push_back(ValueRow(T0 + I, "p", I == 31337 ? 1000.0 : I == 77777 ? -500.0 : (I % 7) * 0.1));
    // Offline from 50 s with no values until 60 s; bad from 90 s to the end.
    Batch.Rows.erase(Batch.Rows.begin() + 50000, Batch.Rows.begin() + 60000);
    Batch.Rows.insert(Batch.Rows.begin() + 50000, QualityRow(T0 + 50000, "p", TValueQuality::Offline, "нет связи"));
    Batch.Rows.push_back(QualityRow(T0 + 90000, "p", TValueQuality::Bad));
    Write(*Store, Batch);

    TTrend Trend;
    QString Error;
    ASSERT_TRUE(Store->ReadTrend("p", T0, T0 + 100000, 300, Trend, Error)) << Error.toStdString();
    EXPECT_LE(Trend.Columns.size(), 300u);
    EXPECT_GE(Trend.Columns.size(), 230u);  // none where there were no values
    qint64 Count = 0;
    for (const TTrendColumn& C : Trend.Columns) {
        Count += C.Count;
        const bool HasSpike = T0 + 31337 >= C.FromMs && T0 + 31337 < C.FromMs + Trend.StepMs;
        const bool HasDip = T0 + 77777 >= C.FromMs && T0 + 77777 < C.FromMs + Trend.StepMs;
        EXPECT_DOUBLE_EQ(C.Max, HasSpike ? 1000.0 : 0.6) << C.FromMs - T0;
        EXPECT_DOUBLE_EQ(C.Min, HasDip ? -500.0 : 0.0) << C.FromMs - T0;
    }
    EXPECT_EQ(Count, 90000 - 10000);
    const std::vector<std::tuple<qint64, qint64, TValueQuality>> Gaps = {
        {T0 + 50000, T0 + 60000, TValueQuality::Offline}, {T0 + 90000, T0 + 100000, TValueQuality::Bad}};
    ASSERT_EQ(Trend.Gaps.size(), Gaps.size());
    for (std::size_t I = 0; I < Gaps.size(); ++I)
        EXPECT_EQ(std::tuple(Trend.Gaps[I].FromMs, Trend.Gaps[I].ToMs, Trend.Gaps[I].Quality), Gaps[I]);

    // A range that starts inside a gap begins with it.
    ASSERT_TRUE(Store->ReadTrend("p", T0 + 55000, T0 + 56000, 10, Trend, Error));
    ASSERT_EQ(Trend.Gaps.size(), 1u);
    EXPECT_EQ(Trend.Gaps[0].FromMs, T0 + 55000);
    EXPECT_EQ(Trend.Gaps[0].ToMs, T0 + 56000);
}

TEST_F(SqliteStoreTest, RetentionRemovesOldRowsInSteps)
{
    auto Store = Open();
    ASSERT_TRUE(Store);
    THistoryBatch Batch;
    for (int I = 0; I < 300; ++I) {
        Batch.Rows.push_back(ValueRow(T0 + I, I % 2 ? "a" : "b", I));
        if (I == 10)
            Batch.Rows.push_back(QualityRow(T0 + 10, "a", TValueQuality::Stale));
    }
    Batch.Journal.push_back({T0 + 10, "a", "raise", "warning", 1, "", ""});
    Batch.Journal.push_back({T0 + 290, "a", "ack", "warning", std::nullopt, "", ""});
    Write(*Store, Batch);
    qint64 Removed = 0;
    qint64 Total = 0;
    THistoryFault Fault;
    do {
        ASSERT_TRUE(Store->Prune(T0 + 200, 40, Removed, Fault));
        EXPECT_LE(Removed, 40);
        Total += Removed;
    } while (Removed > 0);
    EXPECT_EQ(Total, 200 + 1 + 1);
    const std::vector<THistoryRow> Rows = AllRows(*Store);
    ASSERT_EQ(Rows.size(), 100u);
    EXPECT_EQ(Rows.front().TimeMs, T0 + 200);
    std::vector<THistoryJournalRow> Journal;
    QString Error;
    ASSERT_TRUE(Store->ReadJournal({}, Journal, Error));
    ASSERT_EQ(Journal.size(), 1u);
    EXPECT_EQ(Journal[0].Event, "ack");
}

// Each store the program must not use: refused with a reason naming the file and the fault, and
// the file as it was.
TEST_F(SqliteStoreTest, StoresItMustNotUseAreRefusedAndLeftAlone)
{
    struct TCase {
        const char* Name;
        std::function<void()> Make;
        const char* Reason;
    };
    const auto Seeded = [this](const char* Sql) {
        return [this, Sql] {
            Open().reset();
            Exec(Sql);
        };
    };
    const std::vector<TCase> Cases = {
        {"newer schema", Seeded("PRAGMA user_version = 2"), "новее"},
        {"another program's",
         [this] {
             QDir().mkpath(QFileInfo(File).absolutePath());
             Exec("CREATE TABLE t(x)");
         },
         "другой программы"},
        {"not a database",
         [this] {
             QDir().mkpath(QFileInfo(File).absolutePath());
             QFile F(File);
             ASSERT_TRUE(F.open(QIODevice::WriteOnly));
             F.write(QByteArray(8192, 'x'));
         },
         "повреждён"},
        {"read-only",
         [this, Seeded] {
             Seeded("PRAGMA journal_mode = DELETE")();
             QFile::setPermissions(File, QFile::ReadOwner | QFile::ReadUser);
         },
         "только для чтения"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        QDir(QFileInfo(File).absolutePath()).removeRecursively();
        C.Make();
        const QByteArray Before = FileBytes(File);
        QString Error;
        EXPECT_FALSE(OpenHistoryStore({File, "plant.scope", false}, Error));
        EXPECT_TRUE(Error.contains(File)) << Error.toStdString();
        EXPECT_TRUE(Error.contains(QString::fromUtf8(C.Reason))) << Error.toStdString();
        EXPECT_EQ(FileBytes(File), Before);
        EXPECT_FALSE(QFileInfo::exists(File + "-wal"));
        QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_F(SqliteStoreTest, AStoreLockedByAnotherProgramIsRefused)
{
    {
        // One writer a file: a second is refused while readers still read.
        auto First = Open();
        ASSERT_TRUE(First);
        QString Error;
        EXPECT_FALSE(OpenHistoryStore({File, "other.scope", false}, Error));
        EXPECT_TRUE(Error.contains(File) && Error.contains(QStringLiteral("занят"))) << Error.toStdString();
        EXPECT_TRUE(OpenHistoryStore({File, "other.scope", true}, Error)) << Error.toStdString();
    }
    sqlite3* Holder = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(File).constData(), &Holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    QString Error;
    EXPECT_FALSE(OpenHistoryStore({File, "plant.scope", false}, Error));
    EXPECT_TRUE(Error.contains(File) && Error.contains(QStringLiteral("занят другой программой")))
        << Error.toStdString();
    sqlite3_exec(Holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(Holder);
}

TEST(HistoryFile, DefaultFileIsPerDesignPath)
{
    QTemporaryDir Data;
    qputenv("XDG_DATA_HOME", Data.path().toUtf8());
    const QString A = DefaultHistoryFile(QStringLiteral("/plants/east/pump.scope"));
    const QString B = DefaultHistoryFile(QStringLiteral("/plants/west/pump.scope"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_NE(A, B);
    const QRegularExpression Shape(QRegularExpression::escape(Data.path())
                                   + QStringLiteral("/scopebench/history/pump-[0-9a-f]{8}\\.sqlite"));
    EXPECT_TRUE(Shape.match(A).hasMatch()) << A.toStdString();
    EXPECT_EQ(DefaultPanelName(QStringLiteral("/plants/east/pump.scope")), "pump.scope");
}

}  // namespace

namespace {

// A long range reads whole minutes: a spike and the counts survive, across batches that share a minute.
TEST_F(SqliteStoreTest, LongTrendsKeepSpikesThroughTheMinutes)
{
    auto Store = Open();
    ASSERT_TRUE(Store);
    const qint64 Start = T0 - T0 % 60000;
    for (int Half = 0; Half < 2; ++Half) {
        THistoryBatch Batch;
        for (int I = Half * 54001; I < (Half + 1) * 54001 && I < 108000; ++I)
            Batch.Rows.push_back(ValueRow(Start + I * 100LL, "p", I == 77777 ? 1e6 : I == 3 ? -1e6 : I % 10));
        Write(*Store, Batch);
    }
    TTrend Trend;
    QString Error;
    ASSERT_TRUE(Store->ReadTrend("p", Start + 30000, Start + 3 * 3600000, 60, Trend, Error)) << Error.toStdString();
    EXPECT_EQ(Trend.FromMs, Start);
    EXPECT_EQ(Trend.StepMs, 180000);
    ASSERT_EQ(Trend.Columns.size(), 60u);
    qint64 Count = 0;
    for (std::size_t I = 0; I < Trend.Columns.size(); ++I) {
        const TTrendColumn& C = Trend.Columns[I];
        EXPECT_EQ(C.FromMs, Start + qint64(I) * 180000);
        EXPECT_DOUBLE_EQ(C.Max, I == 7777700 / 180000 ? 1e6 : 9.0) << I;
        EXPECT_DOUBLE_EQ(C.Min, I == 0 ? -1e6 : 0.0) << I;
        Count += C.Count;
    }
    EXPECT_EQ(Count, 108000);
}

}  // namespace
