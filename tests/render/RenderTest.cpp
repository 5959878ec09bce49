/*
 * Runs the render program as a separate process on designs saved into a temporary folder, and
 * compares its results with what the in-process scope code draws. SetUp writes a 320x200 JPEG,
 * Save writes a design pointing at it, and AsTheWindowPaints builds the expected image by reading
 * that JPEG back and drawing one indicator on it. Refusals must exit with status 2, name the cause
 * on standard error and leave no output file. Successful runs are checked pixel for pixel, or byte
 * for byte for JPEG.
 */
#include "codecs/JpegFile.h"
#include "design/DesignFile.h"
#include "design/ScopeFromDesign.h"
#include "graphics/TImage.h"
#include "panel/Panel.h"
#include "support/Pixels.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct TOutcome {
    int Status = -1;
    QString Err;
};

// The program as a process, with no display, the way a CI job runs it.
TOutcome RunRender(const QStringList& Args)
{
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // With both removed, the program cannot rely on a chosen platform plugin or an X display.
    Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    Env.remove(QStringLiteral("DISPLAY"));
    P.setProcessEnvironment(Env);
    P.start(QStringLiteral(RENDER_PROGRAM), Args);
    EXPECT_TRUE(P.waitForFinished(60000));
    TOutcome O;
    // A crash comes back as -1, so it never passes for the 0 or 2 the tests expect.
    O.Status = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    O.Err = QString::fromUtf8(P.readAllStandardError());
    return O;
}

// Every indicator shares the same name, range and threshold mode; only id, kind, position and
// filter vary.
TIndicatorDesign Indicator(const char* Id, TScopeKind Kind, int Left, int Top, int Filter = 0)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Kind = Kind;
    D.Left = Left;
    D.Top = Top;
    D.Name = QStringLiteral("Давление");
    D.Range = {-100, 100, -50, -80, 50, 80};
    D.Mode = vcThreshold;
    D.Filter = Filter;
    return D;
}

class RenderProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Picture = Path("panel.jpg");
        ASSERT_TRUE(WriteBytes(Picture, EncodeJpeg(SmoothPicture(320, 200), 90, false)));
    }
    QString Path(const QString& Name) const { return Dir.filePath(Name); }

    QString Save(const QString& Name, const std::vector<TIndicatorDesign>& Indicators)
    {
        TScopeDesign D;
        D.Picture = Picture;
        D.Indicators = Indicators;
        TDesignError Error;
        EXPECT_TRUE(SaveDesign(D, Path(Name), Error)) << Error.Message.toStdString();
        return Path(Name);
    }

    // What the window shows for one indicator: the design's indicator made on the picture, the
    // value shown as it is.
    QImage AsTheWindowPaints(const TIndicatorDesign& D, std::optional<long double> Value) const
    {
        TImage Image;
        Image.Picture().AssignImage(ReadJpegFile(Picture, nullptr));
        Image.SetWidth(Image.Picture().Width());
        Image.SetHeight(Image.Picture().Height());
        std::unique_ptr<TCustomScope> Scope = CreateScope(D, &Image);
        // Without a value the scope keeps what it starts with, which the program must match when
        // --value is left out.
        if (Value)
            Scope->ShowValue(*Value);
        // copy detaches the result from Image, which is destroyed on return.
        return Image.Picture().Image().copy();
    }

    QTemporaryDir Dir;
    QString Picture;
};

}  // namespace

TEST_F(RenderProgram, EveryRefusalExitsWithTwoAReasonAndNoFile)
{
    const QString Design = Save(QStringLiteral("a.scope"), {Indicator("p", skLine, 10, 10)});
    const QString Hidden = [&] {
        TIndicatorDesign D = Indicator("p", skRing, 10, 10);
        D.Visible = false;
        return Save(QStringLiteral("hidden.scope"), {D});
    }();
    TScopeDesign Lost;
    Lost.Picture = Path("none.jpg");
    TDesignError Error;
    ASSERT_TRUE(SaveDesign(Lost, Path("lost.scope"), Error));
    // Format and version but no picture entry; the refusal quotes the missing key.
    ASSERT_TRUE(WriteBytes(Path("bad.scope"), "{\"format\": \"scopebench-design\", \"version\": 2}"));
    const QString Out = Path("out.png");
    // Says is a fragment that must appear in the error text, not the whole message.
    const struct {
        const char* Name;
        QStringList Args;
        const char* Says;
    } Rows[] = {
        {"NoArguments", {}, "два аргумента"},
        {"OneArgument", {Design}, "два аргумента"},
        {"ThreeArguments", {Design, Out, Out}, "два аргумента"},
        {"UnknownOption", {Design, Out, QStringLiteral("--size")}, "«size»"},
        {"ValueWithoutIt", {Design, Out, QStringLiteral("--value")}, "--value"},
        {"ValueWithoutId", {Design, Out, QStringLiteral("--value=5")}, "ID=ЧИСЛО"},
        {"ValueNotANumber", {Design, Out, QStringLiteral("--value"), QStringLiteral("p=пять")}, "не число"},
        {"ValueInfinite", {Design, Out, QStringLiteral("--value"), QStringLiteral("p=inf")}, "не число"},
        {"UnknownId", {Design, Out, QStringLiteral("--value"), QStringLiteral("q=1")}, "нет индикатора «q»"},
        {"OutputKind", {Design, Path("out.gif")}, ".png, .jpg или .bmp"},
        {"QualityWithoutIt", {Design, Out, QStringLiteral("--quality")}, "--quality без значения"},
        {"QualityWithoutId", {Design, Out, QStringLiteral("--quality=bad")}, "--quality «bad»"},
        {"QualityUnknown", {Design, Out, QStringLiteral("--quality"), QStringLiteral("p=grey")}, "«grey» — не"},
        {"QualityGoodIsNoOption", {Design, Out, QStringLiteral("--quality"), QStringLiteral("p=good")}, "«good» — не"},
        {"QualityUnknownId",
         {Design, Out, QStringLiteral("--quality"), QStringLiteral("q=bad")},
         "--quality: в проекте"},
        {"NoDesign", {Path("none.scope"), Out}, "none.scope"},
        {"BadDesign", {Path("bad.scope"), Out}, "«picture»"},
        {"NoPicture", {Path("lost.scope"), Out}, "none.jpg"},
        {"OutputFolderMissing", {Design, Path("no/out.png")}, "no/out.png"},
        {"OutputFolderMissingJpeg", {Design, Path("no/out.jpg")}, "out.jpg"},
        {"CropNothingVisible", {Hidden, Out, QStringLiteral("--crop")}, "не видно"},
    };
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        const TOutcome O = RunRender(R.Args);
        EXPECT_EQ(O.Status, 2);
        EXPECT_TRUE(O.Err.contains(QString::fromUtf8(R.Says))) << O.Err.toStdString();
        // After every row no .png or .jpg but the source may exist, so even a partial output
        // fails.
        EXPECT_FALSE(QFile::exists(Out));
        EXPECT_FALSE(QFile::exists(Path("out.gif")));
        EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files),
                  QStringList{QStringLiteral("panel.jpg")});
    }
}

TEST_F(RenderProgram, EachFormatHoldsThePicturesAsTheWindowPaintsAndSavesThem)
{
    const TIndicatorDesign D = Indicator("pressure", skLine, 30, 40);
    const QString Design = Save(QStringLiteral("one.scope"), {D});
    const QImage Expected = AsTheWindowPaints(D, 42.5L);
    for (const char* Name : {"out.bmp", "out.png", "out.jpg"}) {
        SCOPED_TRACE(Name);
        const TOutcome O = RunRender({Design, Path(Name), QStringLiteral("--value"), QStringLiteral("pressure=42.5")});
        ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    }
    // BMP and PNG are lossless, so they must match pixel for pixel.
    EXPECT_TRUE(SamePixels(QImage(Path("out.bmp")), Expected));
    EXPECT_TRUE(SamePixels(QImage(Path("out.png")), Expected));
    // The window's JPEG: quality 100 through the same encoder, byte for byte.
    WriteJpegFile(Path("window.jpg"), Expected, 100, false, nullptr);
    // JPEG is lossy, so it is compared as bytes with the same image encoded the way the window
    // saves it.
    EXPECT_EQ(ReadBytes(Path("out.jpg")), ReadBytes(Path("window.jpg")));
    // Without --value, the value a new indicator starts with.
    ASSERT_EQ(RunRender({Design, Path("start.bmp")}).Status, 0);
    EXPECT_TRUE(SamePixels(QImage(Path("start.bmp")), AsTheWindowPaints(D, std::nullopt)));
}

TEST_F(RenderProgram, AValueIsShownPastTheFilter)
{
    // With filter 5, the output must still equal drawing 40 directly: the program shows the given
    // value, not a filtered step toward it.
    const TIndicatorDesign D = Indicator("p", skRing, 20, 20, 5);
    const QString Design = Save(QStringLiteral("filtered.scope"), {D});
    ASSERT_EQ(RunRender({Design, Path("out.bmp"), QStringLiteral("--value"), QStringLiteral("p=40")}).Status, 0);
    EXPECT_TRUE(SamePixels(QImage(Path("out.bmp")), AsTheWindowPaints(D, 40.0L)));
}

TEST_F(RenderProgram, AQualityIsDrawnInThePanelsLookForItOnItsIndicatorOnly)
{
    const std::vector<TIndicatorDesign> List = {Indicator("line", skLine, 20, 20), Indicator("ring", skRing, 150, 60)};
    const QString Design = Save(QStringLiteral("q.scope"), List);
    // The line gets a quality but no value, so a quality on an indicator still at its starting
    // value is covered too.
    const TOutcome O = RunRender({Design, Path("q.bmp"), QStringLiteral("--value"), QStringLiteral("ring=60"),
                                  QStringLiteral("--quality"), QStringLiteral("ring=stale"),
                                  QStringLiteral("--quality"), QStringLiteral("line=offline")});
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    TImage Image;
    Image.Picture().AssignImage(ReadJpegFile(Picture, nullptr));
    Image.SetWidth(Image.Picture().Width());
    Image.SetHeight(Image.Picture().Height());
    TPanel Panel(Image);
    for (const TIndicatorDesign& D : List)
        ASSERT_TRUE(Panel.Add(D));
    // Value first, then qualities, the order the program is checked against.
    Panel.Show(QStringLiteral("ring"), 60);
    const QImage Good = Image.Picture().Image().copy();
    Panel.SetQuality(QStringLiteral("ring"), TValueQuality::Stale);
    Panel.SetQuality(QStringLiteral("line"), TValueQuality::Offline);
    const QImage Out(Path("q.bmp"));
    // Equal to the marked image and different from Good, so the quality marks were drawn.
    EXPECT_TRUE(SamePixels(Out, Image.Picture().Image()));
    EXPECT_FALSE(SamePixels(Out, Good));
}

TEST_F(RenderProgram, CropKeepsTheRectangleOfTheVisibleIndicators)
{
    TIndicatorDesign Hidden = Indicator("hidden", skSwitch, 0, 0);
    Hidden.Visible = false;
    // The hidden switch at 0,0 must not count; if it did, the crop would start at the origin.
    const QString Design = Save(QStringLiteral("two.scope"),
                                {Indicator("line", skLine, 30, 40), Hidden, Indicator("ring", skRing, 150, 60)});
    ASSERT_EQ(RunRender({Design, Path("full.png"), QStringLiteral("--value"), QStringLiteral("ring=-30")}).Status, 0);
    const TOutcome O = RunRender(
        {Design, Path("crop.png"), QStringLiteral("--crop"), QStringLiteral("--value"), QStringLiteral("ring=-30")});
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    const QImage Crop(Path("crop.png"));
    // From the line's corner to the ring's far corner, the ring a fixed 110 square.
    const QRect Area(30, 40, 150 + 110 - 30, 60 + 110 - 40);
    EXPECT_EQ(Crop.size(), Area.size());
    EXPECT_TRUE(SamePixels(Crop, QImage(Path("full.png")).copy(Area)));
}
