/*
 * Each test gets a temporary folder that serves as the program's directory, with a PICTUREs
 * subfolder for the default picture, the C locale, and user settings paths redirected into it.
 * OpenWindow checks that the program's globals (Form1, Scope, LoadSaveImage and the drag
 * variables) are at their start values before it builds a TForm1 over the shared Prompt.
 * CloseWindow destroys the form and checks those globals again. Helpers drive controls with
 * synthetic input. The free functions load and write pictures through a TLoadSaveImage of their
 * own with a quiet prompt.
 */
#include "WorkbenchFixture.h"

#include "graphics/TImage.h"
#include "imaging/ImgLoadSave01.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QSettings>
#include <QFile>
#include <QTest>
#include <random>

void WorkbenchTest::SetUp()
{
    Prompt.Answer = true;
    Prompt.Accept = false;
    SavedLocale = QLocale();
    // The machine's locale is saved and the default is pinned to C, so results do not depend on
    // where the test runs; TearDown restores it.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(Folder.isValid());
    // DefaultPicture names a file inside this subfolder, which OpenWindow either copies in or
    // removes.
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("PICTUREs")));
    DefaultPicture = Folder.filePath(QStringLiteral("PICTUREs/Default.jpg"));
    SetExeDir(Folder.path());
    // The user's settings of every window live in the test's folder, never in the real ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
}

void WorkbenchTest::TearDown()
{
    // The window is destroyed before the directory and locale are restored, so it is torn down
    // under the settings it was built with.
    CloseWindow();
    SetExeDir(QString());
    QLocale::setDefault(SavedLocale);
}

::testing::AssertionResult AtStartState()
{
    // Each global that differs from its start value adds a phrase to Off, so one failure names
    // every difference, joined by "; ".
    const TDragState Start = StartDragState();
    QStringList Off;
    if (Form1)
        Off << QStringLiteral("Form1 is set");
    if (Scope)
        Off << QStringLiteral("an indicator is left");
    if (LoadSaveImage)
        Off << QStringLiteral("the picture service is left");
    if (Dragging != Start.Dragging)
        Off << QStringLiteral("Dragging is %1").arg(Dragging);
    if (FrameShown != Start.FrameShown)
        Off << QStringLiteral("FrameShown is %1").arg(FrameShown);
    if (XBeg != Start.XBeg)
        Off << QStringLiteral("XBeg is %1").arg(XBeg);
    if (YBeg != Start.YBeg)
        Off << QStringLiteral("YBeg is %1").arg(YBeg);
    if (Off.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Off.join(QStringLiteral("; ")).toStdString();
}

void WorkbenchTest::OpenWindow(bool WithDefaultPicture)
{
    CloseWindow();
    // Removing the file first means OpenWindow(false) has no default picture even if an earlier
    // window in the same test had one.
    QFile::remove(DefaultPicture);
    if (WithDefaultPicture) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(SCOPEBENCH_DEFAULT_PICTURE), DefaultPicture));
    }
    // A window starts from the program's start state, whichever window came before it.
    ASSERT_TRUE(AtStartState());
    // The form shares the fixture's Prompt, so answers set on Prompt before an action reach the
    // window's dialogs.
    Form = std::make_unique<TForm1>(Prompt);
    Form->show();
}

void WorkbenchTest::CloseWindow()
{
    // With no window open, this returns without the state check, so TearDown after a test that
    // never opened one does nothing here.
    if (!Form)
        return;
    Form.reset();
    // EXPECT rather than ASSERT lets TearDown go on to restore the directory and locale even when
    // the check fails.
    EXPECT_TRUE(AtStartState());
}

void WorkbenchTest::Click(QWidget* Button)
{
    QTest::mouseClick(Button, Qt::LeftButton);
}

void WorkbenchTest::Type(QLineEdit* Edit, const QString& Text)
{
    Edit->setFocus();
    Edit->selectAll();
    // With everything selected, typed characters replace it; empty text types nothing, so Delete
    // clears the selection instead.
    if (Text.isEmpty())
        QTest::keyClick(Edit, Qt::Key_Delete);
    for (const QChar Char : Text)
        TypeChar(Edit, Char);
}

void TypeChar(QWidget* Widget, QChar Char)
{
    // Any character, Cyrillic ones too, as the keyboard delivers it.
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(Char));
    // The key code stays Key_unknown and the character travels in the event text; both events go
    // synchronously to Widget itself, not to whichever widget has focus.
    QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(Char));
    QApplication::sendEvent(Widget, &Press);
    QApplication::sendEvent(Widget, &Release);
}

void WorkbenchTest::Choose(QComboBox* Box, int Item)
{
    Box->setCurrentIndex(Item);
    // setCurrentIndex does not emit activated, which Qt raises only for a user's choice, so it is
    // emitted by hand to reach handlers connected to it, even when Item was already current.
    emit Box->activated(Item);
}

void WorkbenchTest::SetTrackBar(QSlider* Bar, int Position)
{
    // setValue clamps Position to the slider's range and emits valueChanged only when the value
    // actually changes.
    Bar->setValue(Position);
}

QImage WorkbenchTest::Picture() const
{
    return Form->Image1->Image()->Picture().Image();
}

QImage LoadedPicture(const QString& FileName)
{
    // A prompt of its own answers yes, so nothing the service asks lands in the fixture's Prompt.
    TScriptedPrompt Quiet;
    Quiet.Answer = true;
    TLoadSaveImage Service(Quiet);
    TImage Image;
    EXPECT_TRUE(Service.LoadImage(FileName, &Image)) << FileName.toStdString();
    return Image.Picture().Image();
}

QString WriteRandomPicture(const QString& FileName, int Width, int Height, unsigned Seed)
{
    TImage Image(Width, Height);
    Image.Picture().SetSize(Width, Height);
    // A fixed seed yields the same pixels on every run; the mask keeps 24 bits of each draw as the
    // colour.
    std::mt19937 Random(Seed);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.Picture().SetPixel(X, Y, TColor(Random() & 0xFFFFFF));
    TScriptedPrompt Quiet;
    Quiet.Answer = true;
    TLoadSaveImage Service(Quiet);
    EXPECT_TRUE(Service.SaveImage(FileName, &Image)) << FileName.toStdString();
    return FileName;
}

QString WorkbenchTest::WriteRandomJpeg(const QString& Name, int Width, int Height, unsigned Seed)
{
    return WriteRandomPicture(Folder.filePath(Name), Width, Height, Seed);
}
