#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QVector>

#include <optional>

// One WebSocket message per rectangle: a header of nine big-endian 32-bit words, then the
// rectangle's pixels as PNG (exact, so the page shows the server's pixels):
//   magic "SBV1", generation, flags, panel width, panel height, x, y, w, h.
// Flag LastOfUpdate marks the update's last rectangle: the page has the generation drawn then.

constexpr quint32 RectMessageMagic = 0x53425631;  // "SBV1"
constexpr int RectMessageHeader = 36;

enum TRectMessageFlag : quint32 { LastOfUpdate = 1 };

struct TRectMessage {
    quint32 Generation = 0;
    quint32 Flags = 0;
    QSize Panel;
    QRect Rect;
    QByteArray Png;
};

// The rectangle's pixels of Frame as PNG.
QByteArray RectPng(const QImage& Frame, const QRect& Rect);

QByteArray RectMessageBytes(const TRectMessage& Message);

// The message read back; nullopt when it is not one. For the tests.
std::optional<TRectMessage> ReadRectMessage(const QByteArray& Bytes);

// The rectangles an update sends for a changed region: its own when they are few and cover it
// tightly, else the bounding rectangle. Always inside Bounds.
QVector<QRect> RectsToSend(const QRegion& Changed, const QRect& Bounds);
