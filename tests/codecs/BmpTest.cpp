/*
 * Checks BMP loading and saving through the fixture's Service, with the status line and the
 * prompt's error boxes as the observable outputs. Accepted BMP depths load as 24-bit RGB888
 * pictures of the file's size. Refused pixel formats, unreadable files and failed saves leave the
 * picture or the old file as they were, and each is reported with the file's name. ParseBmpHeader
 * is checked for how header fields map to TPixelFormat. Further tests check the exact 24-bit file
 * layout written on save, the bound on run-length data, a file that shrinks during a read, and
 * that Qt's allocation limit is restored after every load.
 */
#include "support/PictureFilesFixture.h"

#include "codecs/BmpFile.h"

#include <QImageReader>
#include <QtEndian>

namespace {

// Status line texts are compared exactly, including the leading space.
const QString Loaded = QStringLiteral(" Загрузка изображения успешно завершена");
const QString WriteError = QStringLiteral(" ОШИБКА при сохранении файла");

using BmpTest = PictureFilesTest;

TEST_F(BmpTest, AcceptedDepthsLoadAs24BitPicturesOfTheFilesSize)
{
    const TBmpLayout Layouts[] = {
        TBmpLayout::Bits4,
        TBmpLayout::Bits8,
        TBmpLayout::Rle8,
        TBmpLayout::Bits16,
        TBmpLayout::Bits16Bitfields555,
        TBmpLayout::Bits16Bitfields565,
        TBmpLayout::Bits24,
        TBmpLayout::Bits24TopDown,
        TBmpLayout::Bits32,
        TBmpLayout::Bits32Bitfields,
    };
    for (TBmpLayout Layout : Layouts) {
        SCOPED_TRACE(int(Layout));
        // Odd widths make every row need padding.
        const QString Name = Path(QStringLiteral("d%1.bmp").arg(int(Layout)));
        ASSERT_TRUE(WriteBytes(Name, MakeBmp(Layout, 13, 5)));
        Status.clear();
        // The target starts at 3 × 3; a successful load must give it the file's 13 × 5 size and
        // pixels.
        TImage Target(3, 3);
        ASSERT_TRUE(Service.LoadImage(Name, &Target));
        EXPECT_EQ(Status.text(), Loaded);
        EXPECT_EQ(Target.Picture().Image().format(), QImage::Format_RGB888);
        EXPECT_EQ(Target.Picture().PixelFormat(), pf24bit);
        // BmpPicture gives the pixels that MakeBmp stores for the same layout and size.
        EXPECT_TRUE(SamePixels(Target.Picture().Image(), BmpPicture(Layout, 13, 5)));
    }
}

// 1-bit files and 16-bit files with unusual masks are refused. The pixel format's name appears in
// both the status line and the error box.
TEST_F(BmpTest, RefusedPixelFormatsLeaveThePicture)
{
    struct Case {
        QByteArray File;
        QString Format;
    };
    const Case Cases[] = {
        {MakeBmp(TBmpLayout::Bits1, 16, 4), "pf1bit"},
        {MakeBmp(TBmpLayout::Bits16OddMasks, 6, 4), "pfCustom"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Format.toStdString());
        ASSERT_TRUE(WriteBytes(Path("r.bmp"), C.File));
        EXPECT_FALSE(Service.LoadImage(Path("r.bmp"), &Image));
        EXPECT_EQ(Status.text(),
                  QStringLiteral(" ОШИБКА! Недопустимый формат ( ") + C.Format + QStringLiteral(" ) пикселя в файле"));
        EXPECT_TRUE(PictureUnchanged());
        // Not only a status line: the user is told which file was refused.
        EXPECT_EQ(Prompt.Errors(), QStringList{QStringLiteral("ОШИБКА! Недопустимый формат ( ") + C.Format
                                               + QStringLiteral(" ) пикселя в файле : \r\n") + Path("r.bmp")});
        Prompt.Messages.clear();
    }
}

TEST_F(BmpTest, PixelFormatComesFromTheHeader)
{
    struct Case {
        QByteArray File;
        TPixelFormat Format;
    };
    // This builds a 14-byte file header ("BM" and zeros) followed by the 12-byte core header:
    // header size 12, width 4, height 3, one plane, and the given bit count.
    auto Core = [](int Bits) {  // the old 12-byte header
        QByteArray D("BM");
        D.append(QByteArray(12, '\0'));
        char H[12] = {};
        qToLittleEndian<quint32>(12, H);
        qToLittleEndian<quint16>(4, H + 4);
        qToLittleEndian<quint16>(3, H + 6);
        qToLittleEndian<quint16>(1, H + 8);
        qToLittleEndian<quint16>(quint16(Bits), H + 10);
        D.append(H, 12);
        return D;
    };
    const Case Cases[] = {
        {MakeBmp(TBmpLayout::Bits1, 4, 4), pf1bit},
        {MakeBmp(TBmpLayout::Bits4, 4, 4), pf4bit},
        {BmpHeaderOnly(4, 4, 4, 2), pf4bit},  // run-length coded
        {MakeBmp(TBmpLayout::Rle8, 4, 4), pf8bit},
        {MakeBmp(TBmpLayout::Bits16, 4, 4), pf15bit},
        {MakeBmp(TBmpLayout::Bits16Bitfields555, 4, 4), pf15bit},
        {MakeBmp(TBmpLayout::Bits16Bitfields565, 4, 4), pf16bit},
        {MakeBmp(TBmpLayout::Bits16OddMasks, 4, 4), pfCustom},
        {MakeBmp(TBmpLayout::Bits24TopDown, 4, 4), pf24bit},
        {MakeBmp(TBmpLayout::Bits32, 4, 4), pf32bit},
        {MakeBmp(TBmpLayout::Bits32Bitfields, 4, 4), pf32bit},
        {BmpHeaderOnly(4, 4, 2), pfCustom},
        {BmpHeaderOnly(4, 4, 24, 1), pfCustom},  // no run-length coding at 24 bits
        {BmpHeaderOnly(4, 4, 24, 4), pfCustom},  // JPEG inside
        {BmpHeaderOnly(4, 4, 64), pfCustom},
        {Core(8), pf8bit},
        {Core(24), pf24bit},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Format));
        EXPECT_EQ(ParseBmpHeader(C.File, "f.bmp").PixelFormat, C.Format);
    }
}

TEST_F(BmpTest, PixelFormatTable)
{
    struct Case {
        TPixelFormat Format;
        const char* Name;
        bool Accepted;
    };
    const Case Cases[] = {
        {pfDevice, "pfDevice", true},
        {pf1bit, "pf1bit", false},
        {pf4bit, "pf4bit", true},
        {pf8bit, "pf8bit", true},
        {pf15bit, "pf15bit", true},
        {pf16bit, "pf16bit", true},
        {pf24bit, "pf24bit", true},
        {pf32bit, "pf32bit", true},
        {pfCustom, "pfCustom", false},
        {TPixelFormat(9), "pfCustom", false},
        {TPixelFormat(200), "pfCustom", false},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(TLoadSaveImage::PixelFormatName(C.Format), QString::fromLatin1(C.Name));
        EXPECT_EQ(TLoadSaveImage::IsPixelFormatSupported(C.Format), C.Accepted) << C.Name;
    }
    // The fixture's picture is 24-bit.
    EXPECT_TRUE(TLoadSaveImage::IsPixelFormatSupported(Image.Picture()));
    EXPECT_EQ(TLoadSaveImage::PixelFormatName(Image.Picture()), QStringLiteral("pf24bit"));
}

TEST_F(BmpTest, RoundTripIsBitExactIn24Bits)
{
    // The last is written in several blocks of rows.
    for (QSize Size : {QSize(13, 7), QSize(1, 1), QSize(64, 3), QSize(2001, 181)}) {
        // The noise is made from seed 77, so each pass compares against a fixed picture.
        const QImage Picture = NoisePicture(Size.width(), Size.height(), 77);
        Image.Picture().AssignImage(Picture.copy());
        const QString Name = Path(QStringLiteral("rt%1.bmp").arg(Size.width()));
        ASSERT_TRUE(Service.SaveImage(Name, &Image));

        const QByteArray File = ReadBytes(Name);
        ASSERT_GE(File.size(), 54);
        // Offset 28 holds the bit count, and offset 2 holds the total file size.
        EXPECT_EQ(qFromLittleEndian<quint16>(File.constData() + 28), 24);
        // Rows are padded to a multiple of 4 bytes. For example, a width of 13 needs 39 bytes, and
        // (39 + 3) / 4 × 4 = 40.
        const int RowBytes = (Size.width() * 3 + 3) / 4 * 4;
        // The headers take 54 bytes, and the pixel rows follow with nothing between or after them.
        EXPECT_EQ(File.size(), 54 + RowBytes * Size.height());
        EXPECT_EQ(qFromLittleEndian<quint32>(File.constData() + 2), quint32(File.size()));

        TImage Back;
        ASSERT_TRUE(Service.LoadImage(Name, &Back));
        EXPECT_TRUE(SamePixels(Back.Picture().Image(), Picture));
        // Another reader agrees on the file.
        EXPECT_TRUE(SamePixels(QImage(Name, "bmp"), Picture));
    }
}

TEST_F(BmpTest, UnreadableFilesRaiseAndLeaveThePicture)
{
    QByteArray Cut = MakeBmp(TBmpLayout::Bits24, 40, 40);
    Cut.truncate(Cut.size() / 2);
    struct Case {
        const char* What;
        QByteArray File;
    };
    // Covered here are a JPEG, an empty file, a bare signature, dimensions too large in either row
    // order, a zero width, and a file cut to half its size.
    const Case Cases[] = {
        {"jpeg named bmp", EncodeJpeg(SmoothPicture(16, 16), 90, false)},
        {"empty", QByteArray()},
        {"text", "BM but not much else"},
        {"huge header", BmpHeaderOnly(65000, 65000)},
        {"huge top-down", BmpHeaderOnly(65000, -65000)},
        {"zero width", BmpHeaderOnly(0, 10)},
        {"cut short", Cut},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        const QString Name = Path("bad.bmp");
        ASSERT_TRUE(WriteBytes(Name, C.File));
        const auto Error = LoadError(Name);
        ASSERT_TRUE(Error.has_value());
        // Every error must begin with the file's name and ": ".
        EXPECT_TRUE(Error->startsWith(Name + QStringLiteral(": "))) << Error->toStdString();
        EXPECT_TRUE(PictureUnchanged());
    }
}

// A file that another program cuts to half its size once its first block has been read: the
// header and the size are known by then, as they would be when the file shrinks under a load.
class TShrinkingFile : public QFile {
public:
    using QFile::QFile;
    // Shrunk is set only once the resize has succeeded. The test checks it to prove that the file
    // really shrank during the read.
    bool Shrunk = false;

protected:
    qint64 readData(char* Data, qint64 MaxSize) override
    {
        // The first read is let through, so the header is already parsed. From the second read on,
        // until the resize succeeds, the file on disk is halved.
        if (!Shrunk && Reads++ > 0)
            Shrunk = QFile::resize(fileName(), size() / 2);
        return QFile::readData(Data, MaxSize);
    }

private:
    int Reads = 0;
};

TEST_F(BmpTest, AFileCutShortWhileItIsReadIsRefused)
{
    // Larger than a device's read buffer, so that the pixels come in a read of their own.
    const TBmpLayout Layouts[] = {TBmpLayout::Bits8, TBmpLayout::Rle8, TBmpLayout::Bits4, TBmpLayout::Bits24};
    for (const TBmpLayout Layout : Layouts) {
        SCOPED_TRACE(int(Layout));
        const QString Name = Path("shrinking.bmp");
        const QByteArray Bytes = MakeBmp(Layout, 640, 480);
        // At 640 × 480 every layout is over 64 KiB.
        ASSERT_GT(Bytes.size(), 64 * 1024);
        ASSERT_TRUE(WriteBytes(Name, Bytes));
        TShrinkingFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        TPixelFormat Format = pfCustom;
        // ReadBmpFile is called directly, and whatever error it raises is captured as text.
        const auto Error = ErrorOf([&] { ReadBmpFile(File, Format); });
        ASSERT_TRUE(File.Shrunk);
        ASSERT_TRUE(Error.has_value());
        EXPECT_TRUE(Error->startsWith(Name + QStringLiteral(": "))) << Error->toStdString();
    }
}

// Run-length data is read no further than a stream for the picture's size can reach; only moves
// that go nowhere lead past that.
TEST_F(BmpTest, RunLengthDataIsReadAsFarAsThePictureCanNeed)
{
    const auto MovesToNowhere = [](int Count) {
        // This is a 2 × 2 picture, 8-bit and run-length coded. The pixels start at 62, after two
        // 4-byte colour entries, and offset 46 says that two colours are used.
        QByteArray File = BmpHeaderOnly(2, 2, 8, 1).left(54);
        qToLittleEndian<std::uint32_t>(54 + 8, File.data() + 10);  // the pixels after two colours
        qToLittleEndian<std::uint32_t>(2, File.data() + 46);
        File.append(QByteArray(8, '\x7f'));
        for (int I = 0; I < Count; ++I)
            File.append("\0\2\0\0", 4);
        File.append("\0\1", 2);
        return File;
    };
    ASSERT_TRUE(WriteBytes(Path("few.bmp"), MovesToNowhere(5)));
    // Five moves that go nowhere stay within the bound. A hundred go past it, and the error names
    // the picture's size.
    EXPECT_EQ(LoadError(Path("few.bmp")), std::nullopt);
    ASSERT_TRUE(WriteBytes(Path("many.bmp"), MovesToNowhere(100)));
    const auto Error = LoadError(Path("many.bmp"));
    ASSERT_TRUE(Error.has_value());
    EXPECT_TRUE(Error->contains(QString::fromUtf8("изображение 2 x 2"))) << Error->toStdString();
}

TEST_F(BmpTest, HugeHeaderNamesTheSizeAndTheLimit)
{
    ASSERT_TRUE(WriteBytes(Path("huge.bmp"), BmpHeaderOnly(65000, 65000)));
    const auto Error = LoadError(Path("huge.bmp"));
    ASSERT_TRUE(Error.has_value());
    EXPECT_TRUE(Error->contains("65000 x 65000")) << Error->toStdString();
    // The error must state both the requested size and MaxPicturePixels.
    EXPECT_TRUE(Error->contains(QString::number(MaxPicturePixels))) << Error->toStdString();
}

// Qt's image allocation limit belongs to the host program: a load may raise it while it reads,
// and must leave it as it was, loaded or not.
TEST_F(BmpTest, LoadLeavesQtAllocationLimitAsFound)
{
    const int Saved = QImageReader::allocationLimit();
    ASSERT_TRUE(WriteBytes(Path("good.bmp"), MakeBmp(TBmpLayout::Bits24, 8, 5)));
    // Passes our checks and fails in Qt's reader (compression 4 holds JPEG data).
    ASSERT_TRUE(WriteBytes(Path("bad.bmp"), BmpHeaderOnly(4, 4, 24, 4)));
    // A limit of 0 is among the values; after every load, good or failed, the limit must be the
    // one that was set.
    for (const int Limit : {64, 256, 0, 4096}) {
        SCOPED_TRACE(Limit);
        QImageReader::setAllocationLimit(Limit);
        EXPECT_TRUE(Service.LoadImage(Path("good.bmp"), &Image));
        EXPECT_EQ(QImageReader::allocationLimit(), Limit);
        EXPECT_TRUE(LoadError(Path("bad.bmp")).has_value());
        EXPECT_EQ(QImageReader::allocationLimit(), Limit);
    }
    // The limit is restored so that later tests start with the value that was found.
    QImageReader::setAllocationLimit(Saved);
}

TEST_F(BmpTest, FailedSaveKeepsTheOldFileAndLeavesNothingBehind)
{
    // The picture needs 54 + 900 × 200 = 180054 bytes, far more than the 4096 allowed below.
    Image.Picture().AssignImage(NoisePicture(300, 200, 5));
    ASSERT_TRUE(WriteBytes(Path("old.bmp"), "the old file"));
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.bmp"));
    Prompt.Answer = true;
    // Each failure is shown in an error box naming the file and why, as well as in the status line.
    const auto ExpectReported = [&](const QString& Name, const char* Reason) {
        EXPECT_EQ(Status.text(), WriteError);
        ASSERT_EQ(Prompt.Errors().size(), 1);
        const QString Error = Prompt.Errors().first();
        EXPECT_TRUE(Error.startsWith(WriteError.trimmed() + QStringLiteral(" : \r\n") + Name + QStringLiteral("\r\n")))
            << Error.toStdString();
        EXPECT_TRUE(Error.contains(QString::fromUtf8(Reason))) << Error.toStdString();
        Prompt.Messages.clear();
    };

    {
        // The limit applies only while Full is in scope; after the block, old.bmp must still hold
        // its old bytes.
        FileSizeLimit Full(4096);
        ASSERT_TRUE(Full.Set());
        Status.clear();
        EXPECT_FALSE(Service.SaveImage(Path("old.bmp"), &Image));
        ExpectReported(Path("old.bmp"), "диск заполнен");
    }
    EXPECT_EQ(ReadBytes(Path("old.bmp")), QByteArray("the old file"));

    const struct {
        QString Name;
        const char* Reason;
    } Cases[] = {
        {Path("folder.bmp"), "папка"},
        {Path("missing/x.bmp"), "нет такой папки"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name.toStdString());
        Status.clear();
        EXPECT_FALSE(Service.SaveImage(C.Name, &Image));
        ExpectReported(C.Name, C.Reason);
    }
    EXPECT_TRUE(QFileInfo(Path("folder.bmp")).isDir());
    // Only the two entries made at the start remain, and the folder is still empty, so no
    // temporary file was left anywhere.
    EXPECT_EQ(Files(), (QStringList{"folder.bmp", "old.bmp"}));
    EXPECT_TRUE(QDir(Path("folder.bmp")).isEmpty());
}

TEST_F(BmpTest, SaveIntoAReadOnlyFolderIsReported)
{
    // /proc takes no new files, not even from the superuser.
    const QString Name = QStringLiteral("/proc/scopebench-save-test.bmp");
    ASSERT_FALSE(QFileInfo::exists(Name));
    Image.Picture().AssignImage(NoisePicture(30, 20, 5));
    EXPECT_FALSE(Service.SaveImage(Name, &Image));
    EXPECT_EQ(Status.text(), WriteError);
    ASSERT_EQ(Prompt.Errors().size(), 1);
    // The box shows the error, the file's name and the reason, each separated by CRLF.
    EXPECT_EQ(Prompt.Errors().first(), WriteError.trimmed() + QStringLiteral(" : \r\n") + Name
                                           + QString::fromUtf8("\r\nнет права на запись в файл или папку"));
    // A refused save must not create the file.
    EXPECT_FALSE(QFileInfo::exists(Name));
}

}  // namespace
