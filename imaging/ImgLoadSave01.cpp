#include "imaging/ImgLoadSave01.h"

#include "graphics/TBitmap.h"
#include "graphics/TImage.h"
#include "graphics/TrimBlanks.h"
#include "codecs/BmpFile.h"
#include "codecs/JpegFile.h"
#include "imaging/Prompt.h"
#include "imaging/WidgetPrompt.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString SaveFilter = QStringLiteral("JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg | BMP (*.bmp)|*.bmp");
const QString LoadedText = QStringLiteral(" Загрузка изображения успешно завершена");
const QString SavedText = QStringLiteral(" Сохранеие изображения успешно завершено");
const QString UnsupportedText = QStringLiteral("НЕ ПОДДЕРЖИВАЕМЫЙ ФОРМАТ : ");
const QString MissingText = QStringLiteral("НЕ НАЙДЕН ФАЙЛ С ИМЕНЕМ : ");
const QString LoadFailedText = QStringLiteral(" ОШИБКА при загрузке файла");
const QString SaveFailedText = QStringLiteral(" ОШИБКА при сохранении файла");
const QString CrLf = QStringLiteral("\r\n");

// From the last dot after the last path separator or drive colon, the dot included.
QString FileExt(const QString& Name)
{
    for (qsizetype I = Name.size() - 1; I >= 0; --I) {
        const QChar C = Name.at(I);
        if (C == QLatin1Char('.'))
            return Name.mid(I);
        if (C == QLatin1Char('/') || C == QLatin1Char('\\') || C == QLatin1Char(':'))
            break;
    }
    return QString();
}

// Only a to z: a name's other letters are not the extension's business.
QString UpperCaseAZ(QString Text)
{
    for (QChar& C : Text)
        if (C >= QLatin1Char('a') && C <= QLatin1Char('z'))
            C = QChar(C.unicode() - 'a' + 'A');
    return Text;
}

bool IsJpegExt(const QString& Ext)
{
    return Ext == QLatin1String(".JPG") || Ext == QLatin1String(".JPEG");
}

bool IsBmpExt(const QString& Ext)
{
    return Ext == QLatin1String(".BMP");
}

bool FileExists(const QString& Name)
{
    return QFileInfo(Name).isFile();
}

// How far a save got before it failed.
enum class TWriteStep { Open, Write };

// Why a file could not be written, in words a user can act on.
QString WriteFailureReason(const QString& FileName, TWriteStep Step)
{
    if (QFileInfo(FileName).isDir())
        return QStringLiteral("под этим именем уже есть папка");
    if (!QFileInfo(FileName).absoluteDir().exists())
        return QStringLiteral("нет такой папки");
    if (Step == TWriteStep::Open)
        return QStringLiteral("нет права на запись в файл или папку");
    return QStringLiteral("запись прервана, возможно, диск заполнен");
}

bool HasBitmap(const TImage* Image)
{
    return Image && !Image->Picture().Image().isNull() && Image->Picture().Width() > 0 && Image->Picture().Height() > 0;
}

}  // namespace

void TJPEGService::JPEGProgress(TProgressStage Stage, int PercentDone)
{
    if (!ProgressBar)
        return;
    switch (Stage) {
    case psStarting:
        ProgressBar->setMaximum(100);
        ProgressBar->setValue(0);
        break;
    case psRunning: ProgressBar->setValue(std::clamp(PercentDone, 0, 100)); break;
    case psEnding: ProgressBar->setValue(0); break;
    }
}

TSavePictureDialog::TSavePictureDialog(TPrompt& Prompt) : Filter(SaveFilter), FPrompt(Prompt) {}

bool TSavePictureDialog::Execute()
{
    QString Name = FileName;
    int Index = FilterIndex;
    if (!FPrompt.SaveFileDialog(Filter, Name, Index))
        return false;
    FileName = Name;
    FilterIndex = Index;
    return true;
}

TLoadSaveImage::TLoadSaveImage()
    : FOwnedPrompt(std::make_unique<TWidgetPrompt>()),
      FPrompt(*FOwnedPrompt),
      FSaveDialog(std::make_unique<TSavePictureDialog>(FPrompt))
{}

TLoadSaveImage::TLoadSaveImage(TPrompt& Prompt)
    : FPrompt(Prompt),
      FSaveDialog(std::make_unique<TSavePictureDialog>(FPrompt))
{}

TLoadSaveImage::~TLoadSaveImage() = default;

void TLoadSaveImage::SetStatus(const QString& Text)
{
    if (StatusPanel)
        StatusPanel->setText(Text);
}

bool TLoadSaveImage::LoadImage(const QString& FileName, TImage* Image)
{
    const QString Name = TrimName(FileName);
    if (Name.isEmpty())
        return false;
    if (!FileExists(Name)) {
        SetStatus(LoadFailedText);
        FPrompt.ErrorBox(MissingText + CrLf + Name);
        return false;
    }
    const QString Ext = UpperCaseAZ(FileExt(Name));
    if (IsJpegExt(Ext))
        return LoadJPEG(Name, Image);
    if (IsBmpExt(Ext))
        return LoadBMP(Name, Image);
    SetStatus(LoadFailedText);
    FPrompt.ErrorBox(UnsupportedText + Ext);
    return false;
}

bool TLoadSaveImage::LoadJPEG(const QString& FileName, TImage* Image)
{
    if (FileName.isEmpty() || !Image)
        return false;
    TJPEGService Service;
    Service.ProgressBar = ProgressBar;
    QImage Decoded;
    try {
        Decoded = ReadJpegFile(FileName, ProgressBar ? &Service : nullptr);
    } catch (...) {
        SetStatus(LoadFailedText);
        throw;
    }
    Image->Picture().AssignImage(std::move(Decoded));
    SetStatus(LoadedText);
    return true;
}

bool TLoadSaveImage::LoadBMP(const QString& FileName, TImage* Image)
{
    if (FileName.isEmpty() || !Image)
        return false;
    TPixelFormat Format = pfCustom;
    QImage Loaded = ReadBmpFile(FileName, Format);
    if (!IsPixelFormatSupported(Format)) {
        const QString Text = QStringLiteral(" ОШИБКА! Недопустимый формат ( ") + PixelFormatName(Format)
                           + QStringLiteral(" ) пикселя в файле");
        SetStatus(Text);
        FPrompt.ErrorBox(Text.trimmed() + QStringLiteral(" : ") + CrLf + FileName);
        return false;
    }
    // Converts in place where Qt can; a failed conversion (memory) leaves another format.
    Loaded.convertTo(QImage::Format_RGB888);
    if (Loaded.isNull() || Loaded.format() != QImage::Format_RGB888) {
        SetStatus(QStringLiteral(" ОШИБКА установки формата pf24bit!"));
        return false;
    }
    WidenHighColour(Loaded, Format);
    Image->Picture().AssignImage(std::move(Loaded));
    SetStatus(LoadedText);
    return true;
}

bool TLoadSaveImage::SaveImage(const QString& FileName, TImage* Image)
{
    const QString Name = TrimName(FileName);
    const QString Ext = UpperCaseAZ(FileExt(Name));
    if (!IsJpegExt(Ext) && !IsBmpExt(Ext)) {
        SetStatus(SaveFailedText);
        FPrompt.ErrorBox(UnsupportedText + Ext);
        return false;
    }
    if (FileExists(Name)
        && !FPrompt.YesNoBox(QStringLiteral("Файл с именем : ") + CrLf + Name + CrLf
                             + QStringLiteral("Уже существует. Заменить его?")))
        return false;
    if (IsJpegExt(Ext))
        return SaveJPEG(Name, Image);
    return SaveBMP(Name, Image);
}

bool TLoadSaveImage::SaveJPEG(const QString& FileName, TImage* Image)
{
    if (FileName.isEmpty() || !HasBitmap(Image))
        return false;
    TJPEGService Service;
    Service.ProgressBar = ProgressBar;
    try {
        WriteJpegFile(FileName, Image->Picture().Image(), std::min<int>(JPEGQuality, 100), JPEGProgressive,
                      ProgressBar ? &Service : nullptr);
    } catch (...) {
        SetStatus(SaveFailedText);
        throw;
    }
    SetStatus(SavedText);
    return true;
}

bool TLoadSaveImage::SaveBMP(const QString& FileName, TImage* Image)
{
    if (FileName.isEmpty() || !HasBitmap(Image))
        return false;
    bool Written = false;
    TWriteStep Step = TWriteStep::Open;
    try {
        QSaveFile File(FileName);
        if (File.open(QIODevice::WriteOnly)) {
            Step = TWriteStep::Write;
            Written = WriteBmp24(Image->Picture().Image(), File) && File.commit();
        }
    } catch (const std::exception&) {
        Written = false;
    }
    if (!Written) {
        SetStatus(SaveFailedText);
        // As loud as a failed JPEG save: a status line alone is easily missed.
        FPrompt.ErrorBox(SaveFailedText.trimmed() + QStringLiteral(" : ") + CrLf + FileName + CrLf
                         + WriteFailureReason(FileName, Step));
        return false;
    }
    SetStatus(SavedText);
    return true;
}

bool TLoadSaveImage::SaveImageWithDialog(TImage* Image)
{
    if (!FSaveDialog->Execute())
        return false;
    QString Name = TrimName(FSaveDialog->FileName);
    const QString Ext = UpperCaseAZ(FileExt(Name));
    switch (FSaveDialog->FilterIndex) {
    case 1:
        if (!IsJpegExt(Ext))
            Name += QStringLiteral(".jpg");
        break;
    case 2:
        if (!IsBmpExt(Ext))
            Name += QStringLiteral(".bmp");
        break;
    default: return false;
    }
    return SaveImage(Name, Image);
}

QString TLoadSaveImage::TrimName(const QString& Name)
{
    return TrimBlanks(Name);
}

bool TLoadSaveImage::IsPixelFormatSupported(TPixelFormat Format)
{
    switch (Format) {
    case pfDevice:
    case pf4bit:
    case pf8bit:
    case pf15bit:
    case pf16bit:
    case pf24bit:
    case pf32bit: return true;
    default: return false;
    }
}

bool TLoadSaveImage::IsPixelFormatSupported(const TBitmap& Bitmap)
{
    return IsPixelFormatSupported(Bitmap.PixelFormat());
}

QString TLoadSaveImage::PixelFormatName(TPixelFormat Format)
{
    switch (Format) {
    case pfDevice: return QStringLiteral("pfDevice");
    case pf1bit: return QStringLiteral("pf1bit");
    case pf4bit: return QStringLiteral("pf4bit");
    case pf8bit: return QStringLiteral("pf8bit");
    case pf15bit: return QStringLiteral("pf15bit");
    case pf16bit: return QStringLiteral("pf16bit");
    case pf24bit: return QStringLiteral("pf24bit");
    case pf32bit: return QStringLiteral("pf32bit");
    default: return QStringLiteral("pfCustom");
    }
}

QString TLoadSaveImage::PixelFormatName(const TBitmap& Bitmap)
{
    return PixelFormatName(Bitmap.PixelFormat());
}
