#include "LiveWait.h"
#include "live/recording/RecordingReader.h"
#include "live/recording/RecordingWriter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

QByteArray FileBytes(const QString& Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

TLiveEvent Value(const char* Id, double V, qint64 TimeMs, bool Changed = false)
{
    return {QString::fromUtf8(Id), V, TValueQuality::Good, Changed, TimeMs, QString()};
}

TLiveEvent Quality(const char* Id, TValueQuality Q, qint64 TimeMs)
{
    return {QString::fromUtf8(Id), std::nullopt, Q, true, TimeMs, QStringLiteral("причина")};
}

class RecordingTest : public testing::Test {
protected:
    QString Name(const char* File = "запись.csv") const { return Dir.filePath(QString::fromUtf8(File)); }
    QTemporaryDir Dir;
};

TEST_F(RecordingTest, WritesOneRowPerValueAndPerChangeInTheirOrder)
{
    TRecordingWriter W;
    QString Error;
    ASSERT_TRUE(W.Open(Name(), Error, 1000)) << Error.toStdString();
    W.Add(Value("t", 0.1, 1000, true));
    W.Add(Value("t", 21.5, 1250));
    W.Add(Quality("t", TValueQuality::Stale, 4250));
    W.Add({QStringLiteral("t"), std::nullopt, TValueQuality::Stale, false, 4300, QString()});  // no change: no row
    W.Add(Value("a,\"b\"", -1e-7, 5000, true));
    W.Add(Value("t", 1e21, 5001, true));
    W.Add(Quality("t", TValueQuality::Offline, 6000));
    ASSERT_TRUE(W.Close(Error)) << Error.toStdString();
    EXPECT_EQ(FileBytes(Name()), "time_ms,indicator,value,quality\n"
                                 "0,t,0.1,good\n"
                                 "250,t,21.5,good\n"
                                 "3250,t,,stale\n"
                                 "4000,\"a,\"\"b\"\"\",-1e-07,good\n"
                                 "4001,t,1e+21,good\n"
                                 "5000,t,,offline\n");
}

TEST_F(RecordingTest, EveryValueReadsBackToTheSameBits)
{
    const double Values[] = {0.1, 1.0 / 3, -0.0, 5e-324, std::numeric_limits<double>::max(), 123456789.125, -2.5e-300};
    TRecordingWriter W;
    QString Error;
    ASSERT_TRUE(W.Open(Name(), Error, 0));
    for (const double V : Values)
        W.Add(Value("x", V, 7));
    ASSERT_TRUE(W.Close(Error));
    const auto Rows = ReadRecording(Name(), Error);
    ASSERT_TRUE(Rows) << Error.toStdString();
    ASSERT_EQ(Rows->size(), std::size(Values));
    for (std::size_t I = 0; I < Rows->size(); ++I) {
        EXPECT_EQ(std::signbit(*(*Rows)[I].Value), std::signbit(Values[I]));
        EXPECT_EQ(*(*Rows)[I].Value, Values[I]);
        EXPECT_EQ((*Rows)[I].TimeMs, 7);
    }
}

TEST_F(RecordingTest, NumbersKeepTheirPointUnderALocaleWithADecimalComma)
{
    const std::string Before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    TRecordingWriter W;
    QString Error;
    const bool Opened = W.Open(Name(), Error, 0);
    W.Add(Value("x", 2.5, 0));
    W.Close(Error);
    const auto Rows = ReadRecording(Name(), Error);
    std::setlocale(LC_NUMERIC, Before.c_str());
    ASSERT_TRUE(Opened);
    EXPECT_TRUE(FileBytes(Name()).endsWith("0,x,2.5,good\n"));
    ASSERT_TRUE(Rows) << Error.toStdString();
    EXPECT_EQ(*Rows->front().Value, 2.5);
}

TEST_F(RecordingTest, RowsReachTheDiskWithoutAClose)
{
    TRecordingWriter W;
    QString Error;
    ASSERT_TRUE(W.Open(Name(), Error, 0));
    W.Add(Value("x", 1, 0));
    EXPECT_TRUE(WaitFor([&] { return FileBytes(Name()).endsWith("0,x,1,good\n"); }));
}

TEST_F(RecordingTest, AFileThatCannotBeCreatedIsReportedByName)
{
    TRecordingWriter W;
    QString Error;
    const QString Bad = Dir.filePath(QStringLiteral("нет/запись.csv"));
    EXPECT_FALSE(W.Open(Bad, Error));
    EXPECT_TRUE(Error.contains(Bad)) << Error.toStdString();
    EXPECT_FALSE(W.IsOpen());
}

struct TBadFile {
    const char* Name;
    QByteArray Text;
    int Line;
    const char* Says;
};

const QByteArray Head = "time_ms,indicator,value,quality\n";

const TBadFile BadFiles[] = {
    {"empty", "", 1, "заголовок"},
    {"wrong header", "time,id,value,quality\n0,x,1,good\n", 1, "заголовок"},
    {"header without a line end", "time_ms,indicator,value,quality", 1, "заголовок"},
    {"three fields", Head + "0,x,1\n", 2, "4 поля"},
    {"five fields", Head + "0,x,1,good,extra\n", 2, "4 поля"},
    {"blank line", Head + "0,x,1,good\n\n5,x,2,good\n", 3, "4 поля"},
    {"time not a number", Head + "0,x,1,good\nabc,x,1,good\n", 3, "«abc»"},
    {"negative time", Head + "-5,x,1,good\n", 2, "«-5»"},
    {"fractional time", Head + "1.5,x,1,good\n", 2, "«1.5»"},
    {"time going back", Head + "10,x,1,good\n9,x,1,good\n", 3, "назад"},
    {"no indicator", Head + "0,,1,good\n", 2, "индикатор"},
    {"unknown quality", Head + "0,x,,broken\n", 2, "«broken»"},
    {"good without a value", Head + "0,x,,good\n", 2, "нужно значение"},
    {"value when stale", Head + "0,x,1,stale\n", 2, "только при качестве good"},
    {"value with a comma", Head + "0,x,\"2,5\",good\n", 2, "«2,5»"},
    {"value NaN", Head + "0,x,nan,good\n", 2, "«nan»"},
    {"value too large", Head + "0,x,1e999,good\n", 2, "«1e999»"},
    {"unclosed quote", Head + "0,\"x,1,good\n", 2, "кавычки"},
    {"text after a closing quote", Head + "0,\"x\"y,1,good\n", 2, "после закрывающей"},
    {"bad UTF-8", Head + "0,x,1,good\n1,\xff,1,good\n", 3, "UTF-8"},
    {"line count past a quoted line break", Head + "0,\"a\nb\",1,good\n1,x,,bad,\n", 4, "4 поля"},
};

TEST_F(RecordingTest, TheReaderRefusesWithTheFileAndTheLine)
{
    for (const TBadFile& B : BadFiles) {
        QString Error;
        EXPECT_FALSE(ReadRecordingBytes(B.Text, QStringLiteral("rec.csv"), Error)) << B.Name;
        EXPECT_TRUE(Error.contains(QStringLiteral("«rec.csv»"))) << B.Name << ": " << Error.toStdString();
        EXPECT_TRUE(Error.contains(QStringLiteral("строка %1 ").arg(B.Line))) << B.Name << ": " << Error.toStdString();
        EXPECT_TRUE(Error.contains(QString::fromUtf8(B.Says))) << B.Name << ": " << Error.toStdString();
    }
}

TEST_F(RecordingTest, TheReaderTakesWhatTheFormatAllows)
{
    const QByteArray Text = "\xEF\xBB\xBFtime_ms,indicator,value,quality\r\n"
                            "0,\"a\nb\",1,good\r\n"
                            "0,x,,offline\n"
                            "15,\"q\"\"\",-2.5e-3,good";  // no line end after the last row
    QString Error;
    const auto Rows = ReadRecordingBytes(Text, QStringLiteral("rec.csv"), Error);
    ASSERT_TRUE(Rows) << Error.toStdString();
    const std::vector<TRecordingRow> Expected = {{0, QStringLiteral("a\nb"), 1, TValueQuality::Good},
                                                 {0, QStringLiteral("x"), std::nullopt, TValueQuality::Offline},
                                                 {15, QStringLiteral("q\""), -2.5e-3, TValueQuality::Good}};
    EXPECT_EQ(*Rows, Expected);
    EXPECT_TRUE(ReadRecordingBytes(Head, QStringLiteral("rec.csv"), Error)->empty());
}

TEST_F(RecordingTest, ATornLastLineIsLeftOutAndTheRowsBeforeItStand)
{
    const QByteArray Good = Head + "0,x,1,good\n5,\"y\"\"\",2,good\n";
    const struct {
        const char* Name;
        QByteArray Text;
        std::size_t Rows;
        bool Torn;
    } Cases[] = {
        {"in the quality", Good + "9,x,3,go", 2, true},
        {"in the value", Good + "9,x,3.2", 2, true},
        {"in the time", Good + "1", 2, true},
        {"in a quoted id", Good + "9,\"a\nb", 2, true},
        {"after a carriage return", Good + "9,x,3,good\r", 3, false},
        {"whole but for its line end", Good + "9,x,3,good", 3, false},
        {"none", Good, 2, false},
    };
    for (const auto& C : Cases) {
        QString Error;
        QString Torn;
        const auto Rows = ReadRecordingBytes(C.Text, QStringLiteral("rec.csv"), Error, &Torn);
        ASSERT_TRUE(Rows) << C.Name << ": " << Error.toStdString();
        EXPECT_EQ(Rows->size(), C.Rows) << C.Name;
        EXPECT_EQ(Torn.isEmpty(), !C.Torn) << C.Name;
        if (C.Torn) {
            EXPECT_TRUE(Torn.contains(QStringLiteral("«rec.csv»"))) << Torn.toStdString();
            EXPECT_TRUE(Torn.contains(QStringLiteral("строка 4 "))) << Torn.toStdString();
        }
    }
    // A bad row before the last stays a fault, torn end or not.
    QString Error;
    EXPECT_FALSE(ReadRecordingBytes(Head + "0,x,1,bad\n5,x,2,go", QStringLiteral("rec.csv"), Error));
}

TEST_F(RecordingTest, AMessageQuotesOnlyTheFrontOfAHugeField)
{
    const QByteArray Huge(4 << 20, 'z');
    for (const QByteArray& Text : {Head + "0,x," + Huge + ",good\n", Head + Huge + ",x,1,good\n",
                                   Head + "0,x,," + Huge + "\n", Head + "0,x,1,good,\"" + Huge + "\n"}) {
        QString Error;
        EXPECT_FALSE(ReadRecordingBytes(Text, QStringLiteral("rec.csv"), Error));
        EXPECT_TRUE(Error.contains(QStringLiteral("строка 2 "))) << Error.left(300).toStdString();
        EXPECT_LT(Error.size(), 300) << Error.left(300).toStdString();
    }
}

TEST_F(RecordingTest, AnExistingRecordingIsNeverReplacedUnasked)
{
    const QByteArray Precious = Head + "0,x,1,good\n200,x,2,good\n";
    {
        QFile F(Name());
        ASSERT_TRUE(F.open(QIODevice::WriteOnly) && F.write(Precious) == Precious.size());
    }
    TRecordingWriter W;
    QString Error;
    EXPECT_FALSE(W.Open(Name(), Error, 0, TRecordingWriter::TMode::Create));
    EXPECT_TRUE(Error.contains(Name())) << Error.toStdString();
    EXPECT_EQ(FileBytes(Name()), Precious);

    // Appended rows go on from the last row's time, so the whole still reads.
    ASSERT_TRUE(W.Open(Name(), Error, 1000, TRecordingWriter::TMode::Append)) << Error.toStdString();
    W.Add(Value("x", 3, 1500, true));
    ASSERT_TRUE(W.Close(Error)) << Error.toStdString();
    EXPECT_EQ(FileBytes(Name()), Precious + "700,x,3,good\n");
    EXPECT_EQ(ReadRecording(Name(), Error)->size(), 3u) << Error.toStdString();

    // Nothing is added to a file that is no recording, or whose last row was cut.
    const struct {
        const char* File;
        QByteArray Text;
        const char* Says;
    } Refused[] = {
        {"notes.csv", "a,b\n1,2\n", "заголовка"},
        {"torn.csv", Precious + "300,x,", "оборвана"},
    };
    for (const auto& R : Refused) {
        QFile F(Name(R.File));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly) && F.write(R.Text) == R.Text.size());
        F.close();
        EXPECT_FALSE(W.Open(Name(R.File), Error, 0, TRecordingWriter::TMode::Append)) << R.File;
        EXPECT_TRUE(Error.contains(Name(R.File)) && Error.contains(QString::fromUtf8(R.Says))) << Error.toStdString();
        EXPECT_EQ(FileBytes(Name(R.File)), R.Text) << R.File;
    }
}

TEST_F(RecordingTest, AFullDeviceIsNamedWithTheFault)
{
    TRecordingWriter W;
    QString Error;
    EXPECT_FALSE(W.Open(QStringLiteral("/dev/full"), Error, 0, TRecordingWriter::TMode::Create));
    EXPECT_TRUE(Error.contains(QStringLiteral("«/dev/full»"))) << Error.toStdString();
    EXPECT_TRUE(Error.contains(QStringLiteral("нет места на диске"))) << Error.toStdString();
}

// A filesystem of 128 KiB of the test's own; none when the test may not mount one (not root).
class SmallDisk {
public:
    SmallDisk()
    {
        QProcess Mount;
        Mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=128k"), QStringLiteral("tmpfs"), Dir.path()});
        FMounted = Dir.isValid() && Mount.waitForFinished(10000) && Mount.exitStatus() == QProcess::NormalExit
                && Mount.exitCode() == 0;
    }
    ~SmallDisk()
    {
        if (FMounted)
            QProcess::execute(QStringLiteral("umount"), {Dir.path()});
    }
    bool Mounted() const { return FMounted; }
    QString Path(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)); }

private:
    QTemporaryDir Dir;
    bool FMounted = false;
};

TEST_F(RecordingTest, AFullDiskStopsTheRecordingAtAWholeRowAndSaysSo)
{
    SmallDisk Disk;
    if (!Disk.Mounted())
        GTEST_SKIP() << "a 128 KiB tmpfs cannot be mounted here (the test must run as root)";
    TRecordingWriter W;
    QStringList Told;
    W.OnError = [&](const QString& Text) { Told << Text; };
    QString Error;
    const QString File = Disk.Path("rec.csv");
    ASSERT_TRUE(W.Open(File, Error, 0)) << Error.toStdString();
    // Ids of odd lengths, so that the disk fills in the middle of some row.
    for (int I = 0; I < 20000; ++I)
        W.Add(Value(I % 2 ? "pressure_17" : "t", I * 0.37, I));
    EXPECT_FALSE(W.Close(Error));
    ASSERT_EQ(Told.size(), 1);
    EXPECT_EQ(Told[0], Error);
    EXPECT_TRUE(Error.contains(File)) << Error.toStdString();
    EXPECT_TRUE(Error.contains(QStringLiteral("нет места на диске"))) << Error.toStdString();
    const QByteArray Bytes = FileBytes(File);
    EXPECT_TRUE(Bytes.endsWith('\n'));
    QString Torn;
    const auto Rows = ReadRecording(File, Error, &Torn);
    ASSERT_TRUE(Rows) << Error.toStdString();
    EXPECT_GT(Rows->size(), 1000u);
    EXPECT_TRUE(Torn.isEmpty()) << Torn.toStdString();
}

TEST_F(RecordingTest, AMissingFileIsReportedByName)
{
    QString Error;
    EXPECT_FALSE(ReadRecording(Name("нет.csv"), Error));
    EXPECT_TRUE(Error.contains(Name("нет.csv"))) << Error.toStdString();
}

}  // namespace
