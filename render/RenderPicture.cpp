#include "render/RenderPicture.h"

#include "codecs/AtomicFile.h"
#include "codecs/BmpFile.h"
#include "codecs/CodecError.h"
#include "codecs/JpegFile.h"
#include "codecs/PictureLoad.h"
#include "codecs/PictureReader.h"
#include "design/DesignFile.h"
#include "graphics/TImage.h"
#include "panel/Panel.h"
#include "panel/PanelFromDesign.h"

#include <QFileInfo>
#include <QImageWriter>

bool ReadBasePicture(const QString& FileName, TImage& Image, QString& Error)
{
    return LoadPicture(FileName, Image, Error);
}

bool AddDesignIndicators(const TScopeDesign& Design, const QString& DesignFile, TPanel& Panel, QString& Error)
{
    return PanelFromDesign(Design.Indicators, Panel, Error, DesignFile);
}

bool WriteRenderedPicture(const QString& FileName, TRenderFormat Format, const QImage& Picture, QString& Error)
{
    const QString Failed = QStringLiteral("Картинка «%1» не записана").arg(FileName);
    if (Format == TRenderFormat::Jpeg) {
        try {
            WriteJpegFile(FileName, Picture, 100, false, nullptr);
        } catch (const EPictureFileError& Fault) {
            Error = Fault.Message();
            return false;
        }
        return true;
    }
    TAtomicFile File(FileName);
    if (!File.Open()) {
        Error = Failed + QStringLiteral(": %1.").arg(File.ErrorString());
        return false;
    }
    bool Written = false;
    try {
        if (Format == TRenderFormat::Bmp) {
            Written = WriteBmp24(Picture, File.Device());
        } else {
            QImageWriter Writer(&File.Device(), "png");
            Written = Writer.write(Picture);
        }
    } catch (const std::exception&) {
        Written = false;
    }
    if (!Written || !File.Commit()) {
        Error = Failed + QStringLiteral(": %1.").arg(File.ErrorString());
        return false;
    }
    return true;
}
