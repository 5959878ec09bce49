// A file's stream from a row group on: decoded by itself it gives the rows of the whole file from
// the group after its first, for every group and every layout; damaged codes above the group are
// noticed rather than walked over.
#include "support/PictureFilesFixture.h"

#include "codecs/bands/JpegBands.h"
#include "codecs/JpegFile.h"

namespace {

using JpegSpliceTest = PictureFilesTest;

QByteArray Spliced(const QByteArray& File, const TJpegFileSplice& S)
{
    QByteArray Out(reinterpret_cast<const char*>(S.Splice.Head.data()), qsizetype(S.Splice.Head.size()));
    Out.append(File.mid(qsizetype(S.Splice.TailFrom)));
    return Out;
}

std::optional<TJpegFileSplice> SpliceAt(const QByteArray& File, int Row)
{
    return SpliceJpegFile(reinterpret_cast<const std::uint8_t*>(File.constData()), std::size_t(File.size()), Row,
                          nullptr);
}

TEST_F(JpegSpliceTest, EveryGroupDecodesToTheWholeFilesRows)
{
    struct Case {
        const char* What;
        QSize Size;
        void (*Set)(TJpegEncodeOptions&);
        int GroupRows;
        bool Always;  // the tables leave room for every group
    };
    const Case Cases[] = {
        {"4:2:0, odd size", {203, 229}, [](TJpegEncodeOptions&) {}, 16, true},
        {"4:4:4", {130, 97}, [](TJpegEncodeOptions& O) { O.Full444 = true; }, 8, true},
        {"grey", {77, 150}, [](TJpegEncodeOptions& O) { O.Grey = true; }, 8, true},
        {"quality 100", {64, 200}, [](TJpegEncodeOptions& O) { O.Quality = 100; }, 16, true},
        {"optimized tables", {150, 150}, [](TJpegEncodeOptions& O) { O.Optimize = true; }, 16, false},
        // Only after every eighth marker: the decoder wants them numbered from the first.
        {"restart markers every row", {90, 300}, [](TJpegEncodeOptions& O) { O.RestartRows = 1; }, 16, false},
        {"restart markers every third row", {90, 800}, [](TJpegEncodeOptions& O) { O.RestartRows = 3; }, 16, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TJpegEncodeOptions Options;
        Options.Quality = 85;
        C.Set(Options);
        const QByteArray File = EncodeJpeg(NoisePicture(C.Size.width(), C.Size.height(), 5), Options);
        ASSERT_TRUE(WriteBytes(Path("whole.jpg"), File));
        const QImage Whole = ReadJpegFile(Path("whole.jpg"), nullptr);
        int Done = 0;
        for (int Row = 2 * C.GroupRows; Row < C.Size.height(); Row += C.GroupRows) {
            SCOPED_TRACE(Row);
            const std::optional<TJpegFileSplice> S = SpliceAt(File, Row);
            if (!S) {
                EXPECT_FALSE(C.Always);
                continue;
            }
            ++Done;
            ASSERT_EQ(S->GroupRows, C.GroupRows);
            if (Options.RestartRows)
                ASSERT_EQ(S->FromRow % (8 * Options.RestartRows * C.GroupRows), 0);
            else
                ASSERT_EQ(S->FromRow, Row - C.GroupRows);
            ASSERT_TRUE(WriteBytes(Path("part.jpg"), Spliced(File, *S)));
            const QImage Part = ReadJpegFile(Path("part.jpg"), nullptr);
            ASSERT_EQ(Part.height(), C.Size.height() - S->FromRow);
            // The first group lacks the rows above it; from the band's first row on, the file's own
            // rows.
            const int Skip = Row - S->FromRow;
            EXPECT_TRUE(SamePixels(Part.copy(0, Skip, Part.width(), Part.height() - Skip),
                                   Whole.copy(0, Row, Whole.width(), Whole.height() - Row)));
        }
        EXPECT_GT(Done, 0);
    }
}

TEST_F(JpegSpliceTest, DamageAboveTheGroupOrNoRoomToWalkGivesNothing)
{
    const QByteArray Good = EncodeJpeg(NoisePicture(160, 320, 6), 90, false);
    const qsizetype Scan = Good.indexOf("\xFF\xDA");
    ASSERT_GT(Scan, 0);
    const qsizetype Middle = Scan + (Good.size() - Scan) / 2;
    QByteArray Marker = Good;
    Marker[Middle] = char(0xFF);
    Marker[Middle + 1] = char(0xD9);
    struct Case {
        const char* What;
        QByteArray File;
        int Row;
    };
    const Case Cases[] = {
        {"an end marker in the middle", Marker, 304},
        {"cut in the middle", Good.left(Middle), 304},
        {"the first group", Good, 16},
        {"not on a group", Good, 200},
        {"past the end", Good, 336},
        {"a progressive file", EncodeJpeg(NoisePicture(160, 320, 6), 90, true), 160},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_FALSE(SpliceAt(C.File, C.Row).has_value());
    }
    EXPECT_TRUE(SpliceAt(Good, 160).has_value());
}

// The splice fuzzer's finds, each with its property: whenever the whole file loads, a stream
// spliced from it loads to the same rows. One holds a DC code its table lacks in the rows of
// MCUs below 64, which the decoder passes over without a word; from row 64 the splice had to add
// a code in that place, so the stream read it as a category-9 difference.
TEST_F(JpegSpliceTest, TheFuzzersFindsKeepItsProperty)
{
    const QDir Seeds(QStringLiteral(SCOPEBENCH_SPLICE_SEEDS));
    const QStringList Files = Seeds.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    ASSERT_TRUE(Files.contains(QStringLiteral("found-dc-code-no-table-has-below-the-splice.jpg")));
    for (const QString& Name : Files) {
        SCOPED_TRACE(Name.toStdString());
        const QByteArray File = ReadBytes(Seeds.filePath(Name));
        ASSERT_TRUE(WriteBytes(Path("whole.jpg"), File));
        const auto WholeError = ErrorOf([&] { ReadJpegFile(Path("whole.jpg"), nullptr); });
        if (WholeError)
            continue;
        const QImage Whole = ReadJpegFile(Path("whole.jpg"), nullptr);
        for (int Row : {32, 64, 96, 160, 288}) {
            SCOPED_TRACE(Row);
            const std::optional<TJpegFileSplice> S = SpliceAt(File, Row);
            if (!S)
                continue;
            ASSERT_TRUE(WriteBytes(Path("part.jpg"), Spliced(File, *S)));
            QImage Part;
            const auto PartError = ErrorOf([&] { Part = ReadJpegFile(Path("part.jpg"), nullptr); });
            // Junk just before the end marker is seen or not depending on how far each decoder
            // had read ahead.
            if (PartError && PartError->contains(QString::fromUtf8("лишних байтов перед меткой 0xd9")))
                continue;
            ASSERT_FALSE(PartError.has_value()) << PartError->toStdString();
            const int Skip = Row - S->FromRow;
            EXPECT_TRUE(SamePixels(Part.copy(0, Skip, Part.width(), Part.height() - Skip),
                                   Whole.copy(0, Row, Whole.width(), Whole.height() - Row)));
        }
    }
}

// A damaged file: a DC code in the rows below 88 that no table defines, which the decoder passes
// over without a word. A splice that adds codes gives that place a meaning, so a stream from above
// it reads other rows there. The walked splice, whose streams the fuzzer holds to the file's rows,
// must refuse every such stream; the trusted one (the band decoder's) shows the fault is real.
TEST_F(JpegSpliceTest, AStreamThatWouldReadADamagedCodeAsAnAddedOneIsRefused)
{
    const QByteArray File = ReadBytes(QStringLiteral(SCOPEBENCH_SPLICE_SEEDS "/found-cmyk-rows-differ.jpg"));
    ASSERT_FALSE(File.isEmpty());
    ASSERT_TRUE(WriteBytes(Path("whole.jpg"), File));
    const QImage Whole = ReadJpegFile(Path("whole.jpg"), nullptr);
    const auto* Data = reinterpret_cast<const std::uint8_t*>(File.constData());
    int Differing = 0;
    for (int Row = 16; Row < Whole.height(); Row += 8) {
        SCOPED_TRACE(Row);
        const std::optional<TJpegFileSplice> Trusted =
            SpliceJpegFile(Data, std::size_t(File.size()), Row, nullptr, TSpliceBelow::Trusted);
        if (!Trusted)
            continue;
        ASSERT_TRUE(WriteBytes(Path("part.jpg"), Spliced(File, *Trusted)));
        QImage Part;
        const auto PartError = ErrorOf([&] { Part = ReadJpegFile(Path("part.jpg"), nullptr); });
        const int Skip = Row - Trusted->FromRow;
        if (!PartError
            && SamePixels(Part.copy(0, Skip, Part.width(), Part.height() - Skip),
                          Whole.copy(0, Row, Whole.width(), Whole.height() - Row)))
            continue;
        ++Differing;
        EXPECT_FALSE(SpliceAt(File, Row).has_value());
    }
    EXPECT_GT(Differing, 0);
}

}  // namespace
