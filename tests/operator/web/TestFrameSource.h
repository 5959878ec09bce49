#pragma once

#include "operator/web/FrameSource.h"

#include <QRect>

#include <cstdint>

// A panel for the tests: a picture whose rectangles are repainted with noise from a seed, and a
// state document that names the last change.
class TTestFrameSource : public TFrameSource {
public:
    explicit TTestFrameSource(QSize Size, std::uint32_t Seed = 1);

    QImage Frame() const override { return FImage; }
    QByteArray StateJson() const override;

    // Repaints Rect with noise; the caller reports it to the server.
    void Paint(const QRect& Rect, std::uint32_t Seed);
    // A rectangle of the picture, its place and size from Seed.
    QRect SomeRect(std::uint32_t Seed) const;
    void Resize(QSize Size);

private:
    QImage FImage;
    int FChanges = 0;
};
