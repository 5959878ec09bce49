#pragma once

#include "render/RenderOptions.h"

#include <QImage>
#include <QString>

class TImage;

// Reads a JPEG or BMP picture into Image's picture, the control taking its size: false with a
// Russian reason naming the file, Image untouched.
bool ReadBasePicture(const QString& FileName, TImage& Image, QString& Error);

// Writes Picture as the window saves it: JPEG at quality 100 through the codecs, BMP in 24 bits,
// PNG losslessly. The file appears only once complete; false with a Russian reason otherwise.
bool WriteRenderedPicture(const QString& FileName, TRenderFormat Format, const QImage& Picture, QString& Error);
