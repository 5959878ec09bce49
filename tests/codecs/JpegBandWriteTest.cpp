// The banded encoder: the very bytes one encoder with a restart marker after every row of MCUs
// writes, for any number of bands and any height; progress that only goes forward; a failing
// progress handler stops every band and leaves the old file alone.
#include "support/PictureFilesFixture.h"

#include "codecs/CodecError.h"
#include "codecs/bands/JpegBandWrite.h"
#include "codecs/JpegFile.h"

#include <QBuffer>
#include <QFile>
#include <QProgressBar>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

using JpegBandWriteTest = PictureFilesTest;

QByteArray OneEncoder(const QImage& Picture, int Quality)
{
    TJpegEncodeOptions Options;
    Options.Quality = Quality;
    Options.RestartRows = 1;
    return EncodeJpeg(Picture, Options);
}

TEST_F(JpegBandWriteTest, BandsWriteWhatOneEncoderWrites)
{
    struct Case {
        QSize Size;
        int Quality;
    };
    // Heights on a band boundary, just past one, within the first band only, and odd widths.
    const Case Cases[] = {{{300, 512}, 90}, {{301, 513}, 75}, {{64, 1000}, 100}, {{517, 129}, 85}, {{33, 100}, 90}};
    for (const Case& C : Cases)
        for (int Count : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << C.Size.width() << " x " << C.Size.height() << ", " << Count << " bands");
            const QImage Picture = NoisePicture(C.Size.width(), C.Size.height(), 9);
            QBuffer Out;
            Out.open(QIODevice::WriteOnly);
            ASSERT_EQ(WriteJpegInBands(Out, Picture, C.Quality, Count, nullptr, nullptr), QString());
            EXPECT_TRUE(Out.data() == OneEncoder(Picture, C.Quality));
        }
}

TEST_F(JpegBandWriteTest, APictureTooTallForTheFormatIsRefusedNotCutShort)
{
    // Large enough for bands, each of which alone would fit the format.
    const QImage Tall = NoisePicture(64, 70000, 3);
    EXPECT_EQ(JpegWriteBandCount(Tall.width(), Tall.height()), 1);
    EXPECT_THROW(WriteJpegFile(Path("tall.jpg"), Tall, 90, false, nullptr), EPictureFileError);
    EXPECT_TRUE(Files().isEmpty());
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    EXPECT_FALSE(WriteJpegInBands(Out, Tall, 90, 2, nullptr, nullptr).isEmpty());
}

// Through the service, with a picture large enough to be saved in bands.
TEST_F(JpegBandWriteTest, LargePictureSavesInBandsOrNotAtAll)
{
    const QImage Source = NoisePicture(2560, 1700, 8);
    ASSERT_GT(JpegWriteBandCount(Source.width(), Source.height()), std::thread::hardware_concurrency() > 1 ? 1 : 0);
    Image.Picture().AssignImage(Source);
    QProgressBar Bar;
    QList<int> Values;
    QObject::connect(&Bar, &QProgressBar::valueChanged, [&](int V) { Values << V; });
    Service.ProgressBar = &Bar;
    Service.JPEGQuality = 90;
    Service.JPEGProgressive = false;
    ASSERT_TRUE(Service.SaveImage(Path("big.jpg"), &Image));
    QFile Saved(Path("big.jpg"));
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Saved.readAll() == OneEncoder(Source, 90));
    ASSERT_GE(Values.size(), 4);
    EXPECT_EQ(Values.last(), 0);
    EXPECT_TRUE(Values.contains(100));
    EXPECT_TRUE(std::is_sorted(Values.begin(), Values.end() - 1));

    // A handler that throws stops every band; its exception comes out and the file stays.
    ASSERT_TRUE(WriteBytes(Path("old.jpg"), QByteArrayLiteral("old bytes")));
    bool Thrown = false;
    QObject::connect(&Bar, &QProgressBar::valueChanged, [&](int V) {
        if (V > 30 && !Thrown) {
            Thrown = true;
            throw std::runtime_error("handler failed");
        }
    });
    Prompt.Answer = true;  // yes to replacing old.jpg
    EXPECT_THROW(Service.SaveImage(Path("old.jpg"), &Image), std::runtime_error);
    EXPECT_TRUE(Thrown);
    QFile Old(Path("old.jpg"));
    ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
    EXPECT_EQ(Old.readAll(), QByteArrayLiteral("old bytes"));
    EXPECT_EQ(Files(), QStringList({QStringLiteral("big.jpg"), QStringLiteral("old.jpg")}));
}

}  // namespace
