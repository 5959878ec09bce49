#include "history/HistoryOpen.h"
#include "live/recording/RecordingReader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr qint64 T0 = 1765000000000;  // 2025-12-06T05:46:40Z

struct TOutcome {
    int Status = -1;
    QByteArray Out;
    QString Err;
};

TOutcome RunTool(const QStringList& Args)
{
    QProcess P;
    P.start(QStringLiteral(HISTORY_PROGRAM), Args);
    EXPECT_TRUE(P.waitForFinished(30000));
    return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1, P.readAllStandardOutput(),
            QString::fromUtf8(P.readAllStandardError())};
}

// Two panels sharing a store: east with values, a stale spell and journal rows; west with one value.
class HistoryTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString Error;
        auto East = OpenHistoryStore({File, "east", false}, Error);
        ASSERT_TRUE(East) << Error.toStdString();
        THistoryFault Fault;
        THistoryBatch E;
        E.Rows = {{T0, "p1", 1.5, TValueQuality::Good, {}},
                  {T0 + 250, "p,2", -2, TValueQuality::Good, {}},
                  {T0 + 1000, "p1", std::nullopt, TValueQuality::Stale, "нет значений"},
                  {T0 + 2000, "p1", 0.1, TValueQuality::Good, {}}};
        E.Journal = {{T0 + 1500, "p1", "raise", "alarm", 95.5, "", ""},
                     {T0 + 1600, "p1", "ack", "alarm", std::nullopt, "=cmd", "да, \"сейчас\""}};
        ASSERT_TRUE(East->Write(E, Fault)) << Fault.Message.toStdString();
        East.reset();  // one writer a file at a time
        auto West = OpenHistoryStore({File, "west", false}, Error);
        ASSERT_TRUE(West) << Error.toStdString();
        ASSERT_TRUE(West->Write({{{T0 + 5, "w", 7, TValueQuality::Good, {}}}, {}}, Fault));
    }
    QStringList Args(const char* Command, const QStringList& More = {}) const
    {
        return QStringList{QString::fromLatin1(Command), "--history", File} + More;
    }

    QTemporaryDir Dir;
    QString File = Dir.filePath("h.sqlite");
};

TEST_F(HistoryTool, ExportWritesTheRecordingFormatFromTheStartAskedFor)
{
    struct TCase {
        const char* Name;
        QStringList More;
        const char* Expected;
    };
    const std::vector<TCase> Cases = {
        {"all, from the first row",
         {"--panel-name", "east"},
         "time_ms,indicator,value,quality\n0,p1,1.5,good\n250,\"p,2\",-2,good\n1000,p1,,stale\n2000,p1,0.1,good\n"},
        {"ISO from, epoch to, one id",
         {"--panel-name", "east", "--from", "2025-12-06T05:46:40.100Z", "--to", QString::number(T0 + 2000), "--id",
          "p1"},
         "time_ms,indicator,value,quality\n900,p1,,stale\n"},
        {"ids repeated",
         {"--panel-name", "east", "--id", "p,2", "--id", "p1", "--from", QString::number(T0 + 200)},
         "time_ms,indicator,value,quality\n50,\"p,2\",-2,good\n800,p1,,stale\n1800,p1,0.1,good\n"},
        {"nothing in the range",
         {"--panel-name", "west", "--from", QString::number(T0 + 100)},
         "time_ms,indicator,value,quality\n"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TOutcome O = RunTool(Args("export", C.More));
        ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
        EXPECT_EQ(O.Out, QByteArray(C.Expected));
    }
    // What export writes, a replay reads.
    const TOutcome O = RunTool(Args("export", {"--panel-name", "east"}));
    QFile Rec(Dir.filePath("rec.csv"));
    ASSERT_TRUE(Rec.open(QIODevice::WriteOnly));
    Rec.write(O.Out);
    Rec.close();
    QString Error;
    const auto Rows = ReadRecording(Rec.fileName(), Error);
    ASSERT_TRUE(Rows) << Error.toStdString();
    EXPECT_EQ(Rows->size(), 4u);
}

TEST_F(HistoryTool, AlarmsAndCheck)
{
    TOutcome O = RunTool(Args("alarms", {"--panel-name", "east"}));
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    EXPECT_EQ(O.Out, QByteArray("time_ms,indicator,event,zone,value,user,note\n1765000001500,p1,raise,alarm,95.5,,\n"
                                "1765000001600,p1,ack,alarm,,'=cmd,\"да, \"\"сейчас\"\"\"\n"));
    O = RunTool(Args("check"));
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    const QString Text = QString::fromUtf8(O.Out);
    EXPECT_TRUE(Text.contains(QStringLiteral("целостность в порядке"))) << Text.toStdString();
    EXPECT_TRUE(
        Text.contains(QStringLiteral("Панель «east»: индикаторов 2, значений 3, смен качества 1, строк журнала 2")))
        << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Панель «west»: индикаторов 1, значений 1"))) << Text.toStdString();
}

TEST_F(HistoryTool, ErrorsExitTwoWithAReasonAndLeaveTheStoreAlone)
{
    QFile Bad(Dir.filePath("bad.sqlite"));
    ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
    Bad.write(QByteArray(4096, 'q'));
    Bad.close();
    const QString Missing = Dir.filePath("missing.sqlite");
    struct TCase {
        const char* Name;
        QStringList Args;
        QString Reason;
    };
    const std::vector<TCase> Cases = {
        {"no command", {"--history", File}, "Нужна одна команда"},
        {"unknown command", {"drop", "--history", File}, "drop"},
        {"no store", {"export"}, "--history"},
        {"bad time", Args("export", {"--from", "вчера"}), "--from «вчера»"},
        {"to before from", Args("export", {"--from", "10", "--to", "5"}), "--to"},
        {"two panels, none chosen", Args("export"), "--panel-name"},
        {"unknown panel", Args("alarms", {"--panel-name", "north"}), "north"},
        {"missing file", {"check", "--history", Missing}, Missing},
        {"damaged file", {"check", "--history", Bad.fileName()}, "повреждён"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TOutcome O = RunTool(C.Args);
        EXPECT_EQ(O.Status, 2);
        EXPECT_TRUE(O.Err.contains(C.Reason)) << O.Err.toStdString();
        EXPECT_TRUE(O.Out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(Missing));
    ASSERT_TRUE(Bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(Bad.readAll(), QByteArray(4096, 'q'));
}

}  // namespace
