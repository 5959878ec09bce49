/*
 * Runs the check program in-process over a saved design and a replayed CSV recording. It checks
 * the alarm journal the program writes, the exit status of alarm expectations, and the refusal of
 * alarm options when no recording is given. The fixture saves the design and the recording in
 * SetUp. RunCheck captures the program's output and error text as strings, together with its
 * status.
 */
#include "CheckTestSupport.h"

#include "alarms/AlarmJournal.h"
#include "check/CheckProgram.h"
#include "support/TestPictures.h"

#include <QTextStream>

#include <gtest/gtest.h>

using namespace checktest;

namespace {

struct Outcome {
    int Status = -1;
    QString Out;
    QString Err;
};

Outcome RunCheck(const QStringList& Args)
{
    Outcome O;
    QTextStream Out(&O.Out), Err(&O.Err);
    O.Status = RunCheckProgram(Args, Out, Err);
    // The streams buffer their text; flushing before returning is what puts it into O.Out and
    // O.Err.
    Out.flush();
    Err.flush();
    return O;
}

// "a": a threshold line with a source and a one-second delayOn; "s": a switch (0..1) with a source;
// "n": a line with no source, which has no alarm.
class AlarmCheck : public CheckFiles {
protected:
    QString Design;
    QString Recording;

    void SetUp() override
    {
        // The base fixture writes the picture first, because the design saved below names it.
        CheckFiles::SetUp();
        const TSourceDesign Source{QStringLiteral("plant/x"), QString(), 0};
        TIndicatorDesign A = LineDesign(vcThreshold);
        A.Id = QStringLiteral("a");
        A.Source = Source;
        A.Alarm = TAlarmDesign{true, 1, 0, 0};
        TIndicatorDesign S = LineDesign(vcOff);
        S.Id = QStringLiteral("s");
        S.Kind = skSwitch;
        S.Range = {0, 1, 0, 0, 0, 0};
        S.Top = 100;
        S.Source = Source;
        TIndicatorDesign N = LineDesign(vcThreshold);
        N.Id = QStringLiteral("n");
        N.Top = 150;
        TScopeDesign D;
        D.Picture = Picture;
        D.Indicators = {A, S, N};
        Design = Path("panel.scope");
        TDesignError Error;
        ASSERT_TRUE(SaveDesign(D, Design, Error)) << Error.Message.toStdString();
        Recording = Path("rec.csv");
        // For a, 60 at 100 ms lies in the warning zone and 90 at 500 ms in the alarm zone. For s,
        // 5 lies outside its 0..1 range and gives the error zone seen in the journal. The row for
        // n is never journalled, since n has no source.
        ASSERT_TRUE(WriteBytes(Recording, "time_ms,indicator,value,quality\n"
                                          "0,a,10,good\n"
                                          "100,a,60,good\n"
                                          "500,a,90,good\n"
                                          "1200,a,90,good\n"
                                          "1300,a,,stale\n"
                                          "1400,a,10,good\n"
                                          "2000,s,5,good\n"
                                          "2100,s,1,good\n"
                                          "2200,n,99,good\n"));
    }
};

TEST_F(AlarmCheck, JournalIsThePanelsOnTheRecordingsTime)
{
    const QString Log = Path("alarms.csv");
    // The stale line must be gone: the journal is expected to be exactly a header and four rows,
    // so the program replaces the file instead of appending to it.
    ASSERT_TRUE(WriteBytes(Log, "left from an earlier run\n"));
    const Outcome O = RunCheck({Design, "--signal", "replay:" + Recording, "--alarm-log", Log});
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    // The warning at 100 waits out its second, by which time the value is in alarm: one raise, at
    // 1100 on the recording's time, though no row came then. The quality row changes nothing.
    EXPECT_EQ(ReadBytes(Log), QByteArray("time_ms,indicator,event,zone,value,user,note\n"
                                         "1100,a,raise,alarm,90,,\n"
                                         "1400,a,return,positive,10,,\n"
                                         "2000,s,raise,error,5,,\n"
                                         "2100,s,return,positive,1,,\n"));
}

TEST_F(AlarmCheck, ExpectationsHoldOrFailWithExitOne)
{
    // Exit 0 when every expectation holds and 1 when one fails. Exit 2 when an argument names an
    // unknown indicator or zone, or its id is not usable.
    const struct {
        QStringList Args;
        int Status;
        const char* Says;
    } Cases[] = {
        {{"--expect-alarm", "a:alarm", "--expect-alarm", "s:error", "--expect-no-alarm", "n"}, 0, "выполнено 3 из 3"},
        {{"--expect-alarm", "a:warning"}, 1, "--expect-alarm a:warning"},
        {{"--expect-no-alarm", "a"}, 1, "была авария зоны alarm"},
        {{"--expect-alarm", "x:alarm"}, 2, "индикатора «x» нет"},
        {{"--expect-alarm", "a:purple"}, 2, "ID:ЗОНА"},
        {{"--expect-no-alarm", "a b"}, 2, "не годится"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Args.join(' ').toStdString());
        const Outcome O = RunCheck(QStringList{Design, "--signal", "replay:" + Recording} + Case.Args);
        EXPECT_EQ(O.Status, Case.Status) << O.Err.toStdString();
        // Output and error are searched together, so a case does not fix which stream carries its
        // text.
        EXPECT_TRUE((O.Out + O.Err).contains(QString::fromUtf8(Case.Says))) << (O.Out + O.Err).toStdString();
    }
}

TEST_F(AlarmCheck, AlarmOptionsNeedARecording)
{
    // With no replay: signal the alarm log is refused with exit 2, and nothing is written.
    const Outcome O = RunCheck({Design, "--alarm-log", Path("x.csv")});
    EXPECT_EQ(O.Status, 2);
    EXPECT_TRUE(O.Err.contains(QStringLiteral("replay:FILE"))) << O.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("x.csv")));
}

}  // namespace
