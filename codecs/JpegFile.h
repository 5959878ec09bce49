#pragma once

#include <QImage>
#include <QString>

class TCodecProgress;

// JPEG files through libjpeg. Both raise EPictureFileError naming the file and the reason.
// Progress goes to Service when it is given.

// Decodes the whole file at full size into a new Format_RGB888 image, row by row, refusing a
// picture of more than MaxPicturePixels before any pixel memory is taken. A truncated file or lost
// entropy data is an error, not a half-grey picture.
QImage ReadJpegFile(const QString& FileName, TCodecProgress* Service);

// Encodes Image (Format_RGB888) with Quality 1..100 into FileName, through a temporary file
// that replaces FileName only when complete.
void WriteJpegFile(const QString& FileName, const QImage& Image, int Quality, bool Progressive,
                   TCodecProgress* Service);
