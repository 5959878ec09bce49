#pragma once

#include "graphics/TBitmap.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

// Largest picture the codecs accept, checked before any pixel memory is taken: the bitmap's own cap.
inline constexpr std::int64_t MaxPicturePixels = MaxBitmapPixels;

// A picture file that cannot be read or written. what() (UTF-8) and Message() name the file
// and the reason, ready to be shown to the user.
class EPictureFileError : public std::runtime_error {
public:
    explicit EPictureFileError(const QString& Message);
    QString Message() const;
};

// Raises EPictureFileError as "FileName: Reason".
[[noreturn]] void Fail(const QString& FileName, const QString& Reason);
