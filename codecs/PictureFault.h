#pragma once

#include "codecs/CodecError.h"

#include <QString>

// Why a picture file was refused, in classes the user can act on.
enum class TPictureFault {
    NotThisFormat,       // the contents are not of the format the name says
    CutShort,            // the file ends before the picture does
    UnsupportedColour,   // a colour model we cannot show
    UnsupportedVariant,  // a kind of the format we do not read
    TooLarge,            // too many pixels, or too much work to decode
    Damaged,             // the data contradicts itself or lost pixels
    Unreadable,          // the file cannot be opened or read
};

// A refused picture file. The message names the file, says the class in Russian and ends with the
// codec's own words in brackets.
class EPictureFault : public EPictureFileError {
public:
    EPictureFault(const QString& FileName, TPictureFault Fault, const QString& Format, const QString& Detail);
    TPictureFault Fault() const { return FFault; }

private:
    TPictureFault FFault;
};

// The Russian words for a class; Format ("JPEG", "BMP") goes where the class names the format.
QString PictureFaultText(TPictureFault Fault, const QString& Format);

[[noreturn]] void FailPicture(const QString& FileName, TPictureFault Fault, const QString& Format,
                              const QString& Detail);
