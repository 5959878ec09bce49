/*
 * Checks the binary rectangle message the server sends to the page: a round trip through
 * RectMessageBytes and ReadRectMessage that keeps the exact pixels, the rectangles RectsToSend
 * picks from a changed region, and that unrelated bytes are not read as a message.
 */
#include "operator/web/RectMessage.h"

#include "TestFrameSource.h"

#include <gtest/gtest.h>

namespace {

TEST(RectMessage, CarriesTheRectanglesExactPixels)
{
    const TTestFrameSource Source(QSize(70, 50), 3);
    const QRect Rect(13, 7, 29, 31);
    TRectMessage M;
    M.Generation = 0xA1B2C3D4;
    M.Flags = LastOfUpdate;
    M.Panel = QSize(70, 50);
    M.Rect = Rect;
    M.Png = RectPng(Source.Frame(), Rect);
    const QByteArray Bytes = RectMessageBytes(M);
    // Big-endian words, as the page's DataView reads them.
    EXPECT_EQ(Bytes.left(8), QByteArray("SBV1\xA1\xB2\xC3\xD4", 8));
    // The word at byte 20 is the rectangle's left edge, 13, also stored big-endian.
    EXPECT_EQ(Bytes.mid(20, 4), QByteArray("\0\0\0\x0D", 4));

    const std::optional<TRectMessage> Back = ReadRectMessage(Bytes);
    ASSERT_TRUE(Back);
    EXPECT_EQ(Back->Generation, M.Generation);
    EXPECT_EQ(Back->Flags, M.Flags);
    EXPECT_EQ(Back->Panel, M.Panel);
    EXPECT_EQ(Back->Rect, Rect);
    // Converting the decoded PNG to RGB888 lets it compare equal, pixel for pixel, with the same
    // part of the source frame.
    const QImage Part = QImage::fromData(Back->Png, "PNG").convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(Part, Source.Frame().copy(Rect));
}

struct TSendCase {
    const char* Name;
    QRegion Changed;
    QVector<QRect> Expected;
};

TEST(RectMessage, RectsToSendStayInsideAndCoverTheChange)
{
    const QRect Bounds(0, 0, 100, 80);
    QRegion Many;
    for (int I = 0; I < 12; ++I)
        Many += QRect(I * 8, I * 6, 2, 2);
    // Changes are clipped to Bounds and dropped when outside. Rectangles apart are sent apart,
    // overlapping ones as their common bounding box, and the twelve scattered squares of Many as
    // one bounding box.
    const TSendCase Cases[] = {
        {"nothing", QRegion(), {}},
        {"outside", QRegion(200, 200, 5, 5), {}},
        {"one", QRegion(10, 10, 5, 5), {QRect(10, 10, 5, 5)}},
        {"clipped", QRegion(90, 70, 20, 20), {QRect(90, 70, 10, 10)}},
        {"two apart", QRegion(0, 0, 2, 2) + QRegion(90, 70, 2, 2), {QRect(0, 0, 2, 2), QRect(90, 70, 2, 2)}},
        {"overlapping", QRegion(0, 0, 10, 10) + QRegion(5, 5, 10, 10), {QRect(0, 0, 15, 15)}},
        {"many pieces", Many, {Many.boundingRect()}},
    };
    for (const TSendCase& C : Cases)
        EXPECT_EQ(RectsToSend(C.Changed, Bounds), C.Expected) << C.Name;
}

TEST(RectMessage, ForeignBytesAreNotAMessage)
{
    EXPECT_FALSE(ReadRectMessage(QByteArray(35, 'S')));
    EXPECT_FALSE(ReadRectMessage(QByteArray(36, '\0')));
}

}  // namespace
