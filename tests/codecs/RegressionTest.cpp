// Files that once got past the picture loaders or took them down. Each is loaded as a user would
// load it and judged like the fuzzers judge their inputs; the table says what each must give.

#include "support/PictureLoadCheck.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>

namespace {

struct TExpected {
    bool Loaded;
    QSize Size;         // when loaded
    const char* Error;  // part of the message, when refused
};

const std::map<QString, TExpected> Expected = {
    // Run-length pixel data that stops before the picture's end used to load with blank rows.
    {"rle8-cut-after-two-rows.bmp", {false, {}, "файл обрывается"}},
    {"rle4-cut-inside-literal.bmp", {false, {}, "файл обрывается"}},
    // An end code or a move down may end the data early; the rest is palette colour 0.
    {"rle8-end-code-after-two-rows.bmp", {true, {8, 8}, nullptr}},
    {"rle4-move-down-to-the-end.bmp", {true, {6, 4}, nullptr}},
    // Moves and early ends used to leave pixels as the heap held them.
    {"rle8-skipped-pixels.bmp", {true, {8, 6}, nullptr}},
    {"rle4-skipped-pixels.bmp", {true, {7, 5}, nullptr}},
    // A 1-bit picture is refused with an error box naming the file; the checker once took any box
    // for a fault.
    {"bmp-one-bit-refused-in-a-box.bmp", {false, {}, ""}},
    // Each repeated scan is another pass over the whole picture: thousands of them in a file of
    // half a megabyte held a large load for minutes. Refinements that repeat contradict the
    // progression; a first scan of coefficients already coded is refused before its data.
    {"progressive-scans-repeated-to-206.jpg", {false, {}, "противоречивая последовательность сканов"}},
    {"progressive-scans-repeated-to-50.jpg", {false, {}, "противоречивая последовательность сканов"}},
    {"progressive-full-scan-repeated-3000-times.jpg", {false, {}, "снова кодирует коэффициент 21 компоненты 0"}},
};

}  // namespace

TEST(LoaderRegressions, EveryFileGivesItsExpectedOutcome)
{
    const QDir Folder(QStringLiteral(SCOPEBENCH_REGRESSIONS));
    const QStringList Files = Folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(Files.isEmpty()) << SCOPEBENCH_REGRESSIONS;
    for (const QString& Name : Files) {
        SCOPED_TRACE(Name.toStdString());
        const TLoadVerdict Verdict = LoadAndJudge(Folder.filePath(Name));
        EXPECT_TRUE(Verdict.Fault.isEmpty()) << Verdict.Fault.toStdString();
        const auto It = Expected.find(Name);
        if (It == Expected.end()) {
            ADD_FAILURE() << "no expected outcome for this file";
            continue;
        }
        EXPECT_EQ(Verdict.Loaded, It->second.Loaded) << Verdict.Error.toStdString();
        if (It->second.Loaded)
            EXPECT_EQ(Verdict.Size, It->second.Size);
        else
            EXPECT_TRUE(Verdict.Error.contains(QString::fromUtf8(It->second.Error))) << Verdict.Error.toStdString();
    }
}

// The checker itself must see a file's stated size the way the loaders read it.
TEST(LoaderRegressions, StatedSizesFollowTheHeaders)
{
    const auto Jpeg = [](const QByteArray& Tail) { return QByteArray("\xFF\xD8", 2) + Tail; };
    // SOF0 of 5 x 3 after an APP0 segment, stray bytes and fill bytes.
    const QByteArray Frame("\xFF\xC0\x00\x11\x08\x00\x03\x00\x05\x03", 10);
    EXPECT_EQ(StatedJpegSize(Jpeg(Frame)), QSize(5, 3));
    EXPECT_EQ(StatedJpegSize(Jpeg(QByteArray("\xFF\xE0\x00\x04\xC0\x01", 6) + Frame)), QSize(5, 3));
    EXPECT_EQ(StatedJpegSize(Jpeg(QByteArray("\x12\x34\xFF\xFF", 4) + Frame)), QSize(5, 3));
    EXPECT_EQ(StatedJpegSize(Jpeg(QByteArray("\xFF\xC4\x00\x02", 4) + Frame)), QSize(5, 3));   // a table, not a frame
    EXPECT_EQ(StatedJpegSize(Jpeg(QByteArray("\xFF\xDA\x00\x02", 4) + Frame)), std::nullopt);  // scan before frame
    EXPECT_EQ(StatedJpegSize(QByteArray("\x00\xFF\xD8", 3) + Frame), std::nullopt);
    EXPECT_EQ(StatedJpegSize(Jpeg(QByteArray("\xFF\xC0\x00\x11\x08\x00\x00\x00\x05\x03", 10))), std::nullopt);

    QByteArray Info(54, '\0');
    Info[0] = 'B';
    Info[1] = 'M';
    Info[14] = 40;
    Info[18] = 7;
    Info[22] = char(0xFB);  // -5: rows stored top-down
    Info[23] = Info[24] = Info[25] = char(0xFF);
    EXPECT_EQ(StatedBmpSize(Info), QSize(7, 5));
    QByteArray Core = Info.left(26);
    Core[14] = 12;
    Core[20] = 4;
    Core[21] = 1;
    EXPECT_EQ(StatedBmpSize(Core), QSize(7, 260));
    EXPECT_EQ(StatedBmpSize(Info.left(40)), std::nullopt);
}
