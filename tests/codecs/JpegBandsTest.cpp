// The banded decoder: the same pixels as one decoder, any fault refusing the whole file, progress
// that only goes forward. Also run under ThreadSanitizer (a build with -fsanitize=thread).
#include "support/PictureFilesFixture.h"

#include "codecs/bands/JpegBands.h"
#include "codecs/JpegFile.h"

#include <QProgressBar>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

using JpegBandsTest = PictureFilesTest;

// The picture decoded in Count bands; the error text when that failed.
struct TBanded {
    // Holds the bands' output; every pixel starts magenta, so any row no band wrote differs from
    // the one-decoder picture.
    QImage Image;
    QString Error;
};
// Reads the file once with one decoder only to size the target, then lets Count bands write
// straight into that buffer; only the error text of the banded decode is kept.
TBanded DecodeInBands(const QString& Name, int Count, TCodecProgress* Service = nullptr)
{
    const QImage Whole = ReadJpegFile(Name, nullptr);
    TBanded Out{QImage(Whole.size(), QImage::Format_RGB888), QString()};
    Out.Image.fill(Qt::magenta);
    // Rows are addressed through bytesPerLine, so the padding QImage may add at a row's end is
    // stepped over rather than written into.
    const TJpegTarget Target{Out.Image.bits(), Out.Image.bytesPerLine(), Out.Image.width(), Out.Image.height(), false};
    // Bands start on multiples of 16 rows, and a skipped row is weighed at 0.6 of a decoded one
    // when the starts are placed.
    Out.Error = DecodeJpegInBands(Name, Target, Count, 16, 0.6, Service).Error;
    return Out;
}

TEST_F(JpegBandsTest, BandsGiveTheSamePixelsAsOneDecoder)
{
    // Each case changes libjpeg's defaults as it says.
    struct Case {
        const char* What;
        QSize Size;
        void (*Set)(TJpegEncodeOptions&);
    };
    const Case Cases[] = {
        {"4:2:0, odd size", {517, 333}, [](TJpegEncodeOptions&) {}},
        {"4:4:4", {300, 261}, [](TJpegEncodeOptions& O) { O.Full444 = true; }},
        {"grey", {211, 400}, [](TJpegEncodeOptions& O) { O.Grey = true; }},
        {"restart markers every row", {400, 300}, [](TJpegEncodeOptions& O) { O.RestartRows = 1; }},
        // The eighth markers fall 384 rows apart: no band can start right after one.
        {"restart markers every third row", {400, 300}, [](TJpegEncodeOptions& O) { O.RestartRows = 3; }},
        {"optimized tables", {333, 517}, [](TJpegEncodeOptions& O) { O.Optimize = true; }},
        {"arithmetic coding", {320, 240}, [](TJpegEncodeOptions& O) { O.Arithmetic = true; }},
        {"a band of one row group", {64, 40}, [](TJpegEncodeOptions&) {}},
    };
    for (const Case& C : Cases)
        for (int Count : {2, 3, 4}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 bands").arg(QLatin1String(C.What)).arg(Count).toStdString());
            TJpegEncodeOptions Options;
            Options.Quality = 90;
            C.Set(Options);
            // p.jpg is rewritten for every case and band count, so each decode reads the file just
            // made.
            ASSERT_TRUE(
                WriteBytes(Path("p.jpg"), EncodeJpeg(NoisePicture(C.Size.width(), C.Size.height(), 3), Options)));
            const QImage Whole = ReadJpegFile(Path("p.jpg"), nullptr);
            const TBanded Banded = DecodeInBands(Path("p.jpg"), Count);
            ASSERT_TRUE(Banded.Error.isEmpty()) << Banded.Error.toStdString();
            EXPECT_TRUE(SamePixels(Banded.Image, Whole));
        }
}

TEST_F(JpegBandsTest, StartsAreAlignedAndEvenOutTheSkipping)
{
    struct Case {
        int Height, Count, Align;
        double SkipCost;
    };
    // The last case is 40 rows in groups of 16: only starts 0, 16 and 32 exist, so fewer than four
    // bands can result.
    const Case Cases[] = {
        {4000, 2, 16, 0.6}, {4000, 4, 16, 0.3}, {9000, 2, 8, 0.0}, {4000, 3, 16, 0.9}, {40, 4, 16, 0.5}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Height << " rows, " << C.Count << " bands, skip " << C.SkipCost);
        const std::vector<int> Starts = JpegBandStarts(C.Height, C.Count, C.Align, C.SkipCost);
        ASSERT_FALSE(Starts.empty());
        EXPECT_EQ(Starts.front(), 0);
        EXPECT_LE(int(Starts.size()), C.Count);
        EXPECT_TRUE(std::is_sorted(Starts.begin(), Starts.end()));
        std::vector<double> Cost;
        for (std::size_t K = 0; K < Starts.size(); ++K) {
            EXPECT_EQ(Starts[K] % C.Align, 0);
            EXPECT_LT(Starts[K], C.Height);
            const int End = K + 1 < Starts.size() ? Starts[K + 1] : C.Height;
            EXPECT_GT(End, Starts[K]);
            // A band pays SkipCost for each row above its start and one for each row it decodes.
            // With 4000 rows, 2 bands and 0.6, the costs meet near 2857; aligned to 2848, band 0
            // costs 2848 and band 1 costs 0.6 * 2848 + 1152 = 2860.8, within 32 of each other.
            Cost.push_back(C.SkipCost * Starts[K] + (End - Starts[K]));
        }
        // Short pictures may give fewer starts than bands, so count and balance are checked only
        // from 1000 rows up.
        if (C.Height >= 1000) {
            ASSERT_EQ(int(Starts.size()), C.Count);
            // Even within a row group each.
            const auto [Low, High] = std::minmax_element(Cost.begin(), Cost.end());
            EXPECT_LE(*High - *Low, 2.0 * C.Align) << *Low << " .. " << *High;
        }
    }
    // The share of skipping grows with the bits a pixel takes; walking the codes costs less than
    // decoding them, and starting from a restart marker less again.
    for (TJpegSkip How : {TJpegSkip::Decoded, TJpegSkip::Walked})
        EXPECT_LT(JpegSkipCost(1'000'000, 6000, 4000, How), JpegSkipCost(6'000'000, 6000, 4000, How));
    EXPECT_LT(JpegSkipCost(6'000'000, 6000, 4000, TJpegSkip::Restarts),
              JpegSkipCost(6'000'000, 6000, 4000, TJpegSkip::Walked));
    EXPECT_LT(JpegSkipCost(6'000'000, 6000, 4000, TJpegSkip::Walked),
              JpegSkipCost(6'000'000, 6000, 4000, TJpegSkip::Decoded));
}

TEST_F(JpegBandsTest, AFaultInAnyBandRefusesTheFile)
{
    const QByteArray Good = EncodeJpeg(NoisePicture(400, 600, 4), 90, false);
    // The damage goes only after the start-of-scan marker, so the headers still read and the fault
    // surfaces while a band decodes.
    const qsizetype Scan = Good.indexOf("\xFF\xDA");
    ASSERT_GT(Scan, 0);
    auto Damaged = [&](double At) {
        QByteArray D = Good;
        // At is a fraction of the scan data: 0.1 lands in the rows of the first band and 0.9 in
        // those of the last.
        const qsizetype From = Scan + qsizetype((Good.size() - Scan) * At);
        for (qsizetype I = From; I < From + 300; ++I)
            D[I] = char(0xFF - (I * 7) % 40);
        return D;
    };
    struct Case {
        const char* What;
        QByteArray File;
    };
    const Case Cases[] = {
        {"damaged in the first band", Damaged(0.1)},
        {"damaged in the last band", Damaged(0.9)},
        {"cut in the last band", Good.left(Good.size() * 9 / 10)},
        {"no end marker", Good.left(Good.size() - 2)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        ASSERT_TRUE(WriteBytes(Path("good.jpg"), Good));
        // Whole serves only as a buffer of the right size for the bands to write into; the result
        // is not compared.
        QImage Whole = ReadJpegFile(Path("good.jpg"), nullptr);
        ASSERT_TRUE(WriteBytes(Path("bad.jpg"), C.File));
        const TJpegTarget Target{Whole.bits(), Whole.bytesPerLine(), Whole.width(), Whole.height(), false};
        EXPECT_FALSE(DecodeJpegInBands(Path("bad.jpg"), Target, 2, 16, 0.6, nullptr).Error.isEmpty());
    }
    // A file of another size than the one planned for.
    ASSERT_TRUE(WriteBytes(Path("other.jpg"), EncodeJpeg(NoisePicture(400, 608, 4), 90, false)));
    // The buffer is planned for 600 rows while the file holds 608; the mismatch must come back as
    // an error.
    QImage Planned(400, 600, QImage::Format_RGB888);
    const TJpegTarget Target{Planned.bits(), Planned.bytesPerLine(), 400, 600, false};
    EXPECT_FALSE(DecodeJpegInBands(Path("other.jpg"), Target, 2, 16, 0.6, nullptr).Error.isEmpty());
}

// Through the service, with a picture large enough to be decoded in bands.
TEST_F(JpegBandsTest, LargePictureLoadsInBandsOrNotAtAll)
{
    const QImage Source = NoisePicture(2560, 1700, 8);
    const QByteArray Good = EncodeJpeg(Source, 90, false);
    ASSERT_TRUE(WriteBytes(Path("big.jpg"), Good));
    // On a machine with more than one hardware thread the picture must be split into at least two
    // bands.
    ASSERT_GT(JpegBandCount(Source.width(), Source.height(), false), std::thread::hardware_concurrency() > 1 ? 1 : 0);

    QProgressBar Bar;
    QList<int> Values;
    QObject::connect(&Bar, &QProgressBar::valueChanged, [&](int V) { Values << V; });
    Service.ProgressBar = &Bar;
    ASSERT_TRUE(Service.LoadImage(Path("big.jpg"), &Image));
    {
        // The bands' pixels are one decoder's.
        TJPEGService Quiet;
        const QImage One = ReadJpegFile(Path("big.jpg"), &Quiet);
        EXPECT_TRUE(SamePixels(Image.Picture().Image(), One));
    }
    // Progress starts at 0, reaches 100 and drops back to 0 at the end; only that final reset may
    // break the rising order.
    ASSERT_GE(Values.size(), 4);
    EXPECT_EQ(Values.first(), 0);
    EXPECT_EQ(Values.last(), 0);
    EXPECT_TRUE(Values.contains(100));
    EXPECT_TRUE(std::is_sorted(Values.begin(), Values.end() - 1));

    // Faults: the picture stays as it was, the bar goes back to 0.
    Image.Picture().AssignImage(NoisePicture(9, 6, 1));
    QByteArray Damaged = Good;
    for (qsizetype I = Good.size() * 8 / 10; I < Good.size() * 8 / 10 + 300; ++I)
        Damaged[I] = char(0xFF - (I * 7) % 40);
    // A file cut at three quarters and one damaged at four fifths must each fail, leave the 9 x 6
    // picture in place and reset the bar.
    for (const QByteArray& Bad : {Good.left(Good.size() * 3 / 4), Damaged}) {
        ASSERT_TRUE(WriteBytes(Path("bad.jpg"), Bad));
        // Cleared so that only this load's progress values are checked.
        Values.clear();
        EXPECT_TRUE(LoadError(Path("bad.jpg")).has_value());
        EXPECT_TRUE(PictureUnchanged());
        ASSERT_FALSE(Values.isEmpty());
        EXPECT_EQ(Values.last(), 0);
    }

    // A handler that throws stops every band; its exception comes out.
    bool Thrown = false;
    // Connected alongside the recording handler; it throws once, at the first value above 30,
    // while the bands are still working.
    QObject::connect(&Bar, &QProgressBar::valueChanged, [&](int V) {
        if (V > 30 && !Thrown) {
            Thrown = true;
            throw std::runtime_error("handler failed");
        }
    });
    // The handler's own exception type comes out of LoadImage rather than a load error.
    EXPECT_THROW(Service.LoadImage(Path("big.jpg"), &Image), std::runtime_error);
    EXPECT_TRUE(Thrown);
    EXPECT_TRUE(PictureUnchanged());
}

}  // namespace
