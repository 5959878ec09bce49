#pragma once

#include "app/window/Main.h"
#include "support/Pixels.h"
#include "support/ScriptedPrompt.h"

#include <QImage>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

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
    void Type(QLineEdit* Edit, const QString& Text);  // replaces the whole text
    void Choose(QComboBox* Box, int Item);            // picks an item from the list
    void SetTrackBar(QSlider* Bar, int Position);

    // The picture of Image1 as it stands.
    QImage Picture() const;
    // Writes a JPEG of random pixels into Folder and returns its full name.
    QString WriteRandomJpeg(const QString& Name, int Width, int Height, unsigned Seed);

    TScriptedPrompt Prompt;  // yes to every question, cancel in every dialog
    QTemporaryDir Folder;
    QString DefaultPicture;  // the copy beside the "executable"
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
