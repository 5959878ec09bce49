// Every save replaces its file whole or not at all, and asking whether a file can be replaced
// never touches it.
#include "codecs/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test starts with t.bin in a fresh temporary folder, holding the 13 bytes "old contents\n".
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QFile Old(Target());
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        ASSERT_EQ(Old.write("old contents\n"), 13);
    }
    QString Target() const { return Dir.filePath(QStringLiteral("t.bin")); }
    QByteArray Contents() const
    {
        QFile F(Target());
        // A file that cannot be opened reads as "(none)", so a missing target never matches the
        // expected contents.
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("(none)");
    }
    // Hidden files are listed too, so a leftover temporary file would show up here.
    QStringList Entries() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir Dir;
};

TEST_F(AtomicFileTest, TheTargetChangesOnlyOnCommit)
{
    {
        TAtomicFile File(Target());
        ASSERT_TRUE(File.Open());
        ASSERT_TRUE(File.Write(QByteArray("new")));
        // Written but not committed: the old file is whole, and the new bytes are elsewhere.
        EXPECT_EQ(Contents(), QByteArray("old contents\n"));
    }
    EXPECT_EQ(Contents(), QByteArray("old contents\n"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("t.bin")});

    TAtomicFile File(Target());
    ASSERT_TRUE(File.Open());
    ASSERT_TRUE(File.Write("new", 3));
    // Only Commit puts the new bytes in place. Afterwards Failed must be false and t.bin must be
    // the only entry.
    ASSERT_TRUE(File.Commit()) << File.ErrorString().toStdString();
    EXPECT_FALSE(File.Failed());
    EXPECT_EQ(Contents(), QByteArray("new"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("t.bin")});
}

TEST_F(AtomicFileTest, AskingWhetherAFileCanBeReplacedLeavesItAsItWas)
{
    QString Why;
    EXPECT_TRUE(CanReplaceFile(Target(), Why)) << Why.toStdString();
    EXPECT_EQ(Contents(), QByteArray("old contents\n"));
    // Asking about a file that does not exist yet must not create it; the folder still holds only
    // t.bin.
    EXPECT_TRUE(CanReplaceFile(Dir.filePath(QStringLiteral("new.bin")), Why)) << Why.toStdString();
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("t.bin")});

    struct Case {
        const char* What;
        QString Name;
    };
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("folder")));
    const Case Refused[] = {
        {"a missing folder", Dir.filePath(QStringLiteral("no/such/t.bin"))},
        {"a folder's name", Dir.filePath(QStringLiteral("folder"))},
    };
    // A path inside a missing folder, or the name of a folder, is refused with a reason. Open on
    // that path fails as well.
    for (const Case& C : Refused) {
        SCOPED_TRACE(C.What);
        Why.clear();
        EXPECT_FALSE(CanReplaceFile(C.Name, Why));
        EXPECT_FALSE(Why.isEmpty());
        TAtomicFile File(C.Name);
        EXPECT_FALSE(File.Open());
    }
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("t.bin")});
}

}  // namespace
