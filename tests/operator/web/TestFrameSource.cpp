/*
 * Implements the test panel: an RGB888 image whose rectangles are filled with seeded noise, so two
 * sources with the same seeds paint the same pixels. It also builds a state document whose value
 * counts the repaints.
 */
#include "TestFrameSource.h"

#include <random>

TTestFrameSource::TTestFrameSource(QSize Size, std::uint32_t Seed) : FImage(Size, QImage::Format_RGB888)
{
    // The first paint counts as a change, so a new source reports value 1.
    Paint(FImage.rect(), Seed);
}

QByteArray TTestFrameSource::StateJson() const
{
    return QByteArrayLiteral(R"({"indicators":[{"id":"ring1","value":)") + QByteArray::number(FChanges)
         + QByteArrayLiteral(R"(,"quality":"good","zone":"normal"}]})");
}

void TTestFrameSource::Paint(const QRect& Rect, std::uint32_t Seed)
{
    // A new image each time, so that a frame handed out before stays as it was.
    FImage = FImage.copy();
    std::mt19937 Gen(Seed);
    // Only the part of Rect inside the image is painted. Each pixel takes the low three bytes of
    // one draw, in the R, G, B order RGB888 stores.
    const QRect Inside = Rect.intersected(FImage.rect());
    for (int Y = Inside.top(); Y <= Inside.bottom(); ++Y) {
        uchar* Line = FImage.scanLine(Y);
        for (int X = Inside.left(); X <= Inside.right(); ++X) {
            const std::uint32_t V = Gen();
            Line[3 * X] = uchar(V);
            Line[3 * X + 1] = uchar(V >> 8);
            Line[3 * X + 2] = uchar(V >> 16);
        }
    }
    ++FChanges;
}

QRect TTestFrameSource::SomeRect(std::uint32_t Seed) const
{
    std::mt19937 Gen(Seed);
    // Width and height run from 1 to a third of the image's, and the corner is drawn so that the
    // rectangle fits inside the image.
    const int W = 1 + int(Gen() % std::uint32_t(FImage.width() / 3));
    const int H = 1 + int(Gen() % std::uint32_t(FImage.height() / 3));
    const int X = int(Gen() % std::uint32_t(FImage.width() - W + 1));
    const int Y = int(Gen() % std::uint32_t(FImage.height() - H + 1));
    return QRect(X, Y, W, H);
}

void TTestFrameSource::Resize(QSize Size)
{
    FImage = QImage(Size, QImage::Format_RGB888);
    // Resizing repaints with the fixed seed 7, which also counts as a change.
    Paint(FImage.rect(), 7);
}
