#pragma once

#include "support/Pixels.h"
#include "support/ScriptedPrompt.h"
#include "support/TestPictures.h"

#include "graphics/TImage.h"
#include "imaging/ImgLoadSave01.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>

// A service with a scripted prompt and a status label, a picture control holding a small noisy
// picture, and a fresh folder for the files.
class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Service.StatusPanel = &Status;
        Image.Picture().AssignImage(NoisePicture(9, 6, 1));
        Before = Image.Picture().Image().copy();
    }
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
    QStringList Files() const
    {
        return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // The message of the error raised by loading or saving Name; none when none is raised.
    std::optional<QString> LoadError(const QString& Name)
    {
        return ErrorOf([&] { Service.LoadImage(Name, &Image); });
    }
    std::optional<QString> SaveError(const QString& Name)
    {
        return ErrorOf([&] { Service.SaveImage(Name, &Image); });
    }
    template <class TAction> static std::optional<QString> ErrorOf(TAction Action)
    {
        try {
            Action();
        } catch (const EPictureFileError& E) {
            return E.Message();
        }
        return std::nullopt;
    }
    bool PictureUnchanged() const { return SamePixels(Image.Picture().Image(), Before); }

    QTemporaryDir Dir;
    TScriptedPrompt Prompt;
    TLoadSaveImage Service{Prompt};
    QLabel Status;
    TImage Image{40, 30};
    QImage Before;
};

// Makes the process unable to write more than Bytes to any file, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Limit = FOld;
        Limit.rlim_cur = Bytes;
        FSet = setrlimit(RLIMIT_FSIZE, &Limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Set() const { return FSet; }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
    bool FSet = false;
};
