#pragma once

#include <QImage>

#include <cstddef>

// The orientation (1 to 8) an APP1 segment's Exif data states for the picture; 1 (as stored) when
// the segment is not Exif or states none readable. Data starts after the segment's length.
int ExifOrientation(const unsigned char* Data, std::size_t Size);

// Image (Format_RGB888) turned and mirrored as Orientation says, so that it shows as every photo
// viewer shows it; Image itself for 1 or a value out of range. May throw std::bad_alloc.
QImage OrientedPicture(const QImage& Image, int Orientation);
