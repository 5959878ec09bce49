// Two bands that find their split as they go: the second never starts above a row the first has
// taken, the stream it splices where it chose decodes to the file's own rows, and the picture is
// the one decoder's for every kind of photo.
#include "support/PictureFilesFixture.h"

#include "support/PhotoKinds.h"

#include "codecs/bands/JpegBands.h"
#include "codecs/JpegFile.h"

#include <vector>

namespace {

using JpegBandSplitTest = PictureFilesTest;

TEST(JpegBandSplit, TheSecondBandNeverStartsAboveARowTheFirstTook)
{
    const auto Yes = [](int) { return true; };
    TJpegBandSplit Split(400, 16);
    EXPECT_EQ(Split.Claim(0, 16), 16);
    EXPECT_EQ(Split.Claim(16, 16), 16);
    // Above the rows taken, or not balanced: not here.
    EXPECT_FALSE(Split.TrySettle(16, Yes));
    int Told = -1;
    EXPECT_FALSE(Split.TrySettle(64, [&](int Taken) {
        Told = Taken;
        return false;
    }));
    EXPECT_EQ(Told, 32);
    EXPECT_TRUE(Split.TrySettle(48, Yes));
    // The first band stops there, and the split stays.
    EXPECT_EQ(Split.Claim(32, 16), 16);
    EXPECT_EQ(Split.Claim(48, 16), 0);
    EXPECT_FALSE(Split.TrySettle(96, Yes));
    EXPECT_EQ(Split.Settle(200), 48);
}

TEST(JpegBandSplit, SettlingFallsBelowTheRowsTakenOnAGroup)
{
    struct Case {
        int Taken, Asked, Settled;
    };
    const Case Cases[] = {{0, 160, 160}, {170, 160, 176}, {176, 160, 176}, {395, 160, 400}, {0, 400, 400}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Taken << " taken, " << C.Asked << " asked");
        TJpegBandSplit Split(400, 16);
        for (int Row = 0; Row < C.Taken; Row += 16)
            Split.Claim(Row, std::min(16, C.Taken - Row));
        EXPECT_EQ(Split.Settle(C.Asked), C.Settled);
        EXPECT_EQ(Split.Claim(C.Taken, 400), C.Settled - C.Taken);
    }
}

// Each kind's file, spliced at the Pick-th row offered: the rows offered run down in steps of
// whole groups, and the stream decodes to the file's own rows from the band's first.
TEST_F(JpegBandSplitTest, TheChosenSpliceDecodesToTheFilesRowsForEveryKind)
{
    for (const TPhotoKindInfo& Kind : PhotoKinds()) {
        SCOPED_TRACE(Kind.Name);
        const QByteArray File = EncodeJpeg(MakeKindPicture(Kind.Kind, 160, 600, 3), KindEncodeOptions(Kind.Kind));
        ASSERT_TRUE(WriteBytes(Path("whole.jpg"), File));
        const QImage Whole = ReadJpegFile(Path("whole.jpg"), nullptr);
        const auto* Data = reinterpret_cast<const std::uint8_t*>(File.constData());
        // Every row offered when none is taken; the height last.
        std::vector<int> Offered;
        std::vector<std::size_t> Bytes;
        EXPECT_FALSE(SpliceJpegFileWhere(Data, std::size_t(File.size()), [&](int Row, std::size_t Byte) {
            Offered.push_back(Row);
            Bytes.push_back(Byte);
            return TWalkStep::Go;
        }));
        ASSERT_GE(Offered.size(), 3u);
        EXPECT_EQ(Offered.back(), 600);
        for (std::size_t I = 1; I < Offered.size(); ++I) {
            EXPECT_GT(Offered[I], Offered[I - 1]);
            EXPECT_GE(Bytes[I], Bytes[I - 1]);
        }
        for (std::size_t Pick : {std::size_t(0), Offered.size() / 2, Offered.size() - 2}) {
            SCOPED_TRACE(Offered[Pick]);
            std::size_t Asked = 0;
            const std::optional<TJpegFileSplice> S =
                SpliceJpegFileWhere(Data, std::size_t(File.size()), [&](int, std::size_t) {
                    return Asked++ == Pick ? TWalkStep::Here : TWalkStep::Go;
                });
            ASSERT_TRUE(S);
            const int Row = Offered[Pick];
            ASSERT_EQ(S->FromRow, Row - S->GroupRows);
            QByteArray Part(reinterpret_cast<const char*>(S->Splice.Head.data()), qsizetype(S->Splice.Head.size()));
            Part.append(File.mid(qsizetype(S->Splice.TailFrom)));
            ASSERT_TRUE(WriteBytes(Path("part.jpg"), Part));
            const QImage Decoded = ReadJpegFile(Path("part.jpg"), nullptr);
            ASSERT_EQ(Decoded.height(), 600 - S->FromRow);
            EXPECT_TRUE(SamePixels(Decoded.copy(0, S->GroupRows, 160, 600 - Row), Whole.copy(0, Row, 160, 600 - Row)));
        }
    }
}

TEST_F(JpegBandSplitTest, EveryKindDecodesInBandsAsByOneDecoder)
{
    for (const TPhotoKindInfo& Kind : PhotoKinds())
        for (int Count : {2, 3}) {
            SCOPED_TRACE(testing::Message() << Kind.Name << ", " << Count << " bands");
            ASSERT_TRUE(WriteBytes(Path("p.jpg"),
                                   EncodeJpeg(MakeKindPicture(Kind.Kind, 480, 720, 9), KindEncodeOptions(Kind.Kind))));
            const QImage Whole = ReadJpegFile(Path("p.jpg"), nullptr);
            QImage Banded(Whole.size(), QImage::Format_RGB888);
            Banded.fill(Qt::magenta);
            const TJpegTarget Target{Banded.bits(), Banded.bytesPerLine(), Banded.width(), Banded.height(), false};
            const int Align = Kind.Kind == TPhotoKind::Chroma444 ? 8 : 16;
            const TJpegBandsResult Result = DecodeJpegInBands(Path("p.jpg"), Target, Count, Align, 0.3, nullptr);
            ASSERT_TRUE(Result.Error.isEmpty()) << Result.Error.toStdString();
            EXPECT_TRUE(SamePixels(Banded, Whole));
        }
}

}  // namespace
