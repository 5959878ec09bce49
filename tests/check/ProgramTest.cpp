/*
 * Runs the check program end to end, mostly as a separate process with the display variables
 * removed and sometimes in process through RunCheckProgram, and checks what a user or a script
 * would see. Each table case pairs arguments with an exit status and a text the matching stream
 * must contain. Status 0 is a passing run, 1 an unmet expectation, and 2 refused arguments or
 * files. Other tests replay a run by hand to compare the contact sheet's frames pixel for pixel,
 * repeat a noisy run by its seed, and read the sheet back in each format its name selects.
 */
#include "CheckTestSupport.h"

#include "check/CheckProgram.h"
#include "check/ContactSheet.h"
#include "check/FrameSelection.h"
#include "graphics/TImage.h"
#include "codecs/BmpFile.h"
#include "codecs/JpegFile.h"
#include "design/ScopeFromDesign.h"
#include "support/TestPictures.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace checktest;

namespace {

// Status is -1 when the program never returned normally.
struct Outcome {
    int Status = -1;
    QString Out;
    QString Err;
};

// The program as a process, the way a CI job runs it: its own platform, no display.
Outcome RunProcess(const QStringList& Args)
{
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // Removing the platform and display variables makes the program start with no display to use,
    // the way an unattended job starts it.
    Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    Env.remove(QStringLiteral("DISPLAY"));
    Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    P.setProcessEnvironment(Env);
    // CHECK_PROGRAM is a macro holding the program's path.
    P.start(QStringLiteral(CHECK_PROGRAM), Args);
    // The wait is one minute; a timeout fails this check, and the output read afterwards is
    // whatever had arrived.
    EXPECT_TRUE(P.waitForFinished(60000));
    Outcome O;
    // A crash yields -1 instead of an exit code, which no row expects.
    O.Status = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    O.Out = QString::fromUtf8(P.readAllStandardOutput());
    O.Err = QString::fromUtf8(P.readAllStandardError());
    return O;
}

// The in-process run, for tests that need no process boundary; both streams are flushed because
// QTextStream buffers.
Outcome RunInProcess(const QStringList& Args)
{
    Outcome O;
    QTextStream Out(&O.Out), Err(&O.Err);
    O.Status = RunCheckProgram(Args, Out, Err);
    Out.flush();
    Err.flush();
    return O;
}

class CheckProgram : public CheckFiles {};

TEST_F(CheckProgram, EveryExitStatusWithItsReason)
{
    // These are fixtures for each refusal: a good design, one with no indicator, one naming a
    // picture that does not exist, one naming a file that is not a JPEG, a truncated JSON file,
    // and a good design whose threshold mode word is replaced by an unknown one, which the error
    // names by its JSON path.
    const QString Good = WriteDesign(QStringLiteral("good"), LineDesign(vcThreshold));
    const QString NoIndicator = WriteDesign(QStringLiteral("empty"), std::nullopt);
    const QString NoPicture = WriteDesign(QStringLiteral("nopic"), LineDesign(vcThreshold), Path("gone.jpg"));
    ASSERT_TRUE(WriteBytes(Path("broken.jpg"), QByteArray("not a jpeg at all")));
    const QString BadPicture = WriteDesign(QStringLiteral("badpic"), LineDesign(vcThreshold), Path("broken.jpg"));
    ASSERT_TRUE(WriteBytes(Path("bad.scope"), QByteArray("{\"format\": \"scopebench-design\", ")));
    QByteArray Text = ReadBytes(Good);
    Text.replace("\"threshold\"", "\"sometimes\"");
    ASSERT_TRUE(WriteBytes(Path("mode.scope"), Text));

    struct Row {
        QStringList Args;
        int Status;
        const char* Says;  // in the error stream (or the output for status 0)
    };
    // Rows with status 0 look in the output; the rest look in the error stream.
    const Row Rows[] = {
        {{"--help"}, 0, "Использование"},
        {{"--version"}, 0, "scopebench-check " SCOPEBENCH_VERSION "\n"},
        {{Good}, 0, "Тактов: 18"},
        {{Good, "--expect", "60=warning", "--expect=-90=alarm", "--expect", "120=off"}, 0, "выполнено 3 из 3"},
        {{Good, "--expect", "60=alarm"}, 1, "--expect 60=alarm — значение 60 в зоне warning, а не alarm"},
        {{Good, "--expect", "80=alarm", "--expect", "79,99=alarm"}, 1, "79,99=alarm"},
        {{}, 2, "Не задан файл проекта"},
        {{Good, Good}, 2, "Лишний аргумент"},
        {{Good, "--colour"}, 2, "Неизвестный параметр «--colour»"},
        {{Good, "-x"}, 2, "Неизвестный параметр «-x»"},
        {{Good, "--ticks"}, 2, "не хватает значения"},
        {{Good, "--ticks", "0"}, 2, "--ticks"},
        {{Good, "--hold", "x"}, 2, "--hold"},
        {{Good, "--frames", "-3"}, 2, "--frames"},
        {{Good, "--noise", "ten"}, 2, "--noise"},
        {{Good, "--seed", "99999999999"}, 2, "--seed"},
        {{Good, "--expect", "60"}, 2, "--expect"},
        {{Good, "--expect", "60=hot"}, 2, "--expect"},
        {{Good, "--signal", "square:1"}, 2, "square:1"},
        {{Good, "--signal", "csv:" + Path("none.csv")}, 2, "none.csv»: нет такого файла или папки."},
        {{Path("missing.scope")}, 2, "missing.scope"},
        {{Path("bad.scope")}, 2, "bad.scope"},
        {{Path("mode.scope")}, 2, "indicators[0].mode"},
        {{NoIndicator}, 2, "нет индикатора"},
        {{NoPicture}, 2, "gone.jpg"},
        {{BadPicture}, 2, "broken.jpg"},
        {{Good, "--timeline", Path("no/such/dir/t.csv")}, 2, "t.csv"},
        {{Good, "--sheet", Path("no/such/dir/s.png")}, 2, "s.png»: нет такого файла или папки."},
        {{Good, "--sheet", Path("s.gif")}, 2, "Параметр --sheet: «"},
    };
    for (const Row& R : Rows) {
        const Outcome O = RunProcess(R.Args);
        SCOPED_TRACE(R.Args.join(' ').toStdString());
        EXPECT_EQ(O.Status, R.Status) << O.Err.toStdString();
        const QString& Where = R.Status == 0 ? O.Out : O.Err;
        EXPECT_NE(Where.indexOf(QString::fromUtf8(R.Says)), -1) << Where.toStdString();
        // Every refusal leaves the output empty.
        if (R.Status == 2) {
            EXPECT_TRUE(O.Out.isEmpty()) << O.Out.toStdString();
        }
    }
    // A refused sheet is refused before anything is written.
    EXPECT_FALSE(QFileInfo::exists(Path("s.gif")));
    // Two failures, two lines naming each.
    const Outcome Two =
        RunProcess({Good, "--expect", "0=negative", "--expect", "-50=negative", "--expect", "-60=warning"});
    EXPECT_EQ(Two.Status, 1);
    EXPECT_EQ(Two.Err.count(QStringLiteral("Ожидание не выполнено")), 2) << Two.Err.toStdString();
    EXPECT_NE(Two.Err.indexOf(QStringLiteral("0=negative")), -1);
    EXPECT_NE(Two.Err.indexOf(QStringLiteral("-50=negative")), -1);
}

TEST_F(CheckProgram, EachValueADesignAskedForAndTheIndicatorCorrectedIsSaid)
{
    TIndicatorDesign Volts = LineDesign(vcThreshold);
    Volts.Id = QStringLiteral("volts");
    // The messages show this range's minimum 180, maximum 260, positive start 230 and positive end
    // 300. Three of them are replaced by 0, which leaves the scale at 0…260.
    Volts.Range = {180, 260, 0, 0, 230, 300};
    TIndicatorDesign Amps = LineDesign(vcThreshold);
    Amps.Id = QStringLiteral("amps");
    // amps is moved aside and has nothing to correct.
    Amps.Left = 150;
    TScopeDesign Panel;
    Panel.Picture = Picture;
    Panel.Indicators = {Volts, Amps};
    TDesignError Error;
    ASSERT_TRUE(SaveDesign(Panel, Path("panel.scope"), Error)) << Error.Message.toStdString();
    const QString One = WriteDesign(QStringLiteral("one"), Volts);
    const QString Good = WriteDesign(QStringLiteral("good"), Amps);

    const char* const Said[] = {"Минимум шкалы 180 заменён на 0: минимум не может быть больше 0",
                                "Конечная положительная граница 300 заменена на 0 (не задана): она не может быть "
                                "больше максимума шкалы 260.",
                                "Начальная положительная граница 230 заменена на 0 (не задана): сначала задайте "
                                "конечную положительную границу."};
    // Alone, the design's corrections print without a prefix; on a panel each is prefixed with its
    // indicator's id.
    const Outcome Single = RunProcess({One});
    EXPECT_EQ(Single.Status, 0) << Single.Err.toStdString();
    EXPECT_NE(Single.Out.indexOf(QStringLiteral("шкала 0…260")), -1) << Single.Out.toStdString();
    const Outcome OnPanel = RunProcess({Path("panel.scope")});
    EXPECT_EQ(OnPanel.Status, 0) << OnPanel.Err.toStdString();
    for (const char* Words : Said) {
        EXPECT_NE(Single.Err.indexOf(QString::fromUtf8(Words)), -1) << Single.Err.toStdString();
        EXPECT_NE(OnPanel.Err.indexOf(QStringLiteral("volts: ") + QString::fromUtf8(Words)), -1)
            << OnPanel.Err.toStdString();
    }
    // Three newlines mean one per correction and nothing else on the error stream.
    EXPECT_EQ(Single.Err.count(u'\n'), 3) << Single.Err.toStdString();
    EXPECT_EQ(OnPanel.Err.indexOf(QStringLiteral("amps")), -1) << OnPanel.Err.toStdString();
    // A design needing no correction writes nothing to the error stream.
    EXPECT_TRUE(RunProcess({Good}).Err.isEmpty());
}

TEST_F(CheckProgram, WritesTheTimelineAndASheetOfTheRealFrames)
{
    // Filter length 5, so the step to 60 at tick 6 settles in five ticks.
    const TIndicatorDesign D = LineDesign(vcThreshold, false, 5);
    const QString Design = WriteDesign(QStringLiteral("panel"), D);
    const QString Timeline = Path("t.csv");
    const QString SheetFile = Path("sheet.png");
    // Five values held six ticks each make 30 ticks; the timeline holds those plus its header.
    const Outcome O = RunInProcess({Design, "--signal", "steps:0,60,90,-60,10", "--hold", "6", "--timeline", Timeline,
                                    "--sheet", SheetFile, "--frames", "8"});
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    EXPECT_NE(O.Out.indexOf(QStringLiteral("Тактов: 30")), -1) << O.Out.toStdString();
    EXPECT_NE(O.Out.indexOf(QStringLiteral("ступень 2 (такт 6, вход 60): 5 такт.")), -1) << O.Out.toStdString();
    EXPECT_NE(O.Out.indexOf(QStringLiteral("кадров 8")), -1);
    EXPECT_EQ(ReadBytes(Timeline).count('\n'), 31);

    // The same run by hand, on the same picture, gives each frame's pixels.
    TImage Image(320, 200);
    Image.Picture().AssignImage(ReadJpegFile(Picture, nullptr));
    // The scope built by hand on the same picture draws where the program's did, inside B.
    const std::unique_ptr<TCustomScope> Scope = CreateScope(D, &Image);
    const TRect B = Scope->BoundsRect();
    const QImage Sheet(SheetFile);
    ASSERT_FALSE(Sheet.isNull());
    // Eight cells of the scope's size; the sheet must be exactly that grid.
    const TSheetGrid G = SheetGrid(8, B.Width(), B.Height());
    ASSERT_EQ(Sheet.size(), QSize(G.Columns * G.CellWidth, G.Rows * G.CellHeight));

    // The frames: the zone changes the timeline shows first, then spread ones.
    const QStringList Rows = QString::fromUtf8(ReadBytes(Timeline)).split('\n', Qt::SkipEmptyParts).mid(1);
    std::vector<std::uint64_t> Changes;
    QString Last;
    for (const QString& Row : Rows) {
        // In the one-indicator timeline the zone is field 4; Last starts empty, so tick 0 always
        // counts.
        const QString Zone = Row.section(',', 4, 4);
        if (Zone != Last)
            Changes.push_back(Row.section(',', 0, 0).toULongLong());
        Last = Zone;
    }
    // From the change ticks and 30 ticks in all come eight frames, and the loop below depends on
    // their ascending order.
    const std::vector<std::uint64_t> Frames = SelectFrames(Changes, 30, 8);
    ASSERT_EQ(Frames.size(), 8u);
    std::size_t Next = 0;
    const long double Steps[] = {0, 60, 90, -60, 10};
    for (std::uint64_t Tick = 0; Tick < 30 && Next < Frames.size(); ++Tick) {
        // Tick / 6 reproduces the hold: tick 13 falls in step 2, input 90.
        Scope->SetValue(Steps[Tick / 6]);
        if (Tick != Frames[Next])
            continue;
        const QImage Want = Image.Picture().Image().copy(B.Left, B.Top, B.Width(), B.Height());
        // Frames are placed row by row, each 6 pixels in from its cell's corner.
        const int X = int(Next) % G.Columns * G.CellWidth + 6;
        const int Y = int(Next) / G.Columns * G.CellHeight + 6;
        const QImage Got = Sheet.copy(X, Y, B.Width(), B.Height()).convertToFormat(QImage::Format_RGB888);
        EXPECT_EQ(Got, Want) << "frame " << Next << " at tick " << Tick;
        ++Next;
    }
    EXPECT_EQ(Next, Frames.size());
}

TEST_F(CheckProgram, ANoisyRunRepeatsWithItsSeed)
{
    const QString Design = WriteDesign(QStringLiteral("panel"), LineDesign(vcThreshold, true, 3));
    // Noise of 10 % with seed 5; the second run differs only in its timeline path, the last
    // argument.
    const QStringList Args{Design, "--signal", "sine:90:40", "--ticks",    "120",        "--noise",
                           "10",   "--seed",   "5",          "--timeline", Path("a.csv")};
    ASSERT_EQ(RunInProcess(Args).Status, 0);
    QStringList Again = Args;
    Again.last() = Path("b.csv");
    const Outcome O = RunInProcess(Again);
    ASSERT_EQ(O.Status, 0);
    EXPECT_NE(O.Out.indexOf(QStringLiteral("зерно 5")), -1);
    // The same seed gives byte-identical timelines of 120 ticks plus the header.
    EXPECT_EQ(ReadBytes(Path("a.csv")), ReadBytes(Path("b.csv")));
    EXPECT_EQ(ReadBytes(Path("a.csv")).count('\n'), 121);
}

// The sheet comes in the format its name asks for, whatever the extension's case; the formats
// hold the same pixels (JPEG within its loss).
TEST_F(CheckProgram, TheSheetIsWrittenInTheFormatItsNameAsksFor)
{
    const QString Design = WriteDesign(QStringLiteral("panel"), LineDesign(vcThreshold));
    struct Case {
        const char* Name;
        QByteArray Magic;
    };
    // Each file must open with its format's signature: PNG's eight bytes, JPEG's start marker, or
    // BM.
    const Case Cases[] = {
        {"sheet.png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"sheet.JPG", QByteArray("\xFF\xD8\xFF", 3)},
        {"sheet.jpeg", QByteArray("\xFF\xD8\xFF", 3)},
        {"sheet.Bmp", QByteArray("BM")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const Outcome O = RunInProcess({Design, "--signal", "steps:0,60,90", "--hold", "2", "--sheet", Path(C.Name)});
        ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
        EXPECT_TRUE(ReadBytes(Path(C.Name)).startsWith(C.Magic));
    }
    const QImage Png = QImage(Path("sheet.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(Png.isNull());
    // ReadBmpFile reports the pixel format it read, and the sheet must be 24-bit.
    TPixelFormat Format = pfCustom;
    const QImage Bmp = ReadBmpFile(Path("sheet.Bmp"), Format).convertToFormat(QImage::Format_RGB888);
    // BMP is lossless, so its pixels equal the PNG's exactly.
    EXPECT_EQ(Bmp, Png);
    EXPECT_EQ(Format, pf24bit);
    const QImage Jpeg = ReadJpegFile(Path("sheet.JPG"), nullptr);
    ASSERT_EQ(Jpeg.size(), Png.size());
    // Quality 100: a level or two off on average, the most at the captions' sharp edges.
    std::int64_t Total = 0;
    for (int Y = 0; Y < Png.height(); ++Y)
        for (int X = 0; X < Png.width() * 3; ++X)
            Total += std::abs(int(Png.constScanLine(Y)[X]) - int(Jpeg.constScanLine(Y)[X]));
    EXPECT_LT(double(Total) / (Png.width() * 3.0 * Png.height()), 2.0);
}

}  // namespace
