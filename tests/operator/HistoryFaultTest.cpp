// scopebench-panel keeping history under faults, fed 20,000 values a second over 100 indicators by
// a real mosquitto, each value its indicator's running count, so that what a store holds is told
// against what was sent and against what the panel recorded on receipt: killed with SIGKILL, its disk full, its PostgreSQL server stopped and
// started again, and a server that is away when the panel starts. CI runs the short forms (a few
// kills, seconds of each fault); SCOPEBENCH_HISTORY_FAULTS=full the full ones (20 kills, 30 s of a
// full disk, 60 s of outage, past the bound of waiting rows), as `make soak-live` does.
#include "../history/PostgresServer.h"
#include "CountingPublisher.h"
#include "WebProbe.h"
#include "design/DesignFile.h"
#include "history/HistoryOpen.h"
#include "support/MosquittoBroker.h"
#include "support/TestPictures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

constexpr int Indicators = 100;
constexpr int RoundsPerSecond = 200;      // 20,000 values a second over the 100
constexpr qint64 WaitingBound = 1000000;  // rows the writer holds while the store takes none (docs/history.md)
const QString Panel = QStringLiteral("faults");

bool Full()
{
    return qgetenv("SCOPEBENCH_HISTORY_FAULTS") == "full";
}

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Runs the event loop for Ms.
void Pause(int Ms)
{
    WaitUntil([] { return false; }, Ms);
}

// Each indicator's kept values (its running counts), sorted; empty when the store did not open.
struct TKept {
    std::vector<std::vector<qint64>> Values;
    std::vector<THistoryJournalRow> Journal;
    QStringList Problems;
    QString Error;
    qint64 Rows() const
    {
        qint64 N = 0;
        for (const auto& V : Values)
            N += qint64(V.size());
        return N;
    }
    qint64 Last(int I) const { return Values.at(I).empty() ? -1 : Values[I].back(); }
    // Kept values of indicator I in [From, To).
    qint64 Within(int I, qint64 From, qint64 To) const
    {
        const auto& V = Values.at(I);
        return std::lower_bound(V.begin(), V.end(), To) - std::lower_bound(V.begin(), V.end(), From);
    }
    qint64 Lost() const
    {
        qint64 N = 0;
        for (const THistoryJournalRow& J : Journal)
            if (J.Event == QLatin1String("lost"))
                N += qint64(J.Value.value_or(0));
        return N;
    }
};

TKept ReadKept(const QString& Target, int Count = Indicators, bool Checked = false)
{
    TKept K;
    auto Store = OpenHistoryStore({Target, Panel, true}, K.Error);
    if (!Store)
        return K;
    std::vector<THistoryCounts> Counts;
    if (Checked && !Store->Check(Counts, K.Problems, K.Error))
        return K;
    K.Values.resize(Count);
    for (int I = 0; I < Count; ++I) {
        THistoryQuery Q;
        Q.Panel = Panel;
        Q.Ids = {QStringLiteral("i%1").arg(I)};
        auto& V = K.Values[I];
        if (!Store->ReadRows(
                Q,
                [&V](const THistoryRow& R) {
                    if (R.Value)
                        V.push_back(qint64(*R.Value));
                    return true;
                },
                K.Error))
            return K;
        std::sort(V.begin(), V.end());
    }
    if (Store->ReadJournal({Panel, {}}, K.Journal, K.Error))
        K.Error.clear();
    return K;
}

// The values missing between an indicator's first and last kept, and in how many runs.
struct THoles {
    qint64 Missing = 0;
    int Runs = 0;
};

THoles Holes(const std::vector<qint64>& V, qint64 From = std::numeric_limits<qint64>::min())
{
    THoles H;
    for (std::size_t I = 1; I < V.size(); ++I)
        if (V[I] > V[I - 1] + 1 && V[I - 1] >= From) {
            H.Missing += V[I] - V[I - 1] - 1;
            ++H.Runs;
        }
    return H;
}

// Each indicator's values as the panel recorded them on receipt (--record), sorted: what it was
// given to keep. A line cut short by a kill is left out.
std::vector<std::vector<qint64>> ReadRecorded(const QString& FileName)
{
    std::vector<std::vector<qint64>> Values(Indicators);
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return Values;
    while (!File.atEnd()) {
        const QByteArray Line = File.readLine();
        const QList<QByteArray> Fields = Line.trimmed().split(',');
        bool Whole = Line.endsWith('\n') && Fields.size() == 4 && Fields[1].startsWith('i') && Fields[3] == "good";
        const int I = Whole ? Fields[1].mid(1).toInt(&Whole) : -1;
        const qint64 V = Whole ? Fields[2].toLongLong(&Whole) : -1;
        if (Whole && I >= 0 && I < Indicators)
            Values[std::size_t(I)].push_back(V);
    }
    for (auto& V : Values)
        std::sort(V.begin(), V.end());
    return Values;
}

// Recorded values of an indicator (those below Below) that the store does not keep, and kept
// values that were never recorded.
struct TDifference {
    qint64 NotKept = 0;
    qint64 NotRecorded = 0;
};

TDifference Difference(const std::vector<qint64>& Recorded, const std::vector<qint64>& Kept,
                       qint64 Below = std::numeric_limits<qint64>::max())
{
    TDifference D;
    for (const qint64 V : Recorded)
        if (V < Below && !std::binary_search(Kept.begin(), Kept.end(), V))
            ++D.NotKept;
    for (const qint64 V : Kept)
        if (V < Below && !std::binary_search(Recorded.begin(), Recorded.end(), V))
            ++D.NotRecorded;
    return D;
}

quint16 FreePort()
{
    QTcpServer Server;
    return Server.listen(QHostAddress::LocalHost, 0) ? Server.serverPort() : 0;
}

// A panel of 100 line indicators, each bound to its own topic with the value as the payload, a
// mosquitto that holds every QoS 1 message for it, and the publisher already sending.
class HistoryFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteBytes(Path("plant.jpg"), EncodeJpeg(SmoothPicture(1000, 700), 90, false)));
        TScopeDesign D;
        D.Picture = Path("plant.jpg");
        for (int I = 0; I < Indicators; ++I) {
            TIndicatorDesign Item;
            Item.Id = QStringLiteral("i%1").arg(I);
            Item.Kind = skLine;
            Item.Compact = true;
            Item.Left = 10 + I % 10 * 95;
            Item.Top = 10 + I / 10 * 65;
            Item.Range = {0, 4000000, -1, -2, 3900000, 3950000};
            Item.Source = TSourceDesign{QStringLiteral("fault/i%1").arg(I), QString(), 0};
            D.Indicators.push_back(Item);
        }
        TDesignError DesignError;
        ASSERT_TRUE(SaveDesign(D, Path("plant.scope"), DesignError)) << DesignError.Message.toStdString();
        TMosquittoBroker::TConfig Config;
        Config.MaxQueued = 0;
        QString Error;
        ASSERT_TRUE(Broker.Start(Config, Error)) << Error.toStdString();
        ASSERT_TRUE(Publisher.Start(Broker.Port(), QStringLiteral("fault/i"), Indicators, RoundsPerSecond, Error))
            << Error.toStdString();
    }
    void TearDown() override
    {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(10000);
        }
        Publisher.Stop();
        EXPECT_FALSE(Publisher.Failed());
    }
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
    QString Recording() const { return Path(QStringLiteral("received-%1.csv").arg(Starts)); }

    // Each start records what it receives into a file of its own (Recording()).
    void StartPanel(const QString& History)
    {
        ++Starts;
        Port = FreePort();
        Err.clear();
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Program.setProcessEnvironment(Env);
        Program.start(QStringLiteral(PANEL_PROGRAM),
                      {Path("plant.scope"), "--headless", "--mqtt", Broker.Url(), "--qos", "1", "--http",
                       QStringLiteral("127.0.0.1:%1").arg(Port), "--history", History, "--panel-name", Panel,
                       "--record", Recording()});
        ASSERT_TRUE(Program.waitForStarted(10000));
    }
    // What the panel has said on its error stream so far.
    QString Said()
    {
        Err += QString::fromUtf8(Program.readAllStandardError());
        return Err;
    }
    // The value the panel shows for indicator I (/state.json); -1 when none or no answer.
    qint64 Shown(int I = 0)
    {
        // Not listening yet: refused at once, where the exchange would wait out its time.
        QTcpSocket Probe;
        Probe.connectToHost(QHostAddress::LocalHost, Port);
        if (!Probe.waitForConnected(5000))
            return -1;
        Probe.abort();
        const THttpAnswer A = Exchange(Port, RequestHead("/state.json"), 5000);
        const QJsonArray Items = QJsonDocument::fromJson(A.Body).object().value("indicators").toArray();
        for (const QJsonValue& Item : Items)
            if (Item.toObject().value("id").toString() == QStringLiteral("i%1").arg(I))
                return Item.toObject().value("value").isDouble() ? qint64(Item.toObject().value("value").toDouble())
                                                                 : -1;
        return -1;
    }
    bool WaitShown()
    {
        return WaitUntil([&] { return Shown() >= 0; }, 20000);
    }
    // Waits until the store holds indicator 0's value Value (the writer has got that far).
    bool WaitKept(const QString& Target, qint64 Value, int Ms)
    {
        return WaitUntil(
            [&] {
                const TKept K = ReadKept(Target, 1);
                return !K.Values.empty() && K.Last(0) >= Value;
            },
            Ms);
    }
    // SIGTERM; the exit status.
    int EndPanel()
    {
        Program.terminate();
        EXPECT_TRUE(Program.waitForFinished(30000));
        Said();
        return Program.exitStatus() == QProcess::NormalExit ? Program.exitCode() : -1;
    }

    QTemporaryDir Dir;
    TMosquittoBroker Broker;
    TCountingPublisher Publisher;
    QProcess Program;
    quint16 Port = 0;
    int Starts = 0;
    QString Err;
};

// Killed with SIGKILL at random moments while it writes: the store always opens, SQLite's
// integrity check passes, and every value sent more than 2 s before the kill is kept, from the
// first the run received on, without a hole.
TEST_F(HistoryFaults, AKilledPanelKeepsEveryValueOlderThanTwoSeconds)
{
    const QString File = Path("killed.sqlite");
    const int Rounds = Full() ? 20 : 3;
    std::mt19937 Random(std::random_device{}());
    qint64 PreviousKill = 0, Checked = 0, WorstTailMs = 0;
    for (int Round = 0; Round < Rounds; ++Round) {
        SCOPED_TRACE(Round);
        StartPanel(File);
        ASSERT_TRUE(WaitShown()) << Said().toStdString();
        Pause(Full() ? std::uniform_int_distribution<int>(2500, 8000)(Random)
                     : std::uniform_int_distribution<int>(2200, 3500)(Random));
        const qint64 KilledMs = NowMs();
        Program.kill();
        ASSERT_TRUE(Program.waitForFinished(10000));

        const TKept K = ReadKept(File, Indicators, true);
        ASSERT_TRUE(K.Error.isEmpty()) << K.Error.toStdString();
        EXPECT_TRUE(K.Problems.isEmpty()) << K.Problems.join("; ").toStdString();
        const qint64 From = Publisher.SentBy(PreviousKill), Due = Publisher.SentBy(KilledMs - 2000);
        for (int I = 0; I < Indicators; ++I) {
            const auto& V = K.Values[I];
            // The round's first kept value: nothing sent before the last kill reaches this run.
            const auto First = std::lower_bound(V.begin(), V.end(), From);
            ASSERT_TRUE(First != V.end() && *First < Due) << "i" << I << ": nothing older than 2 s kept";
            const qint64 Kept = K.Within(I, *First, Due);
            EXPECT_EQ(Kept, Due - *First) << "i" << I << ": values sent 2 s before the kill missing";
            Checked += Kept;
            // How far before the kill the first value not kept had been sent.
            const qint64 Next = K.Last(I) + 1;
            if (Next < Publisher.SentBy(KilledMs))
                WorstTailMs = std::max(WorstTailMs, KilledMs - Publisher.SentAt(Next));
        }
        // And against what the panel recorded on receipt.
        const auto Recorded = ReadRecorded(Recording());
        for (int I = 0; I < Indicators; ++I) {
            EXPECT_FALSE(Recorded[I].empty()) << "i" << I;
            EXPECT_EQ(Difference(Recorded[I], K.Values[I], Due).NotKept, 0)
                << "i" << I << ": received more than 2 s before the kill, not kept";
        }
        PreviousKill = KilledMs;
    }
    std::printf("история: убийств SIGKILL при 20 000 значений/с: %d; хранилище каждый раз открылось целым; все %lld "
                "значений, отправленных раньше чем за 2 с до убийства, сохранены; самое старое несохранённое "
                "отправлено за %lld мс до убийства\n",
                Rounds, static_cast<long long>(Checked), static_cast<long long>(WorstTailMs));
}

// A small filesystem of the test's own fills up: the values keep showing, the panel says history
// is not being written and why, writing resumes when space returns, and nothing is lost.
TEST_F(HistoryFaults, AFullDiskCostsNothingAndWritingResumes)
{
    const QString Mount = Path("small");
    QDir().mkpath(Mount);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64m", "tmpfs", Mount}) != 0)
        GTEST_SKIP() << "a small filesystem needs mount rights (CI runs as root)";
    struct TUnmount {
        QString Mount;
        ~TUnmount() { QProcess::execute("umount", {"-l", Mount}); }
    } Unmount{Mount};
    const QString File = Mount + "/h.sqlite";
    StartPanel(File);
    ASSERT_TRUE(WaitShown()) << Said().toStdString();
    ASSERT_TRUE(WaitKept(File, 1, 20000));

    QFile Filler(Mount + "/filler");
    ASSERT_TRUE(Filler.open(QIODevice::WriteOnly));
    const QByteArray Chunk(65536, 'f');
    while (Filler.write(Chunk) == Chunk.size() && Filler.flush()) {}
    Filler.close();
    const QString Notice = QStringLiteral("История «%1» не записывается: нет места на диске.").arg(File);
    ASSERT_TRUE(WaitUntil([&] { return Said().contains(Notice); }, 30000)) << Said().toStdString();
    const qint64 FullMs = NowMs();
    const qint64 ShownThen = Shown();
    Pause(Full() ? 30000 : 3000);
    EXPECT_GT(Shown(), ShownThen) << "the values stopped while the disk was full";

    ASSERT_TRUE(QFile::remove(Filler.fileName()));
    const qint64 FreedMs = NowMs();
    ASSERT_TRUE(WaitKept(File, Publisher.SentBy(FreedMs), 60000)) << "writing did not resume";
    const qint64 EndMs = NowMs();
    EXPECT_EQ(EndPanel(), 0) << Said().toStdString();

    const TKept K = ReadKept(File, Indicators, true);
    ASSERT_TRUE(K.Error.isEmpty()) << K.Error.toStdString();
    EXPECT_TRUE(K.Problems.isEmpty()) << K.Problems.join("; ").toStdString();
    EXPECT_EQ(K.Lost(), 0);
    const qint64 Due = Publisher.SentBy(EndMs - 2000);
    const auto Recorded = ReadRecorded(Recording());
    for (int I = 0; I < Indicators; ++I) {
        EXPECT_EQ(Holes(K.Values[I]).Missing, 0) << "i" << I;
        EXPECT_GE(K.Last(I), Due - 1) << "i" << I;
        const TDifference D = Difference(Recorded[I], K.Values[I]);
        EXPECT_EQ(D.NotKept, 0) << "i" << I << ": received, not kept";
        EXPECT_EQ(D.NotRecorded, 0) << "i" << I;
    }
    std::printf("история: диск полон %.1f с при 20 000 значений/с: сохранено %lld значений, все полученные, "
                "пропусков нет; запись возобновилась, когда место вернулось\n",
                double(FreedMs - FullMs) / 1000, static_cast<long long>(K.Rows()));
}

// The rows that waited while a PostgreSQL server was away: kept whole within the bound; past it,
// only the oldest went, in one run per indicator, as many as the journal says.
void JudgeOutage(const TKept& K, const std::vector<std::vector<qint64>>& Recorded, qint64 Waited)
{
    ASSERT_TRUE(K.Error.isEmpty()) << K.Error.toStdString();
    qint64 Missing = 0, NotKept = 0;
    for (int I = 0; I < Indicators; ++I) {
        const THoles H = Holes(K.Values[I]);
        EXPECT_LE(H.Runs, 1) << "i" << I;
        Missing += H.Missing;
        const TDifference D = Difference(Recorded[I], K.Values[I]);
        EXPECT_EQ(D.NotRecorded, 0) << "i" << I;
        NotKept += D.NotKept;
    }
    // What went is the oldest that waited, and the journal says how much.
    EXPECT_EQ(Missing, K.Lost());
    EXPECT_EQ(NotKept, K.Lost());
    if (Waited <= WaitingBound * 95 / 100) {
        EXPECT_EQ(K.Lost(), 0) << Waited << " rows waited";
    }
    if (Waited > WaitingBound * 105 / 100) {
        EXPECT_GT(K.Lost(), 0) << Waited << " rows waited";
    }
}

// Rows sent in [FromMs, ToMs) that the store keeps.
qint64 KeptBetween(const TKept& K, const TCountingPublisher& P, qint64 FromMs, qint64 ToMs)
{
    qint64 N = 0;
    for (int I = 0; I < Indicators; ++I)
        N += K.Within(I, P.SentBy(FromMs), P.SentBy(ToMs));
    return N;
}

// The server stopped while the panel writes, and started again: the values keep showing, the rows
// wait in memory (1,000,000 at most) and are written after.
TEST_F(HistoryFaults, RowsWaitWhilePostgresIsAwayAndAreWrittenAfter)
{
    TPostgresServer Server;
    if (!Server.Problem().isEmpty())
        GTEST_SKIP() << Server.Problem().toStdString();
    StartPanel(Server.Url());
    ASSERT_TRUE(WaitShown()) << Said().toStdString();
    ASSERT_TRUE(WaitKept(Server.Url(), 1, 20000)) << Said().toStdString();

    ASSERT_TRUE(Server.Stop());
    const qint64 StoppedMs = NowMs();
    ASSERT_TRUE(WaitUntil([&] { return Said().contains("не записывается: нет соединения с сервером"); }, 20000))
        << Said().toStdString();
    const qint64 ShownThen = Shown();
    Pause(int(std::max<qint64>(0, (Full() ? 60000 : 3000) - (NowMs() - StoppedMs))));
    EXPECT_GT(Shown(), ShownThen) << "the values stopped while the server was away";
    ASSERT_TRUE(Server.Start());
    const qint64 StartedMs = NowMs();
    ASSERT_TRUE(WaitKept(Server.Url(), Publisher.SentBy(StartedMs) + 1, 120000)) << "nothing written after";
    const qint64 WrittenMs = NowMs();
    EXPECT_EQ(EndPanel(), 0) << Said().toStdString();

    const TKept K = ReadKept(Server.Url());
    const qint64 Waited = qint64(Indicators) * (Publisher.SentBy(StartedMs) - Publisher.SentBy(StoppedMs));
    JudgeOutage(K, ReadRecorded(Recording()), Waited);
    if (K.Lost() > 0) {
        // What waited when the server came back: the bound, less at most the tenth dropped at once.
        EXPECT_LE(KeptBetween(K, Publisher, StoppedMs, StartedMs), WaitingBound);
        EXPECT_GE(KeptBetween(K, Publisher, StoppedMs - 1000, StartedMs + 2000), WaitingBound * 9 / 10);
    }
    std::printf("история: PostgreSQL недоступен %.1f с при 20 000 значений/с: за это время отправлено %lld строк, "
                "отброшено (и записано в журнал) %lld, остальные записаны за %.1f с после возвращения сервера\n",
                double(StartedMs - StoppedMs) / 1000, static_cast<long long>(Waited), static_cast<long long>(K.Lost()),
                double(WrittenMs - StartedMs) / 1000);
}

// A server that is away when the panel starts holds nothing up: the values show at once, the
// panel says history is not kept yet and why, and keeps it, from its first values, once the
// server comes.
TEST_F(HistoryFaults, AServerAwayAtStartHoldsNothingUpAndIsUsedWhenItComes)
{
    TPostgresServer Server;
    if (!Server.Problem().isEmpty())
        GTEST_SKIP() << Server.Problem().toStdString();
    ASSERT_TRUE(Server.Stop());
    const qint64 StartMs = NowMs();
    StartPanel(Server.Url());
    ASSERT_TRUE(WaitShown()) << Said().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Said().contains("не записывается: нет соединения"); }, 20000))
        << Said().toStdString();
    Pause(Full() ? 10000 : 2000);
    ASSERT_TRUE(Server.Start());
    const qint64 CameMs = NowMs();
    ASSERT_TRUE(WaitKept(Server.Url(), Publisher.SentBy(CameMs) + 1, 60000)) << Said().toStdString();
    EXPECT_EQ(EndPanel(), 0) << Said().toStdString();

    const TKept K = ReadKept(Server.Url());
    JudgeOutage(K, ReadRecorded(Recording()),
                qint64(Indicators) * (Publisher.SentBy(CameMs) - Publisher.SentBy(StartMs)));
    EXPECT_EQ(K.Lost(), 0);
    for (int I = 0; I < Indicators; ++I)
        EXPECT_LT(K.Values[I].empty() ? std::numeric_limits<qint64>::max() : K.Values[I].front(),
                  Publisher.SentBy(CameMs - 1000))
            << "i" << I << ": the values from before the server came are not kept";
    std::printf("история: сервер PostgreSQL запущен через %.1f с после панели: значения показаны сразу, "
                "сохранено %lld значений, все полученные\n",
                double(CameMs - StartMs) / 1000, static_cast<long long>(K.Rows()));
}

}  // namespace
