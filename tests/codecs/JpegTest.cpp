/*
 * Exercises the JPEG path of the picture file service through the PictureFilesTest fixture.
 * Pictures made in memory are encoded, written to the fixture's folder and loaded back, or they
 * are assigned to the fixture's image, saved, and compared with a reference encoding. Progress is
 * watched through a real QProgressBar whose valueChanged signal is recorded, both through the
 * service and by calling its JPEGProgress relay directly. Failure cases check several things:
 * errors arrive as EPictureFileError with a message that starts with the file name, the loaded
 * picture stays as it was, and a failed save leaves the old file and no stray files behind.
 */
#include "support/PictureFilesFixture.h"

#include <QProgressBar>

namespace {

// Text the fixture's status label must show after a successful save; it is compared exactly, so it
// must match the service's wording character for character.
const QString Saved = QStringLiteral(" Сохранеие изображения успешно завершено");

using JpegTest = PictureFilesTest;

TEST_F(JpegTest, DecodesAtFullSizeInto24Bits)
{
    // Each case gives the stored size, whether the file is progressive, and whether it is encoded
    // as greyscale.
    struct Case {
        const char* What;
        QSize Size;
        bool Progressive;
        bool Grey;
    };
    const Case Cases[] = {
        {"baseline", {37, 23}, false, false},
        {"progressive", {37, 23}, true, false},
        {"grey", {20, 31}, false, true},
        {"one pixel", {1, 1}, false, false},
        {"wide", {301, 16}, true, false},
        // Above 4 MB the decoder writes into a mapping of its own, asked for a chunk at a time.
        {"large", {1400, 1100}, false, false},
        {"large progressive", {1400, 1100}, true, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        const QImage Source = SmoothPicture(C.Size.width(), C.Size.height());
        ASSERT_TRUE(WriteBytes(Path("p.jpg"), EncodeJpeg(Source, 100, C.Progressive, C.Grey)));
        // The target starts at 5 x 5, so a correct load must replace both its size and its
        // contents.
        TImage Target(5, 5);
        ASSERT_TRUE(Service.LoadImage(Path("p.jpg"), &Target));
        const QImage& Got = Target.Picture().Image();
        EXPECT_EQ(Got.format(), QImage::Format_RGB888);
        ASSERT_EQ(Got.size(), C.Size);
        QImage Expected = Source;
        // For a greyscale file each expected pixel becomes grey at its source green level, and
        // that is the reference the comparison below measures against.
        if (C.Grey)
            for (int Y = 0; Y < Expected.height(); ++Y)
                for (int X = 0; X < Expected.width(); ++X) {
                    const int G = qGreen(Expected.pixel(X, Y));
                    Expected.setPixel(X, Y, qRgb(G, G, G));
                }
        // Quality 100 keeps a smooth picture within a few levels; a wrong row stride or
        // channel order would be far off.
        EXPECT_LE(MaxChannelDifference(Got, Expected), 8);
    }
}

TEST_F(JpegTest, SavesWithTheQualityAndProgressionSet)
{
    const QImage Picture = SmoothPicture(48, 40);
    Image.Picture().AssignImage(Picture.copy());
    struct Case {
        int Set;
        bool Progressive;
        int Used;
    };
    // Set is what the service is given and Used is the quality the file must be encoded with.
    // Values above 100 come out as 100 and 0 comes out as 1, so 150 is saved exactly as
    // EncodeJpeg(Picture, 100) would write it.
    const Case Cases[] = {{150, false, 100}, {255, true, 100}, {100, false, 100},
                          {75, true, 75},    {1, false, 1},    {0, false, 1}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Set);
        Service.JPEGQuality = std::uint8_t(C.Set);
        Service.JPEGProgressive = C.Progressive;
        const QString Name = Path(QStringLiteral("q%1.jpg").arg(C.Set));
        ASSERT_TRUE(Service.SaveImage(Name, &Image));
        EXPECT_EQ(Status.text(), Saved);
        const QByteArray Written = ReadBytes(Name);
        EXPECT_EQ(Written, EncodeJpeg(Picture, C.Used, C.Progressive));
        // A neighbouring quality (2 when Used is 1, else Used - 1) must give other bytes, which
        // proves the match above depends on the exact quality.
        EXPECT_NE(Written, EncodeJpeg(Picture, C.Used == 1 ? 2 : C.Used - 1, C.Progressive));
        EXPECT_EQ(Written.contains("\xFF\xC2"), C.Progressive);  // start of a progressive frame
    }
}

TEST_F(JpegTest, ProgressReachesABarForLoadAndSave)
{
    // The bar starts at 0..10 with value 7, so the reset to 0..100 and value 0 at the start of
    // each operation emits a change that gets recorded.
    QProgressBar Bar;
    Bar.setRange(0, 10);
    Bar.setValue(7);
    QList<int> Values;
    QObject::connect(&Bar, &QProgressBar::valueChanged, [&](int V) { Values << V; });
    Service.ProgressBar = &Bar;

    const QImage Picture = SmoothPicture(64, 300);
    ASSERT_TRUE(WriteBytes(Path("big.jpg"), EncodeJpeg(Picture, 90, true)));
    Image.Picture().AssignImage(Picture.copy());
    Service.JPEGProgressive = true;

    auto Check = [&](const char* What) {
        SCOPED_TRACE(What);
        EXPECT_EQ(Bar.maximum(), 100);
        ASSERT_GE(Values.size(), 4) << "starting, some running steps, ending";
        EXPECT_EQ(Values.first(), 0);
        EXPECT_EQ(Values.last(), 0);
        EXPECT_TRUE(Values.contains(100));
        EXPECT_TRUE(std::is_sorted(Values.begin(), Values.end() - 1));  // forward only, then back to 0
        Values.clear();
        // Putting the bar back to 7 makes the next run's first reset to 0 a real change; the
        // second clear drops the values these two calls emitted.
        Bar.setRange(0, 10);
        Bar.setValue(7);
        Values.clear();
    };
    ASSERT_TRUE(Service.LoadImage(Path("big.jpg"), &Image));
    Check("load");
    ASSERT_TRUE(Service.SaveImage(Path("out.jpg"), &Image));
    Check("save");

    // A failed load still puts the bar back.
    QByteArray Cut = EncodeJpeg(Picture, 90, false);
    // Two thirds of a baseline file leaves the scan unfinished, so decoding fails partway after
    // progress has been reported.
    Cut.truncate(Cut.size() * 2 / 3);
    ASSERT_TRUE(WriteBytes(Path("cut.jpg"), Cut));
    EXPECT_THROW(Service.LoadImage(Path("cut.jpg"), &Image), EPictureFileError);
    ASSERT_FALSE(Values.isEmpty());
    EXPECT_EQ(Values.last(), 0);

    // Without a bar nothing is reported anywhere.
    Service.ProgressBar = nullptr;
    // Values is cleared first, so any value recorded must come from this load.
    Values.clear();
    ASSERT_TRUE(Service.LoadImage(Path("big.jpg"), &Image));
    EXPECT_TRUE(Values.isEmpty());
}

// JPEGProgress is called on a service of its own. psStarting sets the range to 0..100 and the
// value to 0 whatever percent it is given (55 here), psRunning shows the percent, psEnding goes
// back to 0, and a stage outside those three leaves the value as it was.
TEST_F(JpegTest, ServiceMovesTheBarByStage)
{
    QProgressBar Bar;
    Bar.setRange(0, 10);
    Bar.setValue(4);
    TJPEGService Relay;
    Relay.ProgressBar = &Bar;
    Relay.JPEGProgress(psStarting, 55);
    EXPECT_EQ(Bar.maximum(), 100);
    EXPECT_EQ(Bar.value(), 0);
    Relay.JPEGProgress(psRunning, 42);
    EXPECT_EQ(Bar.value(), 42);
    Relay.JPEGProgress(psEnding, 42);
    EXPECT_EQ(Bar.value(), 0);
    Relay.JPEGProgress(TProgressStage(9), 42);
    EXPECT_EQ(Bar.value(), 0);
}

// Rewrites height and width in the first baseline frame header (FF C0) of a copy of Jpeg. After
// the marker come a two-byte length and a one-byte precision, so height sits big-endian at offsets
// 5 and 6 and width at 7 and 8; 65000 becomes the bytes 0xFD 0xE8. Without such a header it
// returns an empty array.
QByteArray WithSize(QByteArray Jpeg, int Width, int Height)
{
    const qsizetype Sof = Jpeg.indexOf("\xFF\xC0");
    if (Sof < 0)
        return {};
    Jpeg[Sof + 5] = char(Height >> 8);
    Jpeg[Sof + 6] = char(Height);
    Jpeg[Sof + 7] = char(Width >> 8);
    Jpeg[Sof + 8] = char(Width);
    return Jpeg;
}

TEST_F(JpegTest, UndecodableFilesRaiseAndLeaveThePicture)
{
    const QByteArray Good = EncodeJpeg(NoisePicture(64, 64, 9), 90, false);
    const QByteArray GoodProgressive = EncodeJpeg(NoisePicture(64, 64, 9), 90, true);
    const QByteArray Large = EncodeJpeg(SmoothPicture(1400, 1100), 90, false);
    // Position of the start-of-scan marker: the bytes before it are headers and tables, used below
    // for the header-only case and as the point after which scan data is damaged.
    const qsizetype Scan = Good.indexOf("\xFF\xDA");
    ASSERT_GT(Scan, 0);

    QByteArray Damaged = Good;
    // (I * 7) % 40 runs over 0..39, so the 200 overwritten bytes fall between 0xD8 and 0xFF inside
    // entropy-coded data, where an unstuffed 0xFF starts a marker.
    for (qsizetype I = Scan + 200; I < Scan + 400; ++I)
        Damaged[I] = char(0xFF - (I * 7) % 40);
    QByteArray NoEnd = Good;
    NoEnd.chop(2);  // all pixels there, but no end marker

    struct Case {
        const char* What;
        QByteArray File;
        const char* Reason;  // part of the message
    };
    // An empty Reason matches every message; those cases rely on the length check below to prove
    // that some reason follows the file name.
    const Case Cases[] = {
        {"half", Good.left(Good.size() / 2), ""},
        {"half progressive", GoodProgressive.left(GoodProgressive.size() / 2), ""},
        {"half of a large picture", Large.left(Large.size() / 2), ""},
        {"header only", Good.left(Scan), ""},
        {"damaged scan", Damaged, ""},
        {"no end marker", NoEnd, ""},
        {"a bmp", MakeBmp(TBmpLayout::Bits24, 4, 4), "начинается с байтов 0x42 0x4d"},
        {"empty", QByteArray(), "данные кончаются раньше изображения"},
        {"huge header", WithSize(Good, 65000, 65000), "65000 x 65000"},
        {"zero height", WithSize(Good, 64, 0), ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // With the upper-case extension the file still goes to the JPEG decoder, as the
        // libjpeg-style message of the bmp case shows.
        const QString Name = Path("bad.JPEG");
        ASSERT_TRUE(WriteBytes(Name, C.File));
        const auto Error = LoadError(Name);
        ASSERT_TRUE(Error.has_value());
        EXPECT_TRUE(Error->startsWith(Name + QStringLiteral(": "))) << Error->toStdString();
        EXPECT_TRUE(Error->contains(QString::fromUtf8(C.Reason))) << Error->toStdString();
        // The message must be longer than the name, the colon, the space and a few characters, so
        // some reason must follow even where Reason is empty.
        EXPECT_GT(Error->size(), Name.size() + 5) << Error->toStdString();
        EXPECT_TRUE(PictureUnchanged());
    }
}

TEST_F(JpegTest, FailedSaveRaisesKeepsTheOldFileAndLeavesNothingBehind)
{
    Image.Picture().AssignImage(NoisePicture(300, 200, 5));  // far more than the limit below
    ASSERT_TRUE(WriteBytes(Path("old.jpg"), "the old file"));
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.jpg"));
    Prompt.Answer = true;

    {
        // The limit lasts only for this block; the old file must survive the save that hits it.
        FileSizeLimit Full(4096);
        ASSERT_TRUE(Full.Set());
        EXPECT_THROW(Service.SaveImage(Path("old.jpg"), &Image), EPictureFileError);
    }
    EXPECT_EQ(ReadBytes(Path("old.jpg")), QByteArray("the old file"));

    // A folder in the way and a missing parent folder each make the save fail with a message that
    // starts with the name.
    for (const QString& Name : {Path("folder.jpg"), Path("missing/x.jpg")}) {
        SCOPED_TRACE(Name.toStdString());
        const auto Error = SaveError(Name);
        ASSERT_TRUE(Error.has_value());
        EXPECT_TRUE(Error->startsWith(Name + QStringLiteral(": "))) << Error->toStdString();
    }
    EXPECT_TRUE(QFileInfo(Path("folder.jpg")).isDir());
    // Only the two entries made above remain, so the failed saves left no partly written or
    // temporary files and created no missing folder.
    EXPECT_EQ(Files(), (QStringList{"folder.jpg", "old.jpg"}));
    EXPECT_TRUE(QDir(Path("folder.jpg")).isEmpty());
    EXPECT_NE(Status.text(), Saved);
}

TEST_F(JpegTest, AThrowingProgressHandlerIsPassedOnAfterTheCodecIsLeft)
{
    QProgressBar Bar;
    Service.ProgressBar = &Bar;
    bool Thrown = false;
    // The handler throws once, on the first value above 30, so the exception leaves through the
    // signal while the decoder runs; Thrown keeps later values from throwing again.
    QObject::connect(&Bar, &QProgressBar::valueChanged, [&](int V) {
        if (V > 30 && !Thrown) {
            Thrown = true;
            throw std::runtime_error("handler failed");
        }
    });
    ASSERT_TRUE(WriteBytes(Path("p.jpg"), EncodeJpeg(SmoothPicture(40, 200), 90, false)));
    // The exception comes out of LoadImage as the same std::runtime_error rather than as
    // EPictureFileError, and the picture is not replaced.
    EXPECT_THROW(Service.LoadImage(Path("p.jpg"), &Image), std::runtime_error);
    EXPECT_TRUE(Thrown);
    EXPECT_TRUE(PictureUnchanged());
}

}  // namespace
