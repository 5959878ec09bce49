// The design dialogs start where the user's designs are: the folder of the last design opened or
// saved (in this run or an earlier one), else the user's documents; the picture dialog keeps its own.
#include "WorkbenchFixture.h"

#include <QDir>
#include <QFile>

namespace {

class DesignFolderTest : public WorkbenchTest {
protected:
    void SetUp() override
    {
        WorkbenchTest::SetUp();
        // The desktop's own name for the documents folder, in a place of the test's.
        SavedConfigHome = qgetenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("config")));
        ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("Документы")));
        Documents = Folder.filePath(QStringLiteral("Документы"));
        QFile Dirs(Folder.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(Dirs.open(QIODevice::WriteOnly));
        Dirs.write("XDG_DOCUMENTS_DIR=\"" + Documents.toUtf8() + "\"\n");
        Dirs.close();
        qputenv("XDG_CONFIG_HOME", Folder.filePath(QStringLiteral("config")).toUtf8());
    }
    void TearDown() override
    {
        if (SavedConfigHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", SavedConfigHome);
        WorkbenchTest::TearDown();
    }

    QByteArray SavedConfigHome;
    QString Documents;
};

TEST_F(DesignFolderTest, DialogsStartInTheLastDesignsFolderElseTheDocuments)
{
    OpenWindow();
    Form->actOpenDesign->trigger();  // cancelled
    Form->actSaveDesign->trigger();  // cancelled
    EXPECT_EQ(Prompt.DesignDialogDirs, QStringList({Documents, Documents}));

    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("designs")));
    const QString Designs = Folder.filePath(QStringLiteral("designs"));
    Click(Form->bttCreate);
    Prompt.DesignSaveAnswers = {Designs + QStringLiteral("/pump.scope")};
    Form->actSaveDesign->trigger();
    ASSERT_TRUE(QFile::exists(Designs + QStringLiteral("/pump.scope")));

    // The next run starts where the last design went.
    OpenWindow();
    Prompt.DesignDialogDirs.clear();
    Form->actOpenDesign->trigger();
    Form->actSaveDesign->trigger();
    EXPECT_EQ(Prompt.DesignDialogDirs, QStringList({Designs, Designs}));
    // The picture dialog keeps its folder beside the program.
    Form->actLoadPicture->trigger();
    ASSERT_EQ(Prompt.OpenInitialDirs.size(), 1);
    EXPECT_TRUE(Prompt.OpenInitialDirs.front().endsWith(QStringLiteral("/PICTUREs")));

    // A remembered folder that is gone is no place to start.
    ASSERT_TRUE(QDir(Designs).removeRecursively());
    OpenWindow();
    Prompt.DesignDialogDirs.clear();
    Form->actOpenDesign->trigger();
    EXPECT_EQ(Prompt.DesignDialogDirs, QStringList({Documents}));
}

}  // namespace
