/*
 * Tests TReplay, which plays recorded rows or a recording file as TLiveEvent callbacks, paced by a
 * speed factor, and calls OnFinished at the end. The tests cover timing and order, quality-change
 * flags, round-tripping through TRecordingWriter, refused speeds, and Stop from inside a callback.
 * They also cover streaming a long file, with notices for a cut-short last line and faults for a
 * bad row.
 */
#include "LiveWait.h"
#include "live/LiveClock.h"
#include "live/recording/RecordingReader.h"
#include "live/recording/RecordingWriter.h"
#include "live/recording/Replay.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two rows share time 100, and the valueless rows carry Bad or Stale quality.
const std::vector<TRecordingRow> Rows = {
    {0, QStringLiteral("t"), 1.5, TValueQuality::Good},
    {100, QStringLiteral("t"), 2.5, TValueQuality::Good},
    {100, QStringLiteral("h"), std::nullopt, TValueQuality::Bad},
    {300, QStringLiteral("t"), std::nullopt, TValueQuality::Stale},
    {600, QStringLiteral("t"), 3.5, TValueQuality::Good},
};

TEST(Replay, PlaysEveryRowInOrderNoSoonerThanItsTimeAtTheSpeed)
{
    TReplay Replay;
    std::vector<TLiveEvent> Events;
    Replay.OnEvent = [&](const TLiveEvent& E) { Events.push_back(E); };
    bool Finished = false;
    Replay.OnFinished = [&] { Finished = true; };
    QString Error;
    // Taken before Start, so at speed 3 the row at 600 ms must arrive no sooner than 200 ms after
    // this.
    const qint64 Start = LiveNowMs();
    ASSERT_TRUE(Replay.Start(Rows, 3, Error)) << Error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return Finished; }));
    EXPECT_FALSE(Replay.Running());
    ASSERT_EQ(Events.size(), Rows.size());
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        EXPECT_EQ(Events[I].Id, Rows[I].Id);
        EXPECT_EQ(Events[I].Value, Rows[I].Value);
        EXPECT_EQ(Events[I].Quality, Rows[I].Quality);
        EXPECT_GE(Events[I].TimeMs - Start, Rows[I].TimeMs / 3) << I;
    }
    // Whether a value turned its indicator good is known from the rows before it.
    const bool Changed[] = {true, false, true, true, true};
    // Traced: t starts Good (true) and stays Good (false); h appears Bad (true); t goes Stale
    // (true), then Good again (true).
    for (std::size_t I = 0; I < Rows.size(); ++I)
        EXPECT_EQ(Events[I].QualityChanged, Changed[I]) << I;
}

TEST(Replay, ARecordingOfAReplayHasTheSameRows)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath(QStringLiteral("again.csv"));
    TRecordingWriter Writer;
    TReplay Replay;
    Replay.OnEvent = [&](const TLiveEvent& E) { Writer.Add(E); };
    bool Finished = false;
    Replay.OnFinished = [&] { Finished = true; };
    QString Error;
    ASSERT_TRUE(Writer.Open(Name, Error));
    // At speed 1000 the 600 ms recording plays almost at once; times are not compared, only Id,
    // Value and Quality.
    ASSERT_TRUE(Replay.Start(Rows, 1000, Error));
    ASSERT_TRUE(WaitFor([&] { return Finished; }));
    ASSERT_TRUE(Writer.Close(Error));
    const auto Again = ReadRecording(Name, Error);
    ASSERT_TRUE(Again) << Error.toStdString();
    ASSERT_EQ(Again->size(), Rows.size());
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        EXPECT_EQ((*Again)[I].Id, Rows[I].Id);
        EXPECT_EQ((*Again)[I].Value, Rows[I].Value);
        EXPECT_EQ((*Again)[I].Quality, Rows[I].Quality);
    }
}

TEST(Replay, StopsAtOnceAndRefusesASpeedBelowRealTime)
{
    TReplay Replay;
    int Played = 0;
    Replay.OnEvent = [&](const TLiveEvent&) {
        if (++Played == 2)
            Replay.Stop();
    };
    bool Finished = false;
    Replay.OnFinished = [&] { Finished = true; };
    QString Error;
    // Speeds below 1, NaN and infinity are all refused; Error keeps its text and is passed again
    // to the good start below.
    for (const double Speed : {0.5, 0.0, -1.0, qQNaN(), qInf()}) {
        EXPECT_FALSE(Replay.Start(Rows, Speed, Error)) << Speed;
        EXPECT_TRUE(Error.contains(QStringLiteral("не меньше 1"))) << Error.toStdString();
    }
    ASSERT_TRUE(Replay.Start(Rows, 100, Error));
    ASSERT_TRUE(WaitFor([&] { return Played >= 2; }));
    // Stop is called inside the second OnEvent; at speed 100 the remaining rows would be due
    // within 6 ms, so 200 ms of event loop shows they were dropped and OnFinished was not called.
    RunEvents(200);
    EXPECT_EQ(Played, 2);
    EXPECT_FALSE(Finished);
    EXPECT_FALSE(Replay.Running());
}

}  // namespace

namespace {

QString WriteRows(const QTemporaryDir& Dir, int Count, const QByteArray& Tail)
{
    const QString Name = Dir.filePath(QStringLiteral("long.csv"));
    QFile F(Name);
    if (!F.open(QIODevice::WriteOnly))
        return QString();
    QByteArray Text = "time_ms,indicator,value,quality\n";
    for (int I = 0; I < Count; ++I)
        Text += QByteArray::number(I / 100) + ",t," + QByteArray::number(I) + ",good\n";
    F.write(Text + Tail);
    return Name;
}

// Plays a file to its end (fast), with what it told.
struct TPlayed {
    bool Started = false;
    QString Error;
    int Events = 0;
    double Last = -1;
    QStringList Notices;
    bool Finished = false;
    QString Fault;
};

TPlayed PlayFile(const QString& Name)
{
    TReplay Replay;
    TPlayed P;
    Replay.OnEvent = [&](const TLiveEvent& E) {
        ++P.Events;
        P.Last = E.Value.value_or(-1);
    };
    Replay.OnNotice = [&](const QString& Text) { P.Notices << Text; };
    Replay.OnFinished = [&] { P.Finished = true; };
    // A speed of 1e6 makes pacing negligible; the wait runs only after a successful start, and
    // Fault is read either way.
    P.Started = Replay.Start(Name, 1e6, P.Error);
    if (P.Started)
        WaitFor([&] { return P.Finished; }, 30000);
    P.Fault = Replay.Fault();
    return P;
}

}  // namespace

TEST(Replay, AFileIsStreamedToItsLastWholeRow)
{
    QTemporaryDir Dir;
    // More rows than are checked before the start; the last one cut short.
    const TPlayed P = PlayFile(WriteRows(Dir, 10000, "99,t,12"));
    ASSERT_TRUE(P.Started) << P.Error.toStdString();
    EXPECT_TRUE(P.Finished);
    // Values run 0 to 9999, so the last whole row is 9999; the cut-short line gives only a notice,
    // not a fault.
    EXPECT_EQ(P.Events, 10000);
    EXPECT_EQ(P.Last, 9999);
    ASSERT_EQ(P.Notices.size(), 1);
    EXPECT_TRUE(P.Notices[0].contains(QStringLiteral("оборвана"))) << P.Notices[0].toStdString();
    EXPECT_TRUE(P.Fault.isEmpty());
}

TEST(Replay, ABadRowEndsAStreamedReplayThereOrRefusesItsStart)
{
    QTemporaryDir Dir;
    // Past the rows checked at the start: played up to it, then a fault with the line.
    const TPlayed Late = PlayFile(WriteRows(Dir, 10000, "99,t,1,bad\n100,t,2,good\n"));
    ASSERT_TRUE(Late.Started) << Late.Error.toStdString();
    EXPECT_TRUE(Late.Finished);
    EXPECT_EQ(Late.Events, 10000);
    EXPECT_TRUE(Late.Fault.contains(QStringLiteral("строка 10002 "))) << Late.Fault.toStdString();
    EXPECT_EQ(Late.Notices, QStringList{Late.Fault});
    // Among them: nothing plays.
    const TPlayed Early = PlayFile(WriteRows(Dir, 10, "0,t,1,bad\n"));
    EXPECT_FALSE(Early.Started);
    EXPECT_TRUE(Early.Error.contains(QStringLiteral("строка 12 "))) << Early.Error.toStdString();
    EXPECT_EQ(Early.Events, 0);
}
