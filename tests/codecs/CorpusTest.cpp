// The picture corpus: files a reference decoder reads (djpeg for JPEG, ImageMagick for BMP, the
// writer's own palette where ImageMagick misreads an old core header) must load with exactly its
// pixels; broken files must be refused with their class of fault and leave the picture as it was.
// The committed files and their expected pixels come from corpus/make-corpus.py; progressive files
// of many scans are made here and decoded by djpeg as the test runs.

#include "support/PictureFilesFixture.h"

#include "codecs/PictureFault.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>

#include <optional>
#include <vector>

namespace {

const QString Corpus = QStringLiteral(SCOPEBENCH_CORPUS);

struct TRow {
    const char* File;
    std::optional<TPictureFault> Refused;  // none: loads with the reference decoder's pixels
};

class CorpusTest : public PictureFilesTest {
protected:
    // Loads Path and judges the outcome against the row.
    void Judge(const QString& Path, const std::optional<TPictureFault>& Refused, const QImage& Expected)
    {
        Image.Picture().AssignImage(Before.copy());
        std::optional<TPictureFault> Fault;
        QString Message;
        bool Loaded = false;
        try {
            Loaded = Service.LoadImage(Path, &Image);
        } catch (const EPictureFault& E) {
            Fault = E.Fault();
            Message = E.Message();
        }
        if (Refused) {
            ASSERT_TRUE(Fault.has_value()) << "loaded: " << Loaded;
            EXPECT_EQ(int(*Fault), int(*Refused)) << Message.toStdString();
            EXPECT_TRUE(
                Message.startsWith(Path + QStringLiteral(": ") + PictureFaultText(*Refused, QString()).left(10)))
                << Message.toStdString();
            EXPECT_TRUE(PictureUnchanged()) << "a refused file changed the picture";
            return;
        }
        ASSERT_FALSE(Fault.has_value()) << Message.toStdString();
        ASSERT_TRUE(Loaded);
        ASSERT_FALSE(Expected.isNull());
        EXPECT_EQ(Image.Picture().Image().size(), Expected.size());
        EXPECT_TRUE(SamePixels(Image.Picture().Image(), Expected))
            << "differs from the reference by up to " << MaxChannelDifference(Image.Picture().Image(), Expected);
    }
};

TEST_F(CorpusTest, EveryFileLoadsAsTheReferenceOrIsRefusedWithItsClass)
{
    using F = TPictureFault;
    const TRow Rows[] = {
        // Run-length files: moves and early ends leave palette colour 0.
        {"rle8-moves-and-early-ends.bmp", std::nullopt},
        {"rle4-moves-and-early-ends.bmp", std::nullopt},
        {"rle8-run-past-the-row.bmp", F::Damaged},
        {"rle8-literal-past-the-row.bmp", F::Damaged},
        {"rle4-move-past-the-row.bmp", F::Damaged},
        {"rle8-rows-past-the-last.bmp", F::Damaged},
        {"rle8-move-below-the-last-row.bmp", F::Damaged},
        {"rle8-cut-inside-a-row.bmp", F::CutShort},
        {"rle8-top-down.bmp", F::Damaged},
        // Palettes: as long as the header says, and no index past them.
        {"rle4-index-past-the-palette.bmp", F::Damaged},
        {"pal8-index-past-the-palette.bmp", F::Damaged},
        {"pal8-colours-used.bmp", std::nullopt},
        {"os2-pal8-short-palette.bmp", std::nullopt},
        {"os2-pal4-short-palette.bmp", std::nullopt},
        {"bits-30000.bmp", F::UnsupportedVariant},
        {"rle-at-24-bits.bmp", F::UnsupportedVariant},
        // Photos upright, whichever of the eight orientations their Exif data states.
        {"exif-orientation-1.jpg", std::nullopt},
        {"exif-orientation-2.jpg", std::nullopt},
        {"exif-orientation-3.jpg", std::nullopt},
        {"exif-orientation-4.jpg", std::nullopt},
        {"exif-orientation-5.jpg", std::nullopt},
        {"exif-orientation-6.jpg", std::nullopt},
        {"exif-orientation-7.jpg", std::nullopt},
        {"exif-orientation-8.jpg", std::nullopt},
        {"cmyk.jpg", std::nullopt},
        // The decoder's only word is extra bytes before a marker: a restart interval was lost.
        {"entropy-damaged-extra-bytes.jpg", F::Damaged},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.File);
        const QString File = Corpus + QLatin1Char('/') + QLatin1String(Row.File);
        ASSERT_TRUE(QFileInfo::exists(File));
        Judge(File, Row.Refused, Row.Refused ? QImage() : QImage(File + QStringLiteral(".ppm"), "PPM"));
    }
}

TEST_F(CorpusTest, WrongContentsForTheNameAreNotThisFormat)
{
    ASSERT_TRUE(WriteBytes(Path("photo.bmp"), EncodeJpeg(SmoothPicture(16, 16), 90, false)));
    ASSERT_TRUE(WriteBytes(Path("drawing.jpg"), MakeBmp(TBmpLayout::Bits24, 4, 4)));
    for (const char* Name : {"photo.bmp", "drawing.jpg"}) {
        SCOPED_TRACE(Name);
        Judge(Path(Name), TPictureFault::NotThisFormat, QImage());
    }
}

// A valid progression of exactly Count scans over Components components: every coefficient coded
// first at bit Levels - 1 and refined bit by bit, the spectral bands cut fine enough to give Count.
std::vector<TJpegScan> ScanScript(int Count, int Components)
{
    int Levels = 1;
    while (Components * Levels * 63 < Count - Levels)
        ++Levels;
    const int Slots = Components * Levels;
    const int AcScans = Count - Levels;
    std::vector<int> All;
    for (int C = 0; C < Components; ++C)
        All.push_back(C);
    std::vector<TJpegScan> Script;
    for (int Level = Levels - 1, Slot = 0; Level >= 0; --Level) {
        const int Ah = Level == Levels - 1 ? 0 : Level + 1;
        Script.push_back({All, 0, 0, Ah, Level});
        for (int C = 0; C < Components; ++C, ++Slot) {
            const int Bands = AcScans / Slots + (Slot < AcScans % Slots ? 1 : 0);
            for (int B = 0; B < Bands; ++B)
                Script.push_back({{C}, 1 + 63 * B / Bands, 63 * (B + 1) / Bands, Ah, Level});
        }
    }
    return Script;
}

QImage DecodedByDjpeg(const QString& File)
{
    QProcess Djpeg;
    Djpeg.start(QStringLiteral("djpeg"), {File});
    if (!Djpeg.waitForFinished(30000) || Djpeg.exitCode() != 0)
        return QImage();
    if (!Djpeg.readAllStandardError().isEmpty())  // the reference must decode it without a word
        return QImage();
    return QImage::fromData(Djpeg.readAllStandardOutput(), "PPM");
}

TEST_F(CorpusTest, ProgressiveFilesOfManyScansLoadAsDjpegDecodesThem)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty())
        << "djpeg is the reference decoder here: install libjpeg-turbo-progs (scripts/deps.sh does)";
    struct TCase {
        int Scans;
        bool Grey;
    };
    const TCase Cases[] = {{51, false}, {51, true},   {64, false},  {97, false},
                           {97, true},  {150, false}, {200, false}, {200, true}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Scans << (C.Grey ? " grey" : " colour"));
        TJpegEncodeOptions Options;
        Options.Quality = 90;
        Options.Grey = C.Grey;
        Options.Scans = ScanScript(C.Scans, C.Grey ? 1 : 3);
        ASSERT_EQ(int(Options.Scans.size()), C.Scans);
        const QString File = Path(QStringLiteral("p%1.jpg").arg(C.Scans));
        ASSERT_TRUE(WriteBytes(File, EncodeJpeg(NoisePicture(61, 45, std::uint32_t(C.Scans)), Options)));
        const QImage Reference = DecodedByDjpeg(File);
        ASSERT_FALSE(Reference.isNull()) << "djpeg did not decode it cleanly";
        Judge(File, std::nullopt, Reference.convertToFormat(QImage::Format_RGB888));
    }
}

// A valid progression can still ask for hundreds of passes over a large picture; past the bound
// the file is refused as too much work, not decoded for seconds.
TEST_F(CorpusTest, AProgressionOfTooManyPassesIsRefusedAsTooLarge)
{
    TJpegEncodeOptions Options;
    Options.Grey = true;
    Options.Scans = ScanScript(320, 1);  // 320 passes over every block, past the 256 allowed
    const QString File = Path("deep.jpg");
    ASSERT_TRUE(WriteBytes(File, EncodeJpeg(SmoothPicture(1024, 1024), Options)));
    Judge(File, TPictureFault::TooLarge, QImage());
    // The same progression over a small picture costs nothing and loads.
    ASSERT_TRUE(WriteBytes(File, EncodeJpeg(SmoothPicture(64, 48), Options)));
    TImage Target;
    EXPECT_TRUE(Service.LoadImage(File, &Target));
    EXPECT_EQ(Target.Picture().Image().size(), QSize(64, 48));
}

// Run-length files skip pixels; whatever the heap held before the load (the test runs again with
// MALLOC_PERTURB_ set two ways), those pixels are palette colour 0. The hash lets two runs be
// compared by eye as well.
TEST_F(CorpusTest, SkippedPixelsAreColourZeroWhateverTheHeapHeld)
{
    for (const char* Name : {"rle8-moves-and-early-ends.bmp", "rle4-moves-and-early-ends.bmp"}) {
        SCOPED_TRACE(Name);
        const QString File = Corpus + QLatin1Char('/') + QLatin1String(Name);
        ASSERT_TRUE(Service.LoadImage(File, &Image));
        const QImage& Loaded = Image.Picture().Image();
        EXPECT_TRUE(SamePixels(Loaded, QImage(File + QStringLiteral(".ppm"), "PPM")));
        QByteArray Pixels;  // the pixels only: the padding at a row's end is not the picture's
        for (int Y = 0; Y < Loaded.height(); ++Y)
            Pixels.append(reinterpret_cast<const char*>(Loaded.constScanLine(Y)), qsizetype(Loaded.width()) * 3);
        std::printf("%s pixels %s (MALLOC_PERTURB_=%s)\n", Name,
                    QCryptographicHash::hash(Pixels, QCryptographicHash::Sha1).toHex().constData(),
                    qEnvironmentVariableIsSet("MALLOC_PERTURB_") ? qgetenv("MALLOC_PERTURB_").constData() : "unset");
    }
}

}  // namespace
