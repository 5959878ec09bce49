/*
 * Loads a project's picture into a TImage, turning every refusal into a Russian message instead of
 * an exception. The checks run cheapest first: empty name, missing file, unknown extension, then
 * the codec through ReadPicture with no progress sink, then the outcome and the image's size.
 * Image is written only after all of them pass, so a false return leaves it as it was.
 */
#include "codecs/PictureLoad.h"

#include "graphics/TImage.h"
#include "codecs/CodecError.h"
#include "codecs/PictureReader.h"

#include <QFileInfo>

bool LoadPicture(const QString& FileName, TImage& Image, QString& Error)
{
    if (FileName.isEmpty()) {
        Error = QStringLiteral("В проекте не указана картинка.");
        return false;
    }
    const QFileInfo Info(FileName);
    if (!Info.isFile()) {
        Error = QStringLiteral("Не найден файл картинки «%1».").arg(FileName);
        return false;
    }
    const TPictureKind Kind = PictureKindOf(PictureExtension(FileName));
    if (Kind == TPictureKind::Unknown) {
        Error = QStringLiteral("Картинка «%1»: неподдерживаемый формат (нужен JPEG или BMP).").arg(FileName);
        return false;
    }
    TPictureRead Read;
    try {
        Read = ReadPicture(FileName, Kind, nullptr);
    } catch (const EPictureFileError& Fault) {
        Error = Fault.Message();
        return false;
    }
    switch (Read.Outcome) {
    case TPictureRead::TOutcome::Read: break;
    case TPictureRead::TOutcome::PixelFormat:
        Error = QStringLiteral("Картинка «%1»: недопустимый формат пикселя.").arg(FileName);
        return false;
    case TPictureRead::TOutcome::Conversion:
        Error = QStringLiteral("Картинка «%1»: не удалось перевести в 24 бита.").arg(FileName);
        return false;
    }
    // A read with outcome Read can still hand back a null or zero-sized image, and that is refused
    // here too.
    if (Read.Image.isNull() || Read.Image.width() <= 0 || Read.Image.height() <= 0) {
        Error = QStringLiteral("Картинка «%1» пуста.").arg(FileName);
        return false;
    }
    Image.Picture().AssignImage(std::move(Read.Image));
    // An indicator works on the control's size; here the control is as large as its picture.
    Image.SetWidth(Image.Picture().Width());
    Image.SetHeight(Image.Picture().Height());
    return true;
}
