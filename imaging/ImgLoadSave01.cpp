/*
 * Loads and saves the base picture. LoadImage and SaveImage trim the name, choose JPEG or BMP by
 * its extension and hand off to the per-format methods. Those read through ReadPicture, or write
 * through the JPEG codec or an atomic file, and then report to the optional status label.
 * SaveImageWithDialog runs the save dialog first and completes the extension from the chosen
 * filter. The prompt is either owned (default constructor) or borrowed, and the save dialog shares
 * it. A JPEG failure sets the status and rethrows, while a BMP failure is shown in a message box.
 */
#include "imaging/ImgLoadSave01.h"

#include "graphics/TBitmap.h"
#include "graphics/TImage.h"
#include "codecs/AtomicFile.h"
#include "graphics/TrimBlanks.h"
#include "codecs/BmpFile.h"
#include "codecs/JpegFile.h"
#include "codecs/PictureReader.h"
#include "prompts/Prompt.h"
#include "prompts/WidgetPrompt.h"

#include <QDir>
#include <QFileInfo>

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

bool FileExists(const QString& Name)
{
    return QFileInfo(Name).isFile();
}

// How far a save got before it failed.
enum class TWriteStep { Open, Write };

// Why a file could not be written, in words a user can act on.
QString WriteFailureReason(const QString& FileName, TWriteStep Step)
{
    // Checks go from the most specific cause down. An existing folder comes first, then a missing
    // parent folder, and only then the step reached. For example, Step Open in an existing folder
    // yields the missing-permission reason.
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
    // Nothing to save means a null image, a null picture, or a zero width or height.
    return Image && !Image->Picture().Image().isNull() && Image->Picture().Width() > 0 && Image->Picture().Height() > 0;
}

}  // namespace

void TJPEGService::JPEGProgress(TProgressStage Stage, int PercentDone)
{
    // With no bar, progress is ignored. Starting sets the range to 0–100, running clamps the
    // percent (130 shows as 100), and ending resets the bar to 0.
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
    // The dialog works on copies, so a cancelled dialog leaves FileName and FilterIndex unchanged.
    QString Name = FileName;
    int Index = FilterIndex;
    if (!FPrompt.SaveFileDialog(Filter, Name, Index))
        return false;
    FileName = Name;
    FilterIndex = Index;
    return true;
}

// FOwnedPrompt is declared before FPrompt, so it already exists when FPrompt binds to it.
// FSaveDialog is declared after FPrompt and receives the bound reference.
TLoadSaveImage::TLoadSaveImage()
    : FOwnedPrompt(std::make_unique<TWidgetPrompt>()),
      FPrompt(*FOwnedPrompt),
      FSaveDialog(std::make_unique<TSavePictureDialog>(FPrompt))
{}

// FOwnedPrompt stays null here; the borrowed Prompt is used for everything.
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

void TLoadSaveImage::Saved(const QString& FileName)
{
    // The path is stored absolute so that SavedFileName does not depend on a later change of the
    // working directory.
    FSavedFileName = QFileInfo(FileName).absoluteFilePath();
    SetStatus(SavedText);
}

bool TLoadSaveImage::LoadImage(const QString& FileName, TImage* Image)
{
    const QString Name = TrimName(FileName);
    // A name that is empty after trimming returns false silently, with no status and no box.
    if (Name.isEmpty())
        return false;
    if (!FileExists(Name)) {
        SetStatus(LoadFailedText);
        FPrompt.ErrorBox(MissingText + CrLf + Name);
        return false;
    }
    const QString Ext = PictureExtension(Name);
    switch (PictureKindOf(Ext)) {
    case TPictureKind::Jpeg: return LoadJPEG(Name, Image);
    case TPictureKind::Bmp: return LoadBMP(Name, Image);
    case TPictureKind::Unknown: break;
    }
    SetStatus(LoadFailedText);
    FPrompt.ErrorBox(UnsupportedText + Ext);
    return false;
}

bool TLoadSaveImage::LoadJPEG(const QString& FileName, TImage* Image)
{
    // The service is created only for this call and is passed to the reader only when a progress
    // bar exists.
    if (FileName.isEmpty() || !Image)
        return false;
    TJPEGService Service;
    Service.ProgressBar = ProgressBar;
    TPictureRead Read;
    try {
        Read = ReadPicture(FileName, TPictureKind::Jpeg, ProgressBar ? &Service : nullptr);
    } catch (...) {
        SetStatus(LoadFailedText);
        // The status is set before the exception goes on. Image is untouched because the picture
        // is assigned only after a successful read.
        throw;
    }
    Image->Picture().AssignImage(std::move(Read.Image));
    SetStatus(LoadedText);
    return true;
}

bool TLoadSaveImage::LoadBMP(const QString& FileName, TImage* Image)
{
    if (FileName.isEmpty() || !Image)
        return false;
    TPictureRead Read = ReadPicture(FileName, TPictureKind::Bmp, nullptr);
    // A rejected pixel format is reported both in the status line and in a box. Trimming drops the
    // blanks the status text carries at its ends.
    if (Read.Outcome == TPictureRead::TOutcome::PixelFormat) {
        const QString Text = QStringLiteral(" ОШИБКА! Недопустимый формат ( ") + PixelFormatName(Read.FileFormat)
                           + QStringLiteral(" ) пикселя в файле");
        SetStatus(Text);
        FPrompt.ErrorBox(Text.trimmed() + QStringLiteral(" : ") + CrLf + FileName);
        return false;
    }
    if (Read.Outcome == TPictureRead::TOutcome::Conversion) {
        SetStatus(QStringLiteral(" ОШИБКА установки формата pf24bit!"));
        return false;
    }
    Image->Picture().AssignImage(std::move(Read.Image));
    SetStatus(LoadedText);
    return true;
}

bool TLoadSaveImage::SaveImage(const QString& FileName, TImage* Image)
{
    const QString Name = TrimName(FileName);
    const QString Ext = PictureExtension(Name);
    const TPictureKind Kind = PictureKindOf(Ext);
    if (Kind == TPictureKind::Unknown) {
        SetStatus(SaveFailedText);
        FPrompt.ErrorBox(UnsupportedText + Ext);
        return false;
    }
    // For an existing file, answering No returns false and leaves the file as it was.
    if (FileExists(Name)
        && !FPrompt.YesNoBox(QStringLiteral("Файл с именем : ") + CrLf + Name + CrLf
                             + QStringLiteral("Уже существует. Заменить его?")))
        return false;
    if (Kind == TPictureKind::Jpeg)
        return SaveJPEG(Name, Image);
    // Kind can only be Bmp here, because Unknown returned above.
    return SaveBMP(Name, Image);
}

bool TLoadSaveImage::SaveJPEG(const QString& FileName, TImage* Image)
{
    if (FileName.isEmpty() || !HasBitmap(Image))
        return false;
    TJPEGService Service;
    Service.ProgressBar = ProgressBar;
    try {
        // JPEGQuality is a byte, so it can reach 255; the cap turns 180 into 100.
        WriteJpegFile(FileName, Image->Picture().Image(), std::min<int>(JPEGQuality, 100), JPEGProgressive,
                      ProgressBar ? &Service : nullptr);
    } catch (...) {
        SetStatus(SaveFailedText);
        throw;
    }
    Saved(FileName);
    return true;
}

bool TLoadSaveImage::SaveBMP(const QString& FileName, TImage* Image)
{
    if (FileName.isEmpty() || !HasBitmap(Image))
        return false;
    bool Written = false;
    // Step stays Open if File.Open fails and becomes Write once it succeeds; WriteFailureReason
    // words the message from it.
    TWriteStep Step = TWriteStep::Open;
    try {
        TAtomicFile File(FileName);
        if (File.Open()) {
            Step = TWriteStep::Write;
            // Commit runs only if WriteBmp24 succeeded.
            Written = WriteBmp24(Image->Picture().Image(), File.Device()) && File.Commit();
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
    Saved(FileName);
    return true;
}

bool TLoadSaveImage::SaveImageWithDialog(TImage* Image)
{
    if (!FSaveDialog->Execute())
        return false;
    QString Name = TrimName(FSaveDialog->FileName);
    const TPictureKind Kind = PictureKindOf(PictureExtension(Name));
    // Index 1 is JPEG and 2 is BMP, in SaveFilter's order. "photo" with index 2 becomes
    // "photo.bmp", "photo.jpeg" with index 1 stays as it is, and "photo.jpg" with index 2 becomes
    // "photo.jpg.bmp". Any other index returns false without a message.
    switch (FSaveDialog->FilterIndex) {
    case 1:
        if (Kind != TPictureKind::Jpeg)
            Name += QStringLiteral(".jpg");
        break;
    case 2:
        if (Kind != TPictureKind::Bmp)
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
    return IsReadablePixelFormat(Format);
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
    // Covers every value outside the listed formats.
    default: return QStringLiteral("pfCustom");
    }
}

QString TLoadSaveImage::PixelFormatName(const TBitmap& Bitmap)
{
    return PixelFormatName(Bitmap.PixelFormat());
}
