#pragma once

#include "app/Main.h"
#include "imaging/Prompt.h"

#include <QImage>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Answers every box and dialog from a script and records what was asked.
class TScriptedPrompt : public TPrompt {
public:
    struct TMessage {
        QString Kind;   // "error", "yesno" or "message"
        QString Text;
    };
    std::vector<TMessage> Messages;

    // Answers of the open dialog, one per call: a file name, or an empty string for cancel.
    std::deque<QString> OpenAnswers;
    QStringList OpenInitialDirs;
    QStringList OpenFilters;
    // When set, the open dialog throws this message instead of answering.
    QString OpenThrows;

    QString SaveAnswer;   // empty: cancel

    void ErrorBox(const QString& Text) override { Messages.push_back({QStringLiteral("error"), Text}); }
    bool YesNoBox(const QString& Text) override
    {
        Messages.push_back({QStringLiteral("yesno"), Text});
        return true;
    }
    void MessageBox(const QString& Text) override { Messages.push_back({QStringLiteral("message"), Text}); }
    bool SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex) override;
    bool OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName) override;
};

// A workbench window over a folder of its own that holds PICTUREs/Default.jpg, in a pinned
// locale. Every window must leave the program's state as it found it.
class WorkbenchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window (again) over the folder; false: without the default picture.
    void OpenWindow(bool WithDefaultPicture = true);
    void CloseWindow();

    // The controls as a user works them.
    void Click(QWidget* Button);
    void Type(QLineEdit* Edit, const QString& Text);     // replaces the whole text
    void Choose(QComboBox* Box, int Item);              // picks an item from the list
    void SetTrackBar(QSlider* Bar, int Position);

    // The picture of Image1 as it stands.
    QImage Picture() const;
    // Writes a JPEG of random pixels into Folder and returns its full name.
    QString WriteRandomJpeg(const QString& Name, int Width, int Height, unsigned Seed);

    TScriptedPrompt Prompt;
    QTemporaryDir Folder;
    QString DefaultPicture;   // the copy beside the "executable"
    std::unique_ptr<TForm1> Form;
    QLocale SavedLocale;
};

// Whether the program's state outside the window is as at its start: no window, indicator or
// picture service, and the drag where a program starts it. Names what differs.
::testing::AssertionResult AtStartState();

// One key typed into Widget.
void TypeChar(QWidget* Widget, QChar Char);

// A file's picture as the picture service loads it.
QImage LoadedPicture(const QString& FileName);

// Writes a picture of random pixels, in the format its extension names, through the picture
// service; returns FileName.
QString WriteRandomPicture(const QString& FileName, int Width, int Height, unsigned Seed);

// Pixels that differ between two pictures of the same size.
int DifferentPixels(const QImage& A, const QImage& B);
