/*
 * Builds the Russian message for a refused picture file and throws it. MessageOf joins the file
 * name, the class text from PictureFaultText and, when it is not empty, the codec's detail in
 * brackets, as in "a.jpg: <class text> (<detail>)". EPictureFault passes that text to
 * EPictureFileError and keeps the class so callers can branch on it.
 */
#include "codecs/PictureFault.h"

namespace {

QString MessageOf(const QString& FileName, TPictureFault Fault, const QString& Format, const QString& Detail)
{
    QString Text = FileName + QStringLiteral(": ") + PictureFaultText(Fault, Format);
    // An empty Detail adds nothing, not empty brackets.
    if (!Detail.isEmpty())
        Text += QStringLiteral(" (") + Detail + QLatin1Char(')');
    return Text;
}

}  // namespace

EPictureFault::EPictureFault(const QString& FileName, TPictureFault Fault, const QString& Format, const QString& Detail)
    : EPictureFileError(MessageOf(FileName, Fault, Format, Detail)),
      FFault(Fault)
{}

QString PictureFaultText(TPictureFault Fault, const QString& Format)
{
    switch (Fault) {
    case TPictureFault::NotThisFormat: return QStringLiteral("файл не является изображением формата %1").arg(Format);
    case TPictureFault::CutShort: return QStringLiteral("файл обрывается, изображение в нём не полностью");
    case TPictureFault::UnsupportedColour: return QStringLiteral("неподдерживаемая цветовая модель изображения");
    case TPictureFault::UnsupportedVariant:
        return QStringLiteral("неподдерживаемая разновидность формата %1").arg(Format);
    case TPictureFault::TooLarge: return QStringLiteral("изображение слишком велико для загрузки");
    case TPictureFault::Damaged: return QStringLiteral("данные изображения повреждены");
    case TPictureFault::Unreadable: return QStringLiteral("файл не удаётся прочитать");
    }
    // Reached only by a value outside the enumerators, which is worded the same as Damaged.
    return QStringLiteral("данные изображения повреждены");
}

void FailPicture(const QString& FileName, TPictureFault Fault, const QString& Format, const QString& Detail)
{
    throw EPictureFault(FileName, Fault, Format, Detail);
}
