#pragma once

#include <QString>

class TImage;

// Reads a JPEG or BMP file into Image's picture through the codecs, as the workbench's picture
// service does but with nobody to ask: false with a Russian reason naming the file, Image
// untouched.
bool LoadPicture(const QString& FileName, TImage& Image, QString& Error);
