// The checks around loading and saving: names, extensions, existence, the replace question and
// the save dialog.
#include "support/PictureFilesFixture.h"

namespace {

// Prefix of the format error. The tests append the extension as the service reports it,
// upper-cased with its dot (e.g. ".PNG"), and nothing at all for a name with no extension.
const QString Unsupported = QStringLiteral("НЕ ПОДДЕРЖИВАЕМЫЙ ФОРМАТ : ");
// Prefix of the missing-file error, which is followed by the trimmed path.
const QString Missing = QStringLiteral("НЕ НАЙДЕН ФАЙЛ С ИМЕНЕМ : \r\n");
// Status panel texts after a successful load or save, compared with Status.text(); each starts
// with a blank.
const QString Loaded = QStringLiteral(" Загрузка изображения успешно завершена");
const QString Saved = QStringLiteral(" Сохранеие изображения успешно завершено");

// The exact Yes/No text asked before overwriting. Name must be the trimmed path, since callers may
// pass blanks around it.
QString ReplaceQuestion(const QString& Name)
{
    return QStringLiteral("Файл с именем : \r\n") + Name + QStringLiteral("\r\nУже существует. Заменить его?");
}

// Only the leading bytes are checked, which is enough to tell the two written formats apart.
bool IsJpeg(const QByteArray& B)
{
    return B.startsWith("\xFF\xD8\xFF");
}
bool IsBmp(const QByteArray& B)
{
    return B.startsWith("BM");
}

using LoadSaveTest = PictureFilesTest;

// Only the last extension counts, and only a..z are upper-cased before comparing. So
// "photo.bmp.jpg" is written as JPEG and "a.jpg.txt" is refused as ".TXT". A dot in a folder name,
// with either slash, is no extension, and "a." has the extension "." alone.
TEST_F(LoadSaveTest, SaveDecidesTheFormatByTheTrimmedNamesExtensionAlone)
{
    struct Case {
        QString Name;  // inside the test folder unless blank
        QString Ext;   // the refused extension, or what the file is written as
        bool Written;
    };
    const Case Cases[] = {
        {"a.Jpeg", "JPEG", true},
        {"A.JPG", "JPEG", true},
        {"b.bmp", "BMP", true},
        {"c.bMp", "BMP", true},
        {"photo.bmp.jpg", "JPEG", true},
        {"a.jpe", ".JPE", false},
        {"a.png", ".PNG", false},
        {"a.jpg.txt", ".TXT", false},
        {"noext", "", false},
        {"dir.d/noext", "", false},
        {"dir.d\\noext", "", false},
        {QStringLiteral("a.bmр"), QStringLiteral(".BMр"), false},  // Cyrillic er: only a..z are raised
        {"a.", ".", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name.toStdString());
        // A new prompt and service for each case, so Errors holds only this case's message.
        TScriptedPrompt P;
        TLoadSaveImage S(P);
        const QString Name = Path(C.Name);
        EXPECT_EQ(S.SaveImage(Name, &Image), C.Written);
        if (C.Written) {
            EXPECT_TRUE(P.Silent());
            const QByteArray Bytes = ReadBytes(Name);
            // Ext "JPEG" or "BMP" picks which signature the written bytes must carry.
            EXPECT_TRUE(C.Ext == "JPEG" ? IsJpeg(Bytes) : IsBmp(Bytes));
        } else {
            // The refusal comes before anything is written, so the file must not exist.
            EXPECT_EQ(P.Errors(), QStringList{Unsupported + C.Ext});
            EXPECT_FALSE(QFileInfo::exists(Name));
        }
    }
}

TEST_F(LoadSaveTest, NamesAreTrimmedOfBlanksAndControlCharacters)
{
    // Leading blanks and a tab, trailing CR LF: Files() must show the plain name, so the trimmed
    // name is the one written.
    ASSERT_TRUE(Service.SaveImage(QStringLiteral("  \t") + Path("t.bmp") + QStringLiteral(" \r\n "), &Image));
    EXPECT_EQ(Files(), QStringList{"t.bmp"});

    TImage Other;
    ASSERT_TRUE(Service.LoadImage(QStringLiteral("  ") + Path("t.bmp") + QStringLiteral("  "), &Other));
    // A BMP is used so the loaded picture can be compared pixel for pixel with what was saved.
    EXPECT_TRUE(SamePixels(Other.Picture().Image(), Image.Picture().Image()));
    EXPECT_TRUE(Prompt.Silent());
}

// Load ends with false and no box, while save reports the format error with an empty extension
// appended.
TEST_F(LoadSaveTest, BlankNamesEndQuietlyOnLoadButAreAnUnsupportedFormatOnSave)
{
    for (const QString& Name : {QString(), QStringLiteral("   "), QStringLiteral("\t\n")}) {
        TScriptedPrompt P;
        TLoadSaveImage S(P);
        EXPECT_FALSE(S.LoadImage(Name, &Image));
        EXPECT_TRUE(P.Silent());
        EXPECT_FALSE(S.SaveImage(Name, &Image));
        EXPECT_EQ(P.Errors(), QStringList{Unsupported});
    }
}

// The existence check runs first, so "x.png" is reported as missing rather than as an unsupported
// format. Only "there.png", which exists, gets as far as the format refusal.
TEST_F(LoadSaveTest, LoadReportsAMissingFileBeforeItsFormat)
{
    ASSERT_TRUE(WriteBytes(Path("there.png"), "not a picture"));
    struct Case {
        QString Name;
        QString Error;
    };
    const Case Cases[] = {
        {Path("x.png"), Missing + Path("x.png")},
        {Path("x.jpg"), Missing + Path("x.jpg")},
        {QStringLiteral(" ") + Path("x") + QStringLiteral(" "), Missing + Path("x")},
        {Path("there.png"), Unsupported + ".PNG"},
        {Dir.path(), Missing + Dir.path()},  // a folder is no file
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name.toStdString());
        TScriptedPrompt P;
        TLoadSaveImage S(P);
        EXPECT_FALSE(S.LoadImage(C.Name, &Image));
        EXPECT_EQ(P.Errors(), QStringList{C.Error});
    }
    // Failed loads must leave the fixture's picture as it was.
    EXPECT_TRUE(PictureUnchanged());
}

// Even with Answer set to Yes, the format is refused first: no replace question is asked for an
// existing ".png", and its old bytes stay.
TEST_F(LoadSaveTest, SaveReportsTheFormatWhetherOrNotTheFileExists)
{
    ASSERT_TRUE(WriteBytes(Path("x.png"), "old"));
    for (const QString& Name : {Path("x.png"), Path("y.png")}) {
        TScriptedPrompt P;
        P.Answer = true;
        TLoadSaveImage S(P);
        EXPECT_FALSE(S.SaveImage(Name, &Image));
        EXPECT_EQ(P.Errors(), QStringList{Unsupported + ".PNG"});
        EXPECT_TRUE(P.Questions().isEmpty());
    }
    EXPECT_EQ(ReadBytes(Path("x.png")), QByteArray("old"));
}

// Service and Prompt are shared by both files, so Asked marks how many questions came before and
// mid(Asked) keeps only this file's question. A No returns false and leaves the old contents; a
// Yes asks once more and writes. A declined replace is no error.
TEST_F(LoadSaveTest, ReplacingAFileNeedsAYes)
{
    for (const QString& File : {QStringLiteral("keep.jpg"), QStringLiteral("keep.bmp")}) {
        SCOPED_TRACE(File.toStdString());
        const QString Name = Path(File);
        ASSERT_TRUE(WriteBytes(Name, "old contents"));

        const qsizetype Asked = Prompt.Questions().size();
        Prompt.Answer = false;
        EXPECT_FALSE(Service.SaveImage(QStringLiteral(" ") + Name, &Image));
        EXPECT_EQ(Prompt.Questions().mid(Asked), QStringList{ReplaceQuestion(Name)});
        EXPECT_EQ(ReadBytes(Name), QByteArray("old contents"));

        Prompt.Answer = true;
        EXPECT_TRUE(Service.SaveImage(Name, &Image));
        // Asked + 2 means one question for the declined save and one for this save.
        EXPECT_EQ(Prompt.Questions().size(), Asked + 2);
        EXPECT_EQ(Status.text(), Saved);
        TImage Back;
        ASSERT_TRUE(Service.LoadImage(Name, &Back));
        // Only the size is compared, since a JPEG round trip need not keep pixels exactly.
        EXPECT_EQ(Back.Picture().Image().size(), Image.Picture().Image().size());
    }
    EXPECT_TRUE(Prompt.Errors().isEmpty());
}

// An empty TImage and a null image are both refused, and no file is written.
TEST_F(LoadSaveTest, SaveNeedsAPicture)
{
    TImage Empty;
    EXPECT_FALSE(Service.SaveImage(Path("e.jpg"), &Empty));
    EXPECT_FALSE(Service.SaveImage(Path("e.bmp"), &Empty));
    EXPECT_FALSE(Service.SaveImage(Path("n.bmp"), nullptr));
    EXPECT_FALSE(Service.LoadImage(Path("e.bmp"), nullptr));  // missing: reported before anything else
    EXPECT_TRUE(Files().isEmpty());
}

// Index 1 is JPEG and 2 is BMP. The type's extension is appended unless the name already ends in
// one of that type's extensions, in any case. So "scene.jpg" saved as BMP becomes "scene.jpg.bmp",
// while "scene.JPEG" saved as JPEG stays. An index outside 1..2 saves nothing and returns false.
TEST_F(LoadSaveTest, SaveDialogTypeCompletesTheName)
{
    struct Case {
        QString Chosen;
        int Index;
        bool Result;
        QString Written;  // empty: nothing
        bool Jpeg;
    };
    const Case Cases[] = {
        {"scene", 1, true, "scene.jpg", true},
        {"scene.JPEG", 1, true, "scene.JPEG", true},
        {"scene.jpg", 2, true, "scene.jpg.bmp", false},
        {"scene.bmp", 1, true, "scene.bmp.jpg", true},
        {"scene.Bmp", 2, true, "scene.Bmp", false},
        {"scene.png", 2, true, "scene.png.bmp", false},
        {"scene", 3, false, "", false},
        {"scene", 0, false, "", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE((C.Chosen + QString::number(C.Index)).toStdString());
        // Each case writes into a folder of its own, so the listing holds only its file.
        QTemporaryDir Here;
        TScriptedPrompt P;
        TLoadSaveImage S(P);
        // The leading blanks check that the name from the dialog is trimmed as well.
        P.ChosenName = QStringLiteral("  ") + Here.filePath(C.Chosen);
        P.ChosenIndex = C.Index;
        EXPECT_EQ(S.SaveImageWithDialog(&Image), C.Result);
        const QStringList Written = QDir(Here.path()).entryList(QDir::Files);
        if (C.Written.isEmpty()) {
            EXPECT_TRUE(Written.isEmpty());
        } else {
            EXPECT_EQ(Written, QStringList{C.Written});
            const QByteArray Bytes = ReadBytes(Here.filePath(C.Written));
            EXPECT_TRUE(C.Jpeg ? IsJpeg(Bytes) : IsBmp(Bytes));
        }
    }
}

TEST_F(LoadSaveTest, SaveDialogOffersBothTypesAndRemembersTheLastChoice)
{
    // The first dialog is cancelled only to see what it was shown: both types, JPEG preselected as
    // index 1, and no name.
    Prompt.Accept = false;
    EXPECT_FALSE(Service.SaveImageWithDialog(&Image));
    EXPECT_EQ(Prompt.ShownFilter, QStringLiteral("JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg | BMP (*.bmp)|*.bmp"));
    EXPECT_EQ(Prompt.ShownIndex, 1);
    EXPECT_EQ(Prompt.ShownName, QString());

    // A cancelled dialog changes nothing, even if the user had typed something.
    Prompt.ChosenName = Path("typed");
    Prompt.ChosenIndex = 2;
    EXPECT_FALSE(Service.SaveImageWithDialog(&Image));
    // The prompt wrote "typed" and 2 into the references it was given, yet the service's
    // remembered values stay as before. A cancel must not copy them back.
    EXPECT_EQ(Service.SaveDialog().FileName, QString());
    EXPECT_EQ(Service.SaveDialog().FilterIndex, 1);
    EXPECT_TRUE(Files().isEmpty());

    Prompt.Accept = true;
    EXPECT_TRUE(Service.SaveImageWithDialog(&Image));
    // Index 2 appends ".bmp" to the typed name.
    EXPECT_EQ(Files(), QStringList{"typed.bmp"});
    // With no scripted answer the prompt leaves the name and index as shown. The fourth dialog
    // therefore reveals what was remembered: the typed name without the appended extension, and
    // index 2.
    Prompt.ChosenName.reset();
    Prompt.ChosenIndex.reset();
    Prompt.Accept = false;
    Service.SaveImageWithDialog(&Image);
    EXPECT_EQ(Prompt.ShownName, Path("typed"));
    EXPECT_EQ(Prompt.ShownIndex, 2);
    // Four dialogs: two cancelled, one accepted, and this last one.
    EXPECT_EQ(Prompt.SaveDialogs, 4);
}

// After loading a 70 by 50 JPEG and then a 21 by 11 BMP, the control keeps its 40 by 30 size each
// time. The picture takes the size of the last file loaded.
TEST_F(LoadSaveTest, LoadLeavesTheControlSizeToTheCaller)
{
    ASSERT_TRUE(WriteBytes(Path("p.jpg"), EncodeJpeg(SmoothPicture(70, 50), 90, false)));
    ASSERT_TRUE(WriteBytes(Path("p.bmp"), MakeBmp(TBmpLayout::Bits24, 21, 11)));
    for (const QString& Name : {Path("p.jpg"), Path("p.bmp")}) {
        // Cleared so the text checked comes from this load alone.
        Status.clear();
        ASSERT_TRUE(Service.LoadImage(Name, &Image));
        EXPECT_EQ(Status.text(), Loaded);
        EXPECT_EQ(Image.Width(), 40);
        EXPECT_EQ(Image.Height(), 30);
    }
    EXPECT_EQ(Image.Picture().Width(), 21);
    EXPECT_EQ(Image.Picture().Height(), 11);
}

TEST_F(LoadSaveTest, WithoutAStatusPanelTheResultIsTheReturnValueAndTheErrorBox)
{
    // With no panel, a 1-bit BMP fails to load with one error box, and a save reports its success
    // as one message box instead. The label the fixture made stays empty.
    Service.StatusPanel = nullptr;
    ASSERT_TRUE(WriteBytes(Path("one.bmp"), MakeBmp(TBmpLayout::Bits1, 8, 8)));
    EXPECT_FALSE(Service.LoadImage(Path("one.bmp"), &Image));
    EXPECT_EQ(Prompt.Errors().size(), 1);
    EXPECT_TRUE(Service.SaveImage(Path("two.bmp"), &Image));
    EXPECT_EQ(Prompt.Messages.size(), 1u);
    EXPECT_EQ(Status.text(), QString());
}

// The label is deleted after being handed over; a later save must still succeed without writing to
// it.
TEST_F(LoadSaveTest, AStatusPanelDeletedByItsHostIsLetGo)
{
    auto* Label = new QLabel;
    Service.StatusPanel = Label;
    delete Label;
    EXPECT_TRUE(Service.SaveImage(Path("after.bmp"), &Image));
}

}  // namespace
