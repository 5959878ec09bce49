#pragma once

#include "graphics/GraphicsTypes.h"
#include "codecs/CodecError.h"
#include "codecs/CodecProgress.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>

#include <cstdint>
#include <memory>

class TBitmap;
class TImage;
class TPrompt;

// Relays the JPEG codec's progress to a progress bar; one is made for each JPEG load or save.
class TJPEGService : public TCodecProgress {
public:
    QPointer<QProgressBar> ProgressBar;  // not owned

    void JPEGProgress(TProgressStage Stage, int PercentDone) override;
};

// The save dialog of the service: remembers the name and type chosen last.
class TSavePictureDialog {
public:
    explicit TSavePictureDialog(TPrompt& Prompt);

    QString Filter;
    QString FileName;
    int FilterIndex = 1;  // 1-based

    // Shows the dialog with the current name and type preselected; they change only when the
    // user accepts.
    bool Execute();

private:
    TPrompt& FPrompt;
};

// Loads the base picture from JPEG or BMP files as a 24-bit bitmap and saves it back.
//
// Files unreadable, corrupt or too large (above MaxPicturePixels), and JPEG files that cannot be
// written, raise EPictureFileError; the picture is then left as it was. Saving writes a temporary
// file beside the target and renames it over the target only once the whole file has been written.
class TLoadSaveImage {
public:
    // Message boxes and the save dialog through Qt Widgets.
    TLoadSaveImage();
    // Message boxes and the save dialog through Prompt, which is not owned and must outlive
    // the service.
    explicit TLoadSaveImage(TPrompt& Prompt);
    ~TLoadSaveImage();
    TLoadSaveImage(const TLoadSaveImage&) = delete;
    TLoadSaveImage& operator=(const TLoadSaveImage&) = delete;

    TSavePictureDialog& SaveDialog() { return *FSaveDialog; }

    QPointer<QProgressBar> ProgressBar;  // optional, not owned: JPEG decode/encode progress
    QPointer<QLabel> StatusPanel;        // optional, not owned: one-line result of each step
    std::uint8_t JPEGQuality = 100;      // above 100 is used as 100
    bool JPEGProgressive = false;

    bool LoadImage(const QString& FileName, TImage* Image);
    bool SaveImage(const QString& FileName, TImage* Image);
    bool SaveImageWithDialog(TImage* Image);
    // The file the last successful save wrote, absolute; empty before the first.
    QString SavedFileName() const { return FSavedFileName; }

    bool LoadJPEG(const QString& FileName, TImage* Image);
    bool LoadBMP(const QString& FileName, TImage* Image);
    bool SaveJPEG(const QString& FileName, TImage* Image);
    bool SaveBMP(const QString& FileName, TImage* Image);

    // A file name as the service takes it: blanks and control characters off both ends.
    static QString TrimName(const QString& Name);

    // A bitmap in memory is always pf24bit; the overloads taking a format judge a file's format.
    static bool IsPixelFormatSupported(const TBitmap& Bitmap);
    static bool IsPixelFormatSupported(TPixelFormat Format);
    static QString PixelFormatName(const TBitmap& Bitmap);
    static QString PixelFormatName(TPixelFormat Format);

private:
    void SetStatus(const QString& Text);
    void Saved(const QString& FileName);

    std::unique_ptr<TPrompt> FOwnedPrompt;
    TPrompt& FPrompt;
    std::unique_ptr<TSavePictureDialog> FSaveDialog;
    QString FSavedFileName;
};
