/*
 * Holds the render program's file steps. The base picture is read with LoadPicture, and a design's
 * indicators and devices are placed on a panel. The finished image is written in the format asked
 * for. BMP and PNG go through a TAtomicFile that is committed only after a complete write, while
 * JPEG goes through WriteJpegFile with the file name itself.
 */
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

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

bool ReadBasePicture(const QString& FileName, TImage& Image, QString& Error)
{
    return LoadPicture(FileName, Image, Error);
}

bool AddDesignIndicators(const TScopeDesign& Design, const QString& DesignFile, TPanel& Panel, QString& Error)
{
    if (!PanelFromDesign(Design.Indicators, Panel, Error, DesignFile))
        return false;
    // Devices are set only once every indicator has been made; a failed indicator leaves the panel
    // without them.
    Panel.SetDevices(Design.Devices);
    return true;
}

bool WriteRenderedPicture(const QString& FileName, TRenderFormat Format, const QImage& Picture, QString& Error)
{
    const QString Failed = QStringLiteral("Картинка «%1» не записана").arg(FileName);
    // The JPEG codec opens the file itself and reports through EPictureFileError, whose message is
    // passed on as it is.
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
            // Encoded in memory first: a write that fails (a full disk) is then the file's own
            // fault, with its reason, and not a codec's that says nothing of why.
            QByteArray Png;
            QBuffer Buffer(&Png);
            Buffer.open(QIODevice::WriteOnly);
            QImageWriter Writer(&Buffer, "png");
            Written = Writer.write(Picture) && File.Write(Png);
        }
    } catch (const std::exception&) {
        Written = false;
    }
    // Commit runs only when the whole encoded picture was written, so a failed encode never
    // publishes a partial file.
    if (!Written || !File.Commit()) {
        Error = Failed + QStringLiteral(": %1.").arg(File.ErrorString());
        return false;
    }
    return true;
}
