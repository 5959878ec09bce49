/*
 * Encodes rectangles of a frame as PNG, wraps each in a header of nine big-endian words to form
 * one WebSocket message, reads such a message back, and chooses which rectangles of a changed
 * region to send. RectsToSend decides the rectangles, RectPng encodes each, and RectMessageBytes
 * joins header and PNG.
 */
#include "operator/web/RectMessage.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

namespace {

// Beyond this many rectangles the headers and PNG overheads outweigh the pixels saved.
constexpr int MaxRectsPerUpdate = 8;

void PutWord(QByteArray& Out, quint32 Value)
{
    char Word[4];
    qToBigEndian(Value, Word);
    Out.append(Word, 4);
}

// Reads the Index-th 32-bit word. Callers must first check that 4 * (Index + 1) bytes exist, as
// ReadRectMessage does against RectMessageHeader.
quint32 Word(const QByteArray& Bytes, int Index)
{
    return qFromBigEndian<quint32>(Bytes.constData() + 4 * Index);
}

qint64 Area(const QRect& R)
{
    return qint64(R.width()) * R.height();
}

}  // namespace

QByteArray RectPng(const QImage& Frame, const QRect& Rect)
{
    const QImage Part = Frame.copy(Rect).convertToFormat(QImage::Format_RGB888);
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, "png");
    // Quality 80 is zlib's fastest level: many small updates, each on the UI thread.
    Writer.setQuality(80);
    Writer.write(Part);
    return Png;
}

QByteArray RectMessageBytes(const TRectMessage& M)
{
    QByteArray Out;
    Out.reserve(RectMessageHeader + M.Png.size());
    for (const quint32 W :
         {RectMessageMagic, M.Generation, M.Flags, quint32(M.Panel.width()), quint32(M.Panel.height()),
          quint32(M.Rect.x()), quint32(M.Rect.y()), quint32(M.Rect.width()), quint32(M.Rect.height())})
        PutWord(Out, W);
    Out += M.Png;
    return Out;
}

std::optional<TRectMessage> ReadRectMessage(const QByteArray& Bytes)
{
    if (Bytes.size() < RectMessageHeader || Word(Bytes, 0) != RectMessageMagic)
        return std::nullopt;
    TRectMessage M;
    M.Generation = Word(Bytes, 1);
    M.Flags = Word(Bytes, 2);
    M.Panel = QSize(int(Word(Bytes, 3)), int(Word(Bytes, 4)));
    M.Rect = QRect(int(Word(Bytes, 5)), int(Word(Bytes, 6)), int(Word(Bytes, 7)), int(Word(Bytes, 8)));
    // Everything after the header is taken as the PNG, without decoding it.
    M.Png = Bytes.mid(RectMessageHeader);
    return M;
}

QVector<QRect> RectsToSend(const QRegion& Changed, const QRect& Bounds)
{
    const QRegion Inside = Changed.intersected(Bounds);
    if (Inside.isEmpty())
        return {};
    const QRect Box = Inside.boundingRect();
    if (Inside.rectCount() > MaxRectsPerUpdate)
        return {Box};
    // Two 10x10 squares at x = 0 and x = 90 cover 200 of their 100x10 box's 1000 pixels; 800 is
    // below 3000, so both are sent, whereas two adjacent squares fill their box and go as one.
    qint64 Covered = 0;
    for (const QRect& R : Inside)
        Covered += Area(R);
    // Mostly covered anyway: one rectangle, one PNG.
    if (Covered * 4 >= Area(Box) * 3)
        return {Box};
    return QVector<QRect>(Inside.begin(), Inside.end());
}
