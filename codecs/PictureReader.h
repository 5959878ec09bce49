#pragma once

#include "graphics/GraphicsTypes.h"

#include <QImage>
#include <QString>

class TCodecProgress;

// One way from a picture file to a 24-bit picture, for the workbench's picture service and the
// design check alike: the extension picks the codec, never the contents.

enum class TPictureKind { Unknown, Jpeg, Bmp };

// A name's extension as the reader judges it: from the last dot after the last path separator
// or drive colon, the dot included, a to z in upper case (".JPG"); empty when there is none.
QString PictureExtension(const QString& FileName);

// The codec for an extension PictureExtension gave.
TPictureKind PictureKindOf(const QString& Extension);

// Whether a file's pixel format is one a picture is made from: not 1-bit, nor a layout of masks
// we do not know.
bool IsReadablePixelFormat(TPixelFormat Format);

// What a read gave when the codec took the file.
struct TPictureRead {
    enum class TOutcome {
        Read,         // Image is the picture, Format_RGB888
        PixelFormat,  // the file's pixel format is not a readable one
        Conversion,   // the picture could not be made 24-bit (memory)
    };
    TOutcome Outcome = TOutcome::Read;
    QImage Image;
    TPixelFormat FileFormat = pf24bit;  // as the file stores its pixels
};

// Reads FileName with the codec of Kind (not Unknown) into a 24-bit picture; BMP high-colour
// channels are widened as the file means them. Raises EPictureFileError (an EPictureFault from
// the codecs) naming the file and the reason when the codec refuses it. Progress, when given,
// hears of a JPEG decode.
TPictureRead ReadPicture(const QString& FileName, TPictureKind Kind, TCodecProgress* Progress);
