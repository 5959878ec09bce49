#include "imaging/WidgetPrompt.h"

#include "imaging/NameOnlyIconProvider.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(WidgetPromptTest, FilterPairsBecomeQtNameFilters)
{
    struct Case {
        QString Filter;
        QStringList Expected;
    };
    const Case Cases[] = {
        {"JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg | BMP (*.bmp)|*.bmp", {"JPEG (*.jpg *.jpeg)", "BMP (*.bmp)"}},
        {"All pictures|*.jpg;*.bmp", {"All pictures (*.jpg *.bmp)"}},
        {"Odd ( *.x )|*.x ; *.y;", {"Odd (*.x *.y)"}},
        {"|*.a", {"*.a"}},
        {"No patterns|", {}},
        {"Unpaired", {}},
        {"", {}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TWidgetPrompt::NameFilters(C.Filter), C.Expected) << C.Filter.toStdString();
}

// Opens and reads of the files in a folder, as the kernel sees them.
class TFolderAccessProbe {
public:
    explicit TFolderAccessProbe(const QString& Folder)
        : FDescriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (FDescriptor >= 0)
            FWatch = inotify_add_watch(FDescriptor, QFile::encodeName(Folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~TFolderAccessProbe()
    {
        if (FDescriptor >= 0)
            close(FDescriptor);
    }
    TFolderAccessProbe(const TFolderAccessProbe&) = delete;
    TFolderAccessProbe& operator=(const TFolderAccessProbe&) = delete;

    bool Ready() const { return FDescriptor >= 0 && FWatch >= 0; }
    // The names of the files opened or read since the last call.
    QStringList Touched()
    {
        QStringList Names;
        alignas(inotify_event) char Buffer[4096];
        for (;;) {
            const ssize_t Size = read(FDescriptor, Buffer, sizeof Buffer);
            if (Size <= 0)
                return Names;
            for (ssize_t At = 0; At < Size;) {
                const auto* Event = reinterpret_cast<const inotify_event*>(Buffer + At);
                Names << (Event->len ? QString::fromLocal8Bit(Event->name) : QStringLiteral("."));
                At += ssize_t(sizeof(inotify_event) + Event->len);
            }
        }
    }

private:
    int FDescriptor;
    int FWatch = -1;
};

TEST(FileDialogTest, TypesAreJudgedByNameWithoutOpeningAFile)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Jpeg = Dir.filePath(QStringLiteral("photo.jpg"));
    const QString Plain = Dir.filePath(QStringLiteral("notes"));
    const QString Design = Dir.filePath(QStringLiteral("panel.scope"));
    for (const QString& Name : {Jpeg, Plain, Design}) {
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("\xFF\xD8\xFF\xE0 some bytes a sniffer would read");
    }
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub.jpg")));
    TFolderAccessProbe Probe(Dir.path());
    ASSERT_TRUE(Probe.Ready());
    // The probe sees a read when there is one.
    {
        QFile File(Plain);
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        File.read(4);
    }
    EXPECT_TRUE(Probe.Touched().contains(QStringLiteral("notes")));

    TNameOnlyIconProvider Provider;
    for (const QString& Name : {Jpeg, Plain, Design, Dir.filePath(QStringLiteral("sub.jpg"))}) {
        SCOPED_TRACE(Name.toStdString());
        const QFileInfo Info(Name);
        EXPECT_FALSE(Provider.icon(Info).isNull());
        EXPECT_FALSE(Provider.type(Info).isEmpty());
    }
    EXPECT_EQ(Probe.Touched().join(QStringLiteral(", ")), QString());
    EXPECT_EQ(Provider.type(QFileInfo(Dir.filePath(QStringLiteral("sub.jpg")))), QString::fromUtf8("Папка"));
}

TEST(FileDialogTest, AFileThatNeverEndsDoesNotHoldTheProviderUp)
{
    // A FIFO named as a picture: whoever opens it to read waits for a writer that never comes.
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QByteArray Fifo = QFile::encodeName(Dir.filePath(QStringLiteral("stream.jpg")));
    ASSERT_EQ(mkfifo(Fifo.constData(), 0600), 0);
    // Should the provider block, a watchdog opens the FIFO for writing after a long while so the
    // test fails instead of hanging.
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    std::atomic<bool> Rescued = false;
    std::thread Watchdog([&] {
        std::unique_lock Guard(Lock);
        if (Done.wait_for(Guard, std::chrono::seconds(30), [&] { return Finished; }))
            return;
        const int Writer = open(Fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (Writer >= 0) {
            Rescued = true;
            close(Writer);
        }
    });
    TNameOnlyIconProvider Provider;
    const QFileInfo Info(QString::fromLocal8Bit(Fifo));
    const QIcon Icon = Provider.icon(Info);
    const QString Type = Provider.type(Info);
    {
        std::lock_guard Guard(Lock);
        Finished = true;
    }
    Done.notify_one();
    Watchdog.join();
    EXPECT_FALSE(Rescued);
    EXPECT_FALSE(Icon.isNull());
    EXPECT_FALSE(Type.isEmpty());
}

TEST(FileDialogTest, DialogsJudgeByNameAndTheOpenDialogTakesAnyName)
{
    TNameOnlyIconProvider Provider;
    QFileDialog Open;
    TWidgetPrompt::SetUpOpenDialog(Open, Provider, QDir::tempPath(), QStringLiteral("JPEG (*.jpg)|*.jpg"), QString());
    EXPECT_EQ(Open.iconProvider(), &Provider);
    EXPECT_TRUE(Open.testOption(QFileDialog::DontUseNativeDialog));
    // A missing file is the service's to report, with its own message.
    EXPECT_EQ(Open.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(Open.acceptMode(), QFileDialog::AcceptOpen);

    QFileDialog Save;
    TWidgetPrompt::SetUpSaveDialog(Save, Provider, QStringLiteral("JPEG (*.jpg)|*.jpg|BMP (*.bmp)|*.bmp"),
                                   QStringLiteral("x.bmp"), 2);
    EXPECT_EQ(Save.iconProvider(), &Provider);
    EXPECT_TRUE(Save.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(Save.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(Save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(Save.selectedNameFilter(), QStringLiteral("BMP (*.bmp)"));
}

}   // namespace
