#pragma once

#include "render/RenderOptions.h"

#include <QImage>
#include <QString>

class TImage;
class TPanel;
struct TScopeDesign;

// Reads a JPEG or BMP picture into Image's picture, the control taking its size: false with a
// Russian reason naming the file, Image untouched.
bool ReadBasePicture(const QString& FileName, TImage& Image, QString& Error);

// Puts the design's indicators on Panel in painting order (PanelFromDesign): false with a Russian
// reason naming the design file (DesignFile) and the indicator.
bool AddDesignIndicators(const TScopeDesign& Design, const QString& DesignFile, TPanel& Panel, QString& Error);

// Writes Picture as the window saves it: JPEG at quality 100 through the codecs, BMP in 24 bits,
// PNG losslessly. The file appears only once complete; false with a Russian reason otherwise.
bool WriteRenderedPicture(const QString& FileName, TRenderFormat Format, const QImage& Picture, QString& Error);
