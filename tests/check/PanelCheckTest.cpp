#include "CheckTestSupport.h"

#include "check/CheckNumbers.h"
#include "check/CheckProgram.h"
#include "check/ContactSheet.h"
#include "check/FrameSelection.h"
#include "check/TimelineWriter.h"
#include "codecs/JpegFile.h"
#include "design/ScopeFromDesign.h"
#include "graphics/TImage.h"
#include "panel/Panel.h"
#include "support/TestPictures.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>

using namespace checktest;

namespace {

// Status stays -1 unless the program returned; Out and Err hold everything it wrote to its output
// and error streams.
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
    // QTextStream buffers what it writes, so both streams are flushed before the strings are read;
    // without that the tail of a report could be missing.
    Out.flush();
    Err.flush();
    return O;
}

// A timeline's rows split into fields, the header left out.
std::vector<QStringList> TimelineRows(const QString& File)
{
    std::vector<QStringList> Rows;
    // Empty parts are dropped so the final newline adds no row, and counting starts at 1 to pass
    // over the header; fields are split on every comma with no quoting handled.
    const QStringList Lines = QString::fromUtf8(ReadBytes(File)).split('\n', Qt::SkipEmptyParts);
    for (qsizetype I = 1; I < Lines.size(); ++I)
        Rows.push_back(Lines[I].split(','));
    return Rows;
}

// Three indicators: "a" and "b" overlap, "c" stands apart; "b" has no control and filters.
class PanelCheck : public CheckFiles {
protected:
    // Kept in design order, which is the order the tests use for Panel->At and for each tick's
    // rows in the timeline.
    std::vector<TIndicatorDesign> Designs;
    QString Design;

    void SetUp() override
    {
        CheckFiles::SetUp();
        // a and c use threshold control; b has none (vcOff) and a filter of length 3, so its shown
        // values differ from its inputs. b's offset of 40, 20 puts it over a, while c, moved down
        // to 150, stands clear of both.
        TIndicatorDesign A = LineDesign(vcThreshold);
        A.Id = QStringLiteral("a");
        TIndicatorDesign B = LineDesign(vcOff, true, 3);
        B.Id = QStringLiteral("b");
        B.Left = 40;
        B.Top = 20;
        TIndicatorDesign C = LineDesign(vcThreshold);
        C.Id = QStringLiteral("c");
        C.Top = 150;
        Designs = {A, B, C};
        TScopeDesign D;
        D.Picture = Picture;
        D.Indicators = Designs;
        Design = Path("panel.scope");
        TDesignError Error;
        // A failed save stops the test before it runs and prints the design error.
        ASSERT_TRUE(SaveDesign(D, Design, Error)) << Error.Message.toStdString();
    }

    // The panel the program composes, made by hand on the same picture.
    std::unique_ptr<TPanel> MakePanel(TImage& Image) const
    {
        // The picture is the one the saved design names, so the hand-made composition and the
        // program's frames are drawn on identical pixels.
        Image.Picture().AssignImage(ReadJpegFile(Picture, nullptr));
        auto Panel = std::make_unique<TPanel>(Image);
        for (const TIndicatorDesign& D : Designs)
            EXPECT_NE(Panel->Add(D), nullptr);
        return Panel;
    }
};

TEST_F(PanelCheck, EachIndicatorItsSignalAndARowPerIndicatorPerTick)
{
    {
        TImage Image(320, 200);
        const auto Panel = MakePanel(Image);
        // These checks guard the fixture itself: if a and b stopped overlapping, or c touched
        // either, the rest of the test would no longer cover overlapping indicators.
        const TRect A = Panel->At(0).BoundsRect(), B = Panel->At(1).BoundsRect(), C = Panel->At(2).BoundsRect();
        const QRect QA(A.Left, A.Top, A.Width(), A.Height()), QB(B.Left, B.Top, B.Width(), B.Height()),
            QC(C.Left, C.Top, C.Width(), C.Height());
        ASSERT_TRUE(QA.intersects(QB));
        ASSERT_FALSE(QC.intersects(QA) || QC.intersects(QB));
    }
    const QString Timeline = Path("t.csv");
    // Named signals go to a and b. The unnamed steps:-90,10 ends up on c, the one indicator no
    // named signal covers, as its inputs below show. The ramp from 0 to 100 by 25 gives five
    // values, so the run has five ticks.
    const Outcome O = RunCheck({Design, "--signal", "a=steps:0,60,90", "--signal", "steps:-90,10", "--signal",
                                "b=ramp:0:100:25", "--timeline", Timeline});
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    EXPECT_TRUE(ReadBytes(Timeline).startsWith(TTimelineWriter::PanelHeader));
    const std::vector<QStringList> Rows = TimelineRows(Timeline);
    // The longest signal (b's five values) sets the run; shorter ones hold their last value.
    ASSERT_EQ(Rows.size(), 15u);
    // Inputs and Zones are indexed [indicator][tick]. a steps through 0, 60, 90 and then holds 90;
    // c holds 10 after -90. Under threshold control 60 is warning, 90 and -90 are alarm, and 0 and
    // 10 are positive.
    const char* Inputs[3][5] = {
        {"0", "60", "90", "90", "90"}, {"0", "25", "50", "75", "100"}, {"-90", "10", "10", "10", "10"}};
    const char* Zones[3][5] = {{"positive", "warning", "alarm", "alarm", "alarm"},
                               {},
                               {"alarm", "positive", "positive", "positive", "positive"}};
    for (std::size_t Tick = 0; Tick < 5; ++Tick) {
        for (std::size_t I = 0; I < 3; ++I) {
            const QStringList& R = Rows[Tick * 3 + I];
            SCOPED_TRACE(R.join(',').toStdString());
            ASSERT_EQ(R.size(), 8);
            // Field 0 is the tick and field 1 is its time in milliseconds, 200 per tick here, so
            // tick 3 reads 600.
            EXPECT_EQ(R[0], QString::number(Tick));
            EXPECT_EQ(R[1], QString::number(Tick * 200));
            EXPECT_EQ(R[2], Designs[I].Id);
            EXPECT_EQ(R[3], QString::fromLatin1(Inputs[I][Tick]));
            // b's zones are left unchecked because its Zones row is empty.
            if (I != 1) {
                EXPECT_EQ(R[5], QString::fromLatin1(Zones[I][Tick]));
            }
        }
    }
    // b's filter lags behind its ramp; the others have none.
    EXPECT_NE(Rows[4][4], Rows[4][3]);
    EXPECT_EQ(Rows[3][4], Rows[3][3]);
    // A block per indicator, headed by its id, with its own signal.
    for (const char* Head : {"Индикатор a: ", "Индикатор b: ", "Индикатор c: "})
        EXPECT_NE(O.Out.indexOf(QString::fromUtf8(Head)), -1) << O.Out.toStdString();
    // Each block repeats its indicator's own signal text but the run's common tick count, which is
    // five even for c's two-value signal.
    EXPECT_NE(O.Out.indexOf(QStringLiteral("Сигнал: ramp:0:100:25\nТактов: 5\n")), -1) << O.Out.toStdString();
    EXPECT_NE(O.Out.indexOf(QStringLiteral("Сигнал: steps:-90,10\nТактов: 5\n")), -1) << O.Out.toStdString();
    // A held signal has no steps past its own: a's three and c's two.
    EXPECT_EQ(O.Out.count(QStringLiteral("  ступень ")), 5) << O.Out.toStdString();
}

TEST_F(PanelCheck, ExpectationsAndSignalsNameTheirIndicator)
{
    struct Row {
        QStringList Args;
        int Status;
        const char* Says;  // in the output for 0, else in the error stream
    };
    // b has no control: -90 is no alarm there, as it is for a.
    const Row Rows[] = {
        {{"--expect", "a:-90=alarm", "--expect", "b:-90=negative", "--expect", "c:60=warning"}, 0, "выполнено 3 из 3"},
        {{"--expect", "b:-90=alarm"}, 1, "--expect b:-90=alarm — значение -90 в зоне negative, а не alarm"},
        {{"--expect", "-90=alarm"}, 2, "несколько индикаторов"},
        {{"--expect", "z:1=off"}, 2, "Параметр --expect: «z:1=off» — индикатора «z» нет"},
        {{"--expect", "a b:1=off"}, 2, "--expect"},
        {{"--signal", "z=sweep"}, 2, "Параметр --signal: «z=sweep» — индикатора «z» нет"},
        {{"--signal", "a=replay:x.csv"}, 2, "replay"},
        {{"--signal", "b=square:1"}, 2, "square:1"},
        {{"--signal", "replay:" + QStringLiteral("none.csv")}, 2, "none.csv"},
    };
    // Exit status 0 means every expectation held, 1 means one failed, and 2 means the arguments
    // were refused. The rows check that ids are resolved against the design, that an expectation
    // without an id is refused once there are several indicators, and that a bad signal is refused
    // naming its text or file.
    for (const Row& R : Rows) {
        // The design file always comes first, before the row's own arguments.
        const Outcome O = RunCheck(QStringList{Design} + R.Args);
        SCOPED_TRACE(R.Args.join(' ').toStdString());
        EXPECT_EQ(O.Status, R.Status) << O.Err.toStdString();
        const QString& Where = R.Status == 0 ? O.Out : O.Err;
        EXPECT_NE(Where.indexOf(QString::fromUtf8(R.Says)), -1) << Where.toStdString();
        // A refused run must print nothing to the output, so no partial report appears.
        if (R.Status == 2) {
            EXPECT_TRUE(O.Out.isEmpty()) << O.Out.toStdString();
        }
    }
}

TEST_F(PanelCheck, EachSheetFrameIsThePanelsComposition)
{
    const QString SheetFile = Path("sheet.png");
    // The unnamed signal, each value held two ticks, drives a and c, while b gets its own
    // one-value signal. Six frames are asked for, and the timeline written alongside tells which
    // ticks they came from.
    const Outcome O = RunCheck({Design, "--signal", "steps:0,60,90,-60,-95", "--hold", "2", "--signal", "b=steps:50",
                                "--sheet", SheetFile, "--frames", "6", "--timeline", Path("t.csv")});
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    ASSERT_NE(O.Out.indexOf(QStringLiteral("кадров 6")), -1) << O.Out.toStdString();

    TImage Image(320, 200);
    const auto Panel = MakePanel(Image);
    // Cut starts null, so uniting the three bounds yields their common bounding box; clipping to
    // the 320 by 200 picture keeps only pixels that exist. That box is what each sheet frame
    // shows.
    QRect Cut;
    for (int I = 0; I < 3; ++I) {
        const TRect B = Panel->At(I).BoundsRect();
        Cut |= QRect(B.Left, B.Top, B.Width(), B.Height());
    }
    Cut &= QRect(0, 0, 320, 200);
    const QImage Sheet(SheetFile);
    const TSheetGrid G = SheetGrid(6, Cut.width(), Cut.height(), 4);
    // The sheet must be exactly the grid of six cells sized from the cut, with nothing beyond the
    // cells.
    ASSERT_EQ(Sheet.size(), QSize(G.Columns * G.CellWidth, G.Rows * G.CellHeight));

    // The frames' ticks are where any indicator's zone changed, then spread ones: the timeline says.
    const std::vector<QStringList> Rows = TimelineRows(Path("t.csv"));
    // A tick enters Changes when any indicator's zone (field 5) differs from that indicator's
    // previous one. Last starts empty, so tick 0 always counts. The back() check keeps a single
    // entry when several indicators change on the same tick, as a and c both do at tick 0.
    std::vector<std::uint64_t> Changes;
    QString Last[3];
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        if (Rows[I][5] != Last[I % 3] && (Changes.empty() || Changes.back() != Rows[I][0].toULongLong()))
            Changes.push_back(Rows[I][0].toULongLong());
        Last[I % 3] = Rows[I][5];
    }
    // Every tick has three rows, so the row count divided by three is the run's length.
    const std::uint64_t Ticks = Rows.size() / 3;
    // SelectFrames must give ascending ticks. The loop walks ticks forward and only moves to the
    // next frame when it reaches Frames[Next], so an out-of-order tick would leave Next short and
    // fail the final check.
    const std::vector<std::uint64_t> Frames = SelectFrames(Changes, Ticks, 6);
    std::size_t Next = 0;
    for (std::uint64_t Tick = 0; Tick < Ticks && Next < Frames.size(); ++Tick) {
        for (std::size_t I = 0; I < 3; ++I)
            Panel->Feed(Designs[I].Id, *ParseReal(Rows[Tick * 3 + I][3]));
        if (Tick != Frames[Next])
            continue;
        // Both sides are converted to RGB888 so the comparison is of pixels, not of how each image
        // stores them.
        const QImage Want = Image.Picture().Image().copy(Cut).convertToFormat(QImage::Format_RGB888);
        // Frames fill the grid row by row: column Next % Columns, row Next / Columns, each drawn 6
        // pixels in from its cell's corner. With 4 columns, frame 5 would sit in column 1 of row
        // 1.
        const int X = int(Next) % G.Columns * G.CellWidth + 6;
        const int Y = int(Next) / G.Columns * G.CellHeight + 6;
        EXPECT_EQ(Sheet.copy(X, Y, Cut.width(), Cut.height()).convertToFormat(QImage::Format_RGB888), Want)
            << "frame " << Next << " at tick " << Tick;
        ++Next;
    }
    // Reaching the end means every selected tick lay within the run and was compared.
    EXPECT_EQ(Next, Frames.size());
}

TEST_F(PanelCheck, AReplayFeedsEachRowToItsIndicatorsFilter)
{
    // b filters (length 3): its shown values are not its inputs. A quality row changes nothing.
    const QString Recording = Path("rec.csv");
    ASSERT_TRUE(WriteBytes(Recording, "time_ms,indicator,value,quality\n"
                                      "0,b,90,good\n"
                                      "150,a,60,good\n"
                                      "300,b,-20,good\n"
                                      "310,b,,stale\n"
                                      "420,c,-85,good\n"
                                      "600,b,70,good\n"));
    const QString Timeline = Path("t.csv");
    const Outcome O = RunCheck({Design, "--signal", "replay:" + Recording, "--timeline", Timeline});
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    const std::vector<QStringList> Rows = TimelineRows(Timeline);
    // Six recording lines give six ticks, with three rows each.
    ASSERT_EQ(Rows.size(), 6u * 3);

    // The same values on each indicator by hand, through its own filter.
    TImage Image(320, 200);
    // Separate scopes on one image are enough here, because only values and zones are compared,
    // not pixels.
    std::vector<std::unique_ptr<TCustomScope>> Scopes;
    for (const TIndicatorDesign& D : Designs)
        Scopes.push_back(CreateScope(D, &Image));
    const struct {
        const char* Time;
        int Index;
        std::optional<long double> Value;
    } Played[] = {{"0", 1, 90}, {"150", 0, 60}, {"300", 1, -20}, {"310", 1, {}}, {"420", 2, -85}, {"600", 1, 70}};
    // Only the line's own indicator gets a value. The others keep what they last had, and the line
    // with an empty value feeds none.
    for (std::size_t Tick = 0; Tick < 6; ++Tick) {
        if (Played[Tick].Value)
            Scopes[std::size_t(Played[Tick].Index)]->SetValue(*Played[Tick].Value);
        for (std::size_t I = 0; I < 3; ++I) {
            const QStringList& R = Rows[Tick * 3 + I];
            SCOPED_TRACE(R.join(',').toStdString());
            EXPECT_EQ(R[1], QString::fromLatin1(Played[Tick].Time));
            const TCustomScope& S = *Scopes[I];
            // Field 4 is the value the scope shows after its filter, written by FormatReal, so b's
            // rows carry its filtered value, not its input.
            EXPECT_EQ(R[4], QString::fromStdString(FormatReal(S.Value())));
            // The zone is decided from the scope's own mode, bounds and shown value, so the
            // timeline's zone must follow the filtered value rather than the raw input.
            EXPECT_EQ(R[5], QString::fromLatin1(ZoneToken(DecideZone(S.ControlMode(), S.ZoneBounds(), S.Value()))));
        }
    }
    EXPECT_NE(Rows[17][4], QStringLiteral("70"));  // filtered
    EXPECT_NE(O.Out.indexOf(QStringLiteral("строк 6")), -1) << O.Out.toStdString();

    // A row for an indicator the design lacks is refused, naming the file and its line.
    ASSERT_TRUE(WriteBytes(Recording, "time_ms,indicator,value,quality\n0,a,1,good\n5,x,2,good\n"));
    const Outcome Bad = RunCheck({Design, "--signal", "replay:" + Recording});
    // A bad recording is a refused input, status 2, with nothing on the output.
    EXPECT_EQ(Bad.Status, 2);
    EXPECT_NE(Bad.Err.indexOf(QStringLiteral("rec.csv», строка 3: индикатора «x» нет")), -1) << Bad.Err.toStdString();
    EXPECT_TRUE(Bad.Out.isEmpty());
}

TEST_F(PanelCheck, OneIndicatorByItsIdRunsAsBefore)
{
    // A one-indicator design with the id p; the plain and the by-id forms of the same run must
    // produce identical results.
    TIndicatorDesign D = LineDesign(vcThreshold, false, 4);
    D.Id = QStringLiteral("p");
    const QString One = WriteDesign(QStringLiteral("one"), D);
    const Outcome Plain = RunCheck({One, "--signal", "steps:0,60,90", "--hold", "3", "--expect", "60=warning",
                                    "--timeline", Path("plain.csv"), "--sheet", Path("plain.png")});
    const Outcome ById = RunCheck({One, "--signal", "p=steps:0,60,90", "--hold", "3", "--expect", "p:60=warning",
                                   "--timeline", Path("id.csv"), "--sheet", Path("id.png")});
    ASSERT_EQ(Plain.Status, 0) << Plain.Err.toStdString();
    ASSERT_EQ(ById.Status, 0) << ById.Err.toStdString();
    // The outputs differ only in the file names they print, so those are swapped before comparing.
    EXPECT_EQ(ById.Out, QString(Plain.Out).replace(QStringLiteral("plain."), QStringLiteral("id.")));
    // A single indicator keeps the one-indicator Header rather than the panel's, whichever form
    // named it.
    EXPECT_TRUE(ReadBytes(Path("plain.csv")).startsWith(TTimelineWriter::Header));
    EXPECT_EQ(ReadBytes(Path("id.csv")), ReadBytes(Path("plain.csv")));
    EXPECT_EQ(QImage(Path("id.png")), QImage(Path("plain.png")));
    // Another id is no indicator of this design.
    EXPECT_EQ(RunCheck({One, "--expect", "q:1=off"}).Status, 2);
}

}  // namespace
