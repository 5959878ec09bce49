/*
 * Tests the history writer end to end: events go in through Taken and AddJournal, the writer
 * commits them to a SQLite store and reports through OnFault, OnResumed and OnCommitted, and a
 * second store opened on the same file checks what landed. The tests expect those reports on the
 * test thread, so WaitFor keeps processing events while it polls. The disk-full fixture mounts a 1
 * MB tmpfs and fills it, then checks that waiting values survive, that the oldest past MaxWaiting
 * are dropped and that the drop is journaled.
 */
#include "HistoryTestFiles.h"
#include "history/HistoryOpen.h"
#include "history/HistoryWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Within the retention, which runs as soon as the writer starts.
const qint64 T0 = QDateTime::currentMSecsSinceEpoch() - 3600000;

// Polls Done every 2 ms while processing Qt events, and returns false once TimeoutMs passes; with
// a Done that is always false it works as a sleep that still delivers events.
template <class TDone> bool WaitFor(TDone Done, int TimeoutMs = 10000)
{
    const QDeadlineTimer Deadline(TimeoutMs);
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

void Feed(THistoryWriter& Writer, const TLiveEvent& E)
{
    Writer.Taken(TFedEvent{E, E.Value ? std::optional<long double>(*E.Value) : std::nullopt, TFedZone::None});
}

TLiveEvent Value(qint64 WallMs, const QString& Id, double V, bool QualityChanged = false)
{
    TLiveEvent E;
    E.Id = Id;
    E.Value = V;
    E.Quality = TValueQuality::Good;
    E.QualityChanged = QualityChanged;
    E.WallMs = WallMs;
    return E;
}

// Records the writer's reports: each fault text, the number of resumes, the latest committed count
// and the thread that the last fault or commit came on. The callbacks capture this, so the struct
// must outlive their use.
struct TWriterEvents {
    QStringList Faults;
    int Resumed = 0;
    qint64 Committed = 0;
    QThread* Thread = nullptr;  // where the last call came on
    void Follow(THistoryWriter& W)
    {
        W.OnFault = [this](const QString& Text) {
            Faults << Text;
            Thread = QThread::currentThread();
        };
        W.OnResumed = [this] { ++Resumed; };
        W.OnCommitted = [this](qint64 N) {
            Committed = N;
            Thread = QThread::currentThread();
        };
    }
};

std::unique_ptr<THistoryStore> OpenStore(const QString& File, bool Read = false)
{
    QString Error;
    auto Store = OpenHistoryStore({File, "plant.scope", Read}, Error);
    // A failed open is recorded as a test failure but still returns null, so callers ASSERT on the
    // result.
    EXPECT_TRUE(Store) << Error.toStdString();
    return Store;
}

TEST(HistoryWriter, CommitsEveryValueQualityAndJournalRowOffTheUiThread)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath("h.sqlite");
    auto Store = OpenStore(File);
    ASSERT_TRUE(Store);
    THistoryWriter Writer(std::move(Store), {});
    TWriterEvents Events;
    Events.Follow(Writer);

    // A lost connection: Offline with a reason and a quality change but no value, expected back as
    // a quality row.
    TLiveEvent Lost;
    Lost.Id = "a";
    Lost.Quality = TValueQuality::Offline;
    Lost.QualityChanged = true;
    Lost.Reason = "нет связи";
    Lost.WallMs = T0;
    Feed(Writer, Lost);
    // A value that also marks a quality change must give a single value row at T0 + 5, as the
    // expected rows show.
    Feed(Writer, Value(T0 + 5, "a", 1.5, true));
    TLiveEvent Nothing;  // neither a value nor a change: nothing kept
    Nothing.Id = "a";
    Nothing.WallMs = T0 + 6;
    Feed(Writer, Nothing);
    // 20000 values over ids i0 to i3, four per millisecond, so each id gets 5000; for example, I =
    // 7 goes to i3 at T0 + 11.
    for (int I = 0; I < 20000; ++I)
        Feed(Writer, Value(T0 + 10 + I / 4, QStringLiteral("i%1").arg(I % 4), I));
    Writer.AddJournal({T0 + 7, "a", "raise", "alarm", 1.5, "", ""});

    // Committed within a second or so of the last value, told on this thread.
    ASSERT_TRUE(WaitFor([&] { return Events.Committed == 20000 + 2 + 1; }, 3000)) << Events.Committed;
    EXPECT_EQ(Events.Thread, QThread::currentThread());
    EXPECT_TRUE(Events.Faults.isEmpty());

    auto Reader = OpenStore(File, true);
    ASSERT_TRUE(Reader);
    // Only id a is asked for, so none of the 20000 i rows appear.
    const std::vector<THistoryRow> Rows = AllRows(*Reader, Query({}, {"a"}));
    EXPECT_EQ(Rows, (std::vector<THistoryRow>{QualityRow(T0, "a", TValueQuality::Offline, "нет связи"),
                                              ValueRow(T0 + 5, "a", 1.5)}));
    EXPECT_EQ(AllRows(*Reader, Query({}, {"i3"})).size(), 5000u);
    std::vector<THistoryJournalRow> Journal;
    QString Error;
    ASSERT_TRUE(Reader->ReadJournal({}, Journal, Error));
    EXPECT_EQ(Journal.size(), 1u);
}

// A full disk of the test's own: values wait, the fault is told, writing resumes when space comes
// back, and past the bound the oldest rows go and their count is journaled.
class HistoryDiskFull : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without mount rights the test is skipped, not failed, and Mounted stays false, so
        // TearDown has nothing to unmount.
        Mount = Dir.filePath("small");
        QDir().mkpath(Mount);
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", Mount}) != 0)
            GTEST_SKIP() << "a small filesystem needs mount rights (CI runs as root)";
        Mounted = true;
    }
    void TearDown() override
    {
        if (Mounted)
            QProcess::execute("umount", {Mount});
    }
    // Fills the filesystem; the filler's name.
    QString Fill()
    {
        QFile Filler(Mount + "/filler");
        EXPECT_TRUE(Filler.open(QIODevice::WriteOnly));
        // Writes 4 KB chunks until a write comes up short or 1024 chunks (four times the 1 MB
        // tmpfs) are written, flushing each chunk before the next is tried.
        const QByteArray Chunk(4096, 'f');
        for (int I = 0; I < 1024 && Filler.write(Chunk) == Chunk.size(); ++I)
            Filler.flush();
        Filler.close();
        return Filler.fileName();
    }

    QTemporaryDir Dir;
    QString Mount;
    bool Mounted = false;
};

TEST_F(HistoryDiskFull, ValuesWaitAndAreWrittenWhenSpaceReturns)
{
    const QString File = Mount + "/h.sqlite";
    auto Store = OpenStore(File);
    ASSERT_TRUE(Store);
    THistoryWriter::TOptions Options;
    // Short batch and retry times keep the test quick. A MaxWaiting of 30000 is below the 40000
    // values fed while the disk is full, so some rows must be dropped.
    Options.BatchMs = 20;
    Options.RetryMs = 50;
    Options.MaxWaiting = 30000;
    // Held by pointer so that it can be destroyed before the store is read back.
    auto Writer = std::make_unique<THistoryWriter>(std::move(Store), Options);
    TWriterEvents Events;
    Events.Follow(*Writer);
    // The store is opened before the disk is filled, so only later commits run into the full disk.
    const QString Filler = Fill();

    int Sent = 0;
    // Enough rows that a commit needs pages the disk no longer has.
    while (Events.Faults.isEmpty() && Sent < 200000) {
        for (int I = 0; I < 1000; ++I, ++Sent)
            Feed(*Writer, Value(T0 + Sent, "p", Sent * 0.5));
        WaitFor([] { return false; }, 20);
    }
    ASSERT_FALSE(Events.Faults.isEmpty());
    // The fault must name the file and carry the Russian text for no space left on disk.
    EXPECT_TRUE(Events.Faults.front().contains(File) && Events.Faults.front().contains("нет места на диске"))
        << Events.Faults.front().toStdString();
    // More than the bound arrives while the disk is full.
    for (int I = 0; I < 40000; ++I, ++Sent)
        Feed(*Writer, Value(T0 + Sent, "p", Sent * 0.5));
    // Freeing the filler gives the writer room again; OnResumed reports that it wrote.
    ASSERT_TRUE(QFile::remove(Filler));
    ASSERT_TRUE(WaitFor([&] { return Events.Resumed > 0; })) << Events.Faults.size();
    Writer.reset();

    auto Reader = OpenStore(File, true);
    ASSERT_TRUE(Reader);
    std::vector<THistoryJournalRow> Journal;
    QString Error;
    ASSERT_TRUE(Reader->ReadJournal({}, Journal, Error));
    ASSERT_EQ(Journal.size(), 1u);
    EXPECT_EQ(Journal[0].Event, "lost");
    // The journal entry's value is the number of dropped rows.
    const qint64 Dropped = qint64(Journal[0].Value.value_or(0));
    EXPECT_GT(Dropped, 0);
    const std::vector<THistoryRow> Rows = AllRows(*Reader);
    // Every value sent is either kept or counted as dropped.
    EXPECT_EQ(qint64(Rows.size()) + Dropped, Sent);
    // What was dropped is the oldest of what waited: what is kept runs to the last value sent.
    ASSERT_FALSE(Rows.empty());
    // For example, with Sent = 241000 the last row is at T0 + 240999 with value 120499.5, so the
    // drops came from the oldest end.
    EXPECT_EQ(Rows.back(), ValueRow(T0 + Sent - 1, "p", (Sent - 1) * 0.5));
}

}  // namespace
