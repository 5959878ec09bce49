#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

// The width and height a JPEG (first frame header) or BMP file states; none when the bytes
// hold no readable header of that kind. Written apart from the loader so that it can judge it.
std::optional<QSize> StatedJpegSize(const QByteArray& Bytes);
std::optional<QSize> StatedBmpSize(const QByteArray& Bytes);
// Whether a JPEG file holds an Exif segment before its first scan: its orientation may turn the
// picture, so that it loads with width and height swapped.
bool JpegHasExif(const QByteArray& Bytes);

// What loading one file into a picture control did.
struct TLoadVerdict {
    bool Loaded = false;
    QSize Size;     // of the picture after a load
    QString Error;  // the message raised, when the load raised one
    QString Fault;  // empty when the outcome is sound; otherwise what went wrong
};

// Loads Path (JPEG or BMP by its extension) through the picture service into a picture control
// that already holds a known picture. Sound outcomes: true with a 24-bit picture of the size the
// file states, or false or a named error with the known picture untouched; never a message box,
// another kind of exception or a resized control.
TLoadVerdict LoadAndJudge(const QString& Path);
