#pragma once

#include <QImage>
#include <QString>

class QIODevice;
class TCodecProgress;
class TEarlyWriteback;

// A large picture encoded in horizontal bands on several threads, each band by an encoder of its
// own into memory, the bands then joined into one baseline file. The file has a restart marker
// after every row of MCUs, so that each band's data stands on its own, and the joined bytes are
// exactly those one encoder with that setting writes. Bands start a multiple of eight rows of MCUs
// apart, so that each band's own marker numbers run on from the band above.

// How many bands a save of this picture is worth: 1 (no threads) for a small picture.
int JpegWriteBandCount(int Width, int Height);

// Encodes Image (Format_RGB888) with Quality 1..100 in Count bands into Device, the first on this
// thread, which also reports progress to Service (if any). An empty string on success, else the
// reason (Device then holds part of the file). An exception from Service's handler is passed on
// after every band has stopped.
QString WriteJpegInBands(QIODevice& Device, const QImage& Image, int Quality, int Count, TCodecProgress* Service,
                         TEarlyWriteback* Writeback);
