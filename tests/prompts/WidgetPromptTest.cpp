/*
 * Checks how the widget prompt turns a pipe-separated filter string into type names and Qt name
 * filters, and how its open and save dialogs behave. The save dialog test drives the dialog's own
 * type combo box and file model. The icon provider tests watch the folder through inotify to show
 * that types and icons come from the name alone, and a FIFO with a watchdog thread shows the
 * provider never waits on opening a file. Russian sizes, dates and type names are checked directly
 * and again in the list the dialog fills after Qt reads the folder.
 */
#include "prompts/WidgetPrompt.h"

#include "prompts/NameOnlyIconProvider.h"
#include "prompts/RussianFileList.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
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

// Pairs are name|patterns joined by |. Semicolons become spaces, spaces are trimmed, a
// parenthesised part of the name is replaced by the patterns, an empty name leaves bare patterns,
// and a pair with no patterns or no partner yields nothing.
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

}  // namespace

namespace {

TEST(WidgetPromptTest, FilterNamesAreKeptAsWritten)
{
    struct Case {
        QString Filter;
        QStringList Expected;
    };
    // Names come back untouched, including the leading space of " BMP", unlike the trimmed Qt
    // filters.
    const Case Cases[] = {
        {"JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg | BMP (*.bmp)|*.bmp", {"JPEG (*.jpg;*.jpeg)", " BMP (*.bmp)"}},
        {"All pictures|*.jpg;*.bmp", {"All pictures"}},
        // A pair without patterns is left out of names and Qt filters alike, so they stay paired.
        {"None|;|Some|*.s", {"Some"}},
        {"", {}},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(TWidgetPrompt::FilterNames(C.Filter), C.Expected) << C.Filter.toStdString();
        // Equal counts keep both lists index-aligned, so row N of the type box matches Qt filter
        // N.
        EXPECT_EQ(TWidgetPrompt::FilterNames(C.Filter).size(), TWidgetPrompt::NameFilters(C.Filter).size());
    }
}

// Collects a combo box's texts in order, to compare the whole list at once.
QStringList Items(const QComboBox* Box)
{
    QStringList Result;
    for (int I = 0; I < Box->count(); ++I)
        Result << Box->itemText(I);
    return Result;
}

TEST(WidgetPromptTest, SaveDialogShowsTypeNamesAsWrittenAndListsFilesByTheirPatterns)
{
    const QString Filter = QStringLiteral("JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg | BMP (*.bmp)|*.bmp");
    const QStringList Patterns[] = {{"*.jpg", "*.jpeg"}, {"*.bmp"}};
    TWidgetPrompt Prompt;
    // Filter indexes are 1-based: index 1 selects combo row 0 and the first pattern set.
    for (int Index : {1, 2}) {
        SCOPED_TRACE(Index);
        const auto Dialog = Prompt.NewSaveDialog(Filter, QStringLiteral("picture"), Index);
        // fileTypeCombo is the object name of the type box in Qt's widget-based file dialog.
        auto* Types = Dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* Files = Dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(Types, nullptr);
        ASSERT_NE(Files, nullptr);
        EXPECT_EQ(Items(Types), QStringList({"JPEG (*.jpg;*.jpeg)", " BMP (*.bmp)"}));
        EXPECT_EQ(Types->currentIndex(), Index - 1);
        EXPECT_EQ(Files->nameFilters(), Patterns[Index - 1]);
        EXPECT_EQ(TWidgetPrompt::ChosenFilterIndex(*Dialog, Filter), Index);

        // The user picks the other type from the list.
        const int Other = 2 - Index;
        // Index 1 gives 1 and index 2 gives 0, the zero-based row of the type not yet chosen.
        Types->setCurrentIndex(Other);
        // Qt emits activated only for user choices, not for setCurrentIndex, so it is emitted by
        // hand to reach the dialog's handler.
        emit Types->activated(Other);
        EXPECT_EQ(Files->nameFilters(), Patterns[Other]);
        EXPECT_EQ(TWidgetPrompt::ChosenFilterIndex(*Dialog, Filter), Other + 1);
        // Choosing a type must not rewrite the combo's texts into the trimmed Qt form.
        EXPECT_EQ(Items(Types), QStringList({"JPEG (*.jpg;*.jpeg)", " BMP (*.bmp)"}));
    }
}

// Opens and reads of the files in a folder, as the kernel sees them.
class TFolderAccessProbe {
public:
    // Non-blocking, so Touched can drain pending events and return once none remain.
    explicit TFolderAccessProbe(const QString& Folder) : FDescriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (FDescriptor >= 0)
            FWatch = inotify_add_watch(FDescriptor, QFile::encodeName(Folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~TFolderAccessProbe()
    {
        if (FDescriptor >= 0)
            close(FDescriptor);
    }
    // The destructor closes the descriptor, so a copy would close it twice.
    TFolderAccessProbe(const TFolderAccessProbe&) = delete;
    TFolderAccessProbe& operator=(const TFolderAccessProbe&) = delete;

    // False if either inotify_init1 or inotify_add_watch failed; FWatch stays -1 when the first
    // did.
    bool Ready() const { return FDescriptor >= 0 && FWatch >= 0; }
    // The names of the files opened or read since the last call.
    QStringList Touched()
    {
        QStringList Names;
        alignas(inotify_event) char Buffer[4096];
        for (;;) {
            const ssize_t Size = read(FDescriptor, Buffer, sizeof Buffer);
            // With IN_NONBLOCK, read returns -1 once the queue is empty, which ends the drain.
            if (Size <= 0)
                return Names;
            for (ssize_t At = 0; At < Size;) {
                const auto* Event = reinterpret_cast<const inotify_event*>(Buffer + At);
                // An event without a name concerns the watched folder itself and is recorded as a
                // dot.
                Names << (Event->len ? QString::fromLocal8Bit(Event->name) : QStringLiteral("."));
                // Each record is the fixed header followed by len bytes of padded name.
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
        // Every file gets the same bytes, so any difference in type can come only from the name.
        File.write("\xFF\xD8\xFF\xE0 some bytes a sniffer would read");
    }
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub.jpg")));
    // Made after the files were written so their creation is not counted.
    TFolderAccessProbe Probe(Dir.path());
    ASSERT_TRUE(Probe.Ready());
    // The probe sees a read when there is one.
    {
        // Shows the probe sees an ordinary open and read, and drains those events before the
        // provider runs.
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
    // The joined list is empty only if neither a file nor the folder was opened or read during the
    // icon and type calls.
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
    // The predicate covers a notify sent before the wait and spurious wakeups; only the 30-second
    // timeout leads to opening the writer.
    std::thread Watchdog([&] {
        std::unique_lock Guard(Lock);
        if (Done.wait_for(Guard, std::chrono::seconds(30), [&] { return Finished; }))
            return;
        // A non-blocking open for writing succeeds only while some reader holds the FIFO open, so
        // Rescued means the provider opened it to read.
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
        // Set under the lock so the watchdog cannot miss it between checking and waiting.
        std::lock_guard Guard(Lock);
        Finished = true;
    }
    Done.notify_one();
    // Joined before the checks so Rescued holds its final value.
    Watchdog.join();
    EXPECT_FALSE(Rescued);
    EXPECT_FALSE(Icon.isNull());
    EXPECT_FALSE(Type.isEmpty());
}

TEST(FileDialogTest, DialogsJudgeByNameAndTheOpenDialogTakesAnyName)
{
    TWidgetPrompt Prompt;
    const auto Open = Prompt.NewOpenDialog(QDir::tempPath(), QStringLiteral("JPEG (*.jpg)|*.jpg"), QString());
    const auto Save = Prompt.NewSaveDialog(QStringLiteral("JPEG (*.jpg)|*.jpg"), QStringLiteral("x.jpg"), 1);
    for (const QFileDialog* Dialog : {Open.get(), Save.get()}) {
        EXPECT_NE(dynamic_cast<const TNameOnlyIconProvider*>(Dialog->iconProvider()), nullptr);
        EXPECT_TRUE(Dialog->testOption(QFileDialog::DontUseNativeDialog));
    }
    // A missing file is the service's to report, with its own message.
    EXPECT_EQ(Open->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(Open->acceptMode(), QFileDialog::AcceptOpen);
}

TEST(FileDialogTest, TypesHaveRussianNames)
{
    struct Case {
        const char* Name;
        const char* Type;
    };
    // Types go by extension regardless of case: known ones by name, others as the generic word
    // plus the upper-cased extension, no extension as the word alone.
    const Case Cases[] = {
        {"photo.jpg", "Изображение JPEG"},    {"photo.JPEG", "Изображение JPEG"}, {"old.bmp", "Изображение BMP"},
        {"panel.scope", "Проект ScopeBench"}, {"notes.txt", "Файл TXT"},          {"README", "Файл"},
    };
    TNameOnlyIconProvider Provider;
    // The files need not exist; only their names are judged.
    for (const Case& C : Cases)
        EXPECT_EQ(Provider.type(QFileInfo(QDir::temp().filePath(QString::fromUtf8(C.Name)))), QString::fromUtf8(C.Type))
            << C.Name;
}

TEST(FileDialogTest, SizesAndDatesAreRussianWhateverTheSystemLocale)
{
    struct Case {
        qint64 Bytes;
        const char* Shown;
    };
    // 11 and 13 take байт while 3, 22 and 1023 take байта. From 1024 bytes up the units step by
    // 1024 with a decimal comma: 50000 / 1024 ≈ 48.83 кБ, 3000000 / 1048576 ≈ 2.86 МБ.
    const Case Cases[] = {
        {0, "0 байт"},           {1, "1 байт"},
        {3, "3 байта"},          {11, "11 байт"},
        {13, "13 байт"},         {22, "22 байта"},
        {100, "100 байт"},       {1023, "1\u00A0023 байта"},  // Russian groups digits with a no-break space
        {50000, "48,83 кБ"},     {3000000, "2,86 МБ"},
        {5000000000, "4,66 ГБ"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(RussianFileSize(C.Bytes), QString::fromUtf8(C.Shown)) << C.Bytes;
    const QDateTime Time(QDate(2026, 12, 13), QTime(8, 31, 20));
    // Seconds are dropped.
    EXPECT_EQ(RussianFileTime(Time), QStringLiteral("13.12.2026 08:31"));
}

// The row of the dialog's list that shows Name, once the folder has been read.
QModelIndex RowOf(const QAbstractItemModel& Model, const QModelIndex& Root, const QString& Name)
{
    // Scans column 0 of the root's children; an invalid index means the name is not listed yet.
    for (int Row = 0; Row < Model.rowCount(Root); ++Row) {
        const QModelIndex Index = Model.index(Row, 0, Root);
        if (Model.data(Index).toString() == Name)
            return Index;
    }
    return {};
}

TEST(FileDialogTest, TheDialogsListShowsRussianSizesDatesAndTypes)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    {
        QFile File(Dir.filePath(QStringLiteral("picture.jpg")));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(QByteArray(50000, 'x'));
    }
    const QDateTime Modified = QFileInfo(Dir.filePath(QStringLiteral("picture.jpg"))).lastModified();
    TWidgetPrompt Prompt;
    for (const bool Save : {false, true}) {
        SCOPED_TRACE(Save);
        // The save dialog gets no folder, so both kinds are pointed at Dir by setDirectory before
        // the list is read.
        const auto Dialog = Save ? Prompt.NewSaveDialog(QStringLiteral("JPEG (*.jpg)|*.jpg"), QString(), 1)
                                 : Prompt.NewOpenDialog(Dir.path(), QStringLiteral("JPEG (*.jpg)|*.jpg"), QString());
        Dialog->setDirectory(Dir.path());
        EXPECT_EQ(Dialog->locale().language(), QLocale::Russian);
        const auto* View = Dialog->findChild<QTreeView*>();
        ASSERT_NE(View, nullptr);
        const QAbstractItemModel& Model = *View->model();
        // The folder is read on a thread of Qt's; ten seconds is far more than it needs.
        QElapsedTimer Waited;
        Waited.start();
        QModelIndex Row;
        // Events must be processed for the model to take in the rows; the loop ends when the row
        // appears or the time runs out.
        while (!(Row = RowOf(Model, View->rootIndex(), QStringLiteral("picture.jpg"))).isValid()
               && Waited.elapsed() < 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        ASSERT_TRUE(Row.isValid());
        // Columns 1 to 3 are size, type and modification time; 50000 bytes shows as 48,83 кБ, as
        // in the size cases above.
        EXPECT_EQ(Model.data(Row.siblingAtColumn(1)).toString(), QString::fromUtf8("48,83 кБ"));
        EXPECT_EQ(Model.data(Row.siblingAtColumn(2)).toString(), QString::fromUtf8("Изображение JPEG"));
        // The time is read from the file itself, since when it was written is not fixed.
        EXPECT_EQ(Model.data(Row.siblingAtColumn(3)).toString(), Modified.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    }
}

}  // namespace
