/*
 * Runs the KILL_WRITER helper as a child process, kills it partway through writing, and reopens
 * its store to check its integrity and that each of 20 indicators holds an unbroken run of counts
 * reaching close to the kill. Each round writes under its own panel into the same file, so later
 * rounds start from a store that an earlier kill left behind.
 */
#include "history/HistoryOpen.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

namespace {

// Killed with SIGKILL at random moments while writing: the store always opens, passes SQLite's
// integrity check, and holds every value older than 2 s before the kill, with no hole. CI runs a
// few rounds; SCOPEBENCH_KILL_ROUNDS asks for more.
TEST(HistoryKill, AKilledWriterLosesNothingOlderThanTwoSeconds)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath("killed.sqlite");
    const int Rounds = qEnvironmentVariableIsSet("SCOPEBENCH_KILL_ROUNDS")
                         ? qEnvironmentVariableIntValue("SCOPEBENCH_KILL_ROUNDS")
                         : 3;
    std::mt19937 Random(std::random_device{}());
    for (int Round = 0; Round < Rounds; ++Round) {
        SCOPED_TRACE(Round);
        const QString Panel = QStringLiteral("run%1").arg(Round);
        QProcess Writer;
        Writer.start(QStringLiteral(KILL_WRITER), {File, Panel});
        // Waits for the child's first output, its line saying that the store is open and writing
        // has begun.
        ASSERT_TRUE(Writer.waitForReadyRead(20000)) << Writer.readAllStandardError().constData();
        // A random delay of 2.2 to 3.2 s lands each kill at a different point, always past the 2 s
        // window.
        QThread::msleep(std::uniform_int_distribution<int>(2200, 3200)(Random));
        // Taken just before the kill, so the 2 s bound is measured from no later than the kill
        // itself.
        const qint64 KilledMs = QDateTime::currentMSecsSinceEpoch();
        Writer.kill();
        ASSERT_TRUE(Writer.waitForFinished(20000));

        QString Error;
        auto Store = OpenHistoryStore({File, Panel, true}, Error);
        ASSERT_TRUE(Store) << Error.toStdString();
        std::vector<THistoryCounts> Counts;
        QStringList Problems;
        ASSERT_TRUE(Store->Check(Counts, Problems, Error)) << Error.toStdString();
        EXPECT_TRUE(Problems.isEmpty()) << Problems.join("; ").toStdString();
        for (int I = 0; I < 20; ++I) {
            THistoryQuery Q;
            Q.Panel = Panel;
            Q.Ids = {QStringLiteral("i%1").arg(I)};
            qint64 Next = 0;
            qint64 LastMs = 0;
            bool Holes = false;
            ASSERT_TRUE(Store->ReadRows(
                Q,
                [&](const THistoryRow& R) {
                    // Each row's value must equal its position: rows 0, 1, 3 compare 3 with 2 and
                    // mark a hole.
                    Holes = Holes || R.Value != double(Next++);
                    LastMs = R.TimeMs;
                    return true;
                },
                Error));
            EXPECT_FALSE(Holes) << I;
            // The last kept row must be no more than 2 s older than the kill.
            EXPECT_GE(LastMs, KilledMs - 2000) << I << ": " << Next << " values kept";
        }
    }
}

}  // namespace
