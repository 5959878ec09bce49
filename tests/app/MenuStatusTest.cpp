// The bars around the client area: the menu and its shortcuts, the status bar's texts, and the
// busy cursor of loads and saves.
#include "WorkbenchFixture.h"

#include "app/window/BusyCursor.h"
#include "app/window/StatusBar.h"
#include "graphics/TImage.h"
#include "support/TestPictures.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTest>

namespace {

// Turns the UTF-8 Cyrillic literals used throughout into QStrings.
QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The result panel's texts, each with its leading space. They are compared with ==, so each
// character, the space included, must match what the window writes.
const QString Loaded = Utf8(" Загрузка изображения успешно завершена");
const QString Saved = Utf8(" Сохранеие изображения успешно завершено");
const QString LoadFailed = Utf8(" ОШИБКА при загрузке файла");
const QString SaveFailed = Utf8(" ОШИБКА при сохранении файла");

// True only if the file opens and every byte is written; a short write counts as failure.
bool WriteBytesTo(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size();
}

// Records the cursor at each resize of a widget: the picture control is resized while a load runs.
class TCursorSpy : public QObject {
public:
    // One entry per resize, in order, holding the override cursor's shape as an int.
    QList<int> Shapes;  // -1: no override cursor

protected:
    // Returns false so that the resize still reaches the widget; the spy only watches.
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Resize)
            Shapes << (QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1);
        return false;
    }
};

}  // namespace

using MenuStatusTest = WorkbenchTest;

// For each command: its text, its shortcut (empty where none), the menu holding it, and membership
// in the window's own action list.
TEST_F(MenuStatusTest, MenusHoldTheCommandsWithTheirShortcuts)
{
    OpenWindow();
    const struct {
        QAction* Action;
        const char* Menu;
        const char* Text;
        QKeySequence Shortcut;
    } Cases[] = {
        {Form->actLoadPicture, "&Файл", "Загрузить картинку…", QKeySequence(QStringLiteral("Ctrl+O"))},
        {Form->actSavePicture, "&Файл", "Сохранить картинку…", QKeySequence(QStringLiteral("Ctrl+S"))},
        {Form->actOpenDesign, "&Файл", "Открыть проект…", QKeySequence(QStringLiteral("Ctrl+Shift+O"))},
        {Form->actSaveDesign, "&Файл", "Сохранить проект…", QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
        {Form->actExit, "&Файл", "Выход", QKeySequence(QStringLiteral("Ctrl+Q"))},
        {Form->actAddIndicator, "&Правка", "Добавить индикатор", QKeySequence()},
        {Form->actDuplicate, "&Правка", "Дублировать", QKeySequence(QStringLiteral("Ctrl+D"))},
        {Form->actIndicators, "&Правка", "Индикаторы…", QKeySequence()},
        {Form->actCopy, "&Правка", "Копировать", QKeySequence(QStringLiteral("Ctrl+C"))},
        {Form->actPaste, "&Правка", "Вставить", QKeySequence(QStringLiteral("Ctrl+V"))},
        {Form->actDelete, "&Правка", "Удалить", QKeySequence(QStringLiteral("Del"))},
        {Form->actRaise, "&Правка", "Поднять", QKeySequence(QStringLiteral("Ctrl+PgUp"))},
        {Form->actLower, "&Правка", "Опустить", QKeySequence(QStringLiteral("Ctrl+PgDown"))},
        {Form->actAlignLeft, "&Расположение", "По левому краю", QKeySequence()},
        {Form->actAlignRight, "&Расположение", "По правому краю", QKeySequence()},
        {Form->actAlignTop, "&Расположение", "По верхнему краю", QKeySequence()},
        {Form->actAlignBottom, "&Расположение", "По нижнему краю", QKeySequence()},
        {Form->actAlignCentreAcross, "&Расположение", "По центру по горизонтали", QKeySequence()},
        {Form->actAlignCentreDown, "&Расположение", "По центру по вертикали", QKeySequence()},
        {Form->actSpreadAcross, "&Расположение", "Распределить по горизонтали", QKeySequence()},
        {Form->actSpreadDown, "&Расположение", "Распределить по вертикали", QKeySequence()},
        {Form->actConnect, "&Данные", "Подключиться…", QKeySequence()},
        {Form->actDisconnect, "&Данные", "Отключиться", QKeySequence()},
        {Form->actReplay, "&Данные", "Воспроизвести запись…", QKeySequence()},
        {Form->actRecord, "&Данные", "Записать…", QKeySequence()},
        {Form->actAbout, "&Справка", "О программе", QKeySequence(QStringLiteral("F1"))},
    };
    // The top-level order is checked on its own, including «&Вид», which has no command in the
    // table.
    QStringList Menus;
    for (QAction* Menu : Form->MenuBar1->actions())
        Menus << Menu->text();
    EXPECT_EQ(Menus, QStringList({Utf8("&Файл"), Utf8("&Правка"), Utf8("&Расположение"), Utf8("&Вид"), Utf8("&Данные"),
                                  Utf8("&Справка")}));
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        ASSERT_NE(C.Action, nullptr);
        EXPECT_EQ(C.Action->text(), Utf8(C.Text));
        EXPECT_EQ(C.Action->shortcut(), C.Shortcut);
        // Finds the menu by its title text; if two titles matched, the last one would win.
        QMenu* Menu = nullptr;
        for (QAction* M : Form->MenuBar1->actions())
            if (M->text() == Utf8(C.Menu))
                Menu = M->menu();
        ASSERT_NE(Menu, nullptr);
        EXPECT_TRUE(Menu->actions().contains(C.Action));
        // The window has it too, so the key works wherever the focus is.
        EXPECT_TRUE(Form->actions().contains(C.Action));
    }
}

// The button and the menu command each open one dialog, and both get the same start folder and the
// same filters.
TEST_F(MenuStatusTest, PictureCommandsDoWhatTheButtonsDo)
{
    OpenWindow();
    Click(Form->bttLoadPicture);
    Form->actLoadPicture->trigger();
    // Two open dialogs are recorded here, one from each route.
    ASSERT_EQ(Prompt.OpenInitialDirs.size(), 2);
    EXPECT_EQ(Prompt.OpenInitialDirs.at(0), Prompt.OpenInitialDirs.at(1));
    EXPECT_EQ(Prompt.OpenFilters.at(0), Prompt.OpenFilters.at(1));

    const QString Name = WriteRandomJpeg(QStringLiteral("menu.jpg"), 50, 40, 9);
    Prompt.OpenAnswers = {Name};
    Form->actLoadPicture->trigger();
    EXPECT_TRUE(SamePixels(Picture(), LoadedPicture(Name)));

    Prompt.Accept = true;
    Prompt.ChosenName = Folder.filePath(QStringLiteral("out.bmp"));
    // Index 2 is the filter that the status test below shows completing a name with ".bmp"; here
    // the name already ends in it.
    Prompt.ChosenIndex = 2;
    Form->actSavePicture->trigger();
    EXPECT_EQ(Prompt.SaveDialogs, 1);
    EXPECT_TRUE(SamePixels(LoadedPicture(*Prompt.ChosenName), Picture()));
    EXPECT_TRUE(Prompt.Silent());
}

// The about text must start with the program's name and the build's version macro, and must
// mention indicators.
TEST_F(MenuStatusTest, AboutNamesTheProgramAndItsVersionAndExitCloses)
{
    OpenWindow();
    Form->actAbout->trigger();
    ASSERT_EQ(Prompt.Texts(QStringLiteral("message")).size(), 1);
    const QString About = Prompt.Texts(QStringLiteral("message")).first();
    EXPECT_TRUE(About.startsWith(QStringLiteral("ScopeBench, ") + Utf8("версия ") + QStringLiteral(SCOPEBENCH_VERSION)))
        << About.toStdString();
    EXPECT_TRUE(About.contains(Utf8("индикаторов"))) << About.toStdString();
    ASSERT_TRUE(Form->isVisible());
    // Exit hides the window rather than leaving it shown.
    Form->actExit->trigger();
    EXPECT_FALSE(Form->isVisible());
}

// The keys are sent to the edit box to show that the window-wide shortcuts fire while an edit
// holds the focus.
TEST_F(MenuStatusTest, TheShortcutsWorkFromTheKeyboard)
{
    OpenWindow();
    Form->activateWindow();
    // The shortcuts belong to the window, and Qt fires window shortcuts only in the active window,
    // so the test waits for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->edSet->setFocus();
    QTest::keyClick(Form->edSet, Qt::Key_F1);
    EXPECT_EQ(Prompt.Texts(QStringLiteral("message")).size(), 1);
    // Ctrl+Shift+O opens a design and must not be taken as Ctrl+O, which is counted separately
    // just after.
    QTest::keyClick(Form->edSet, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Prompt.DesignOpenDialogs, 1);
    QTest::keyClick(Form->edSet, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Prompt.OpenInitialDirs.size(), 1);
}

TEST_F(MenuStatusTest, BarsSitAroundTheClientAreaWhichKeepsItsSize)
{
    OpenWindow();
    // Lets pending layout events run so that the bars have their final heights.
    QCoreApplication::processEvents();
    const int Menu = Form->MenuBar1->height();
    const int Status = Form->StatusBar1->height();
    EXPECT_GT(Menu, 0);
    EXPECT_GT(Status, 0);
    // Worked layout: with a menu height of M, the client area spans rows M to M+531, the status
    // bar starts at M+531, and the window's minimum height is 531+M plus the status bar's height.
    EXPECT_EQ(Form->ClientArea->geometry(), QRect(0, Menu, 844, 531));
    EXPECT_EQ(Form->StatusBar1->geometry().top(), Menu + 531);
    EXPECT_EQ(Form->minimumSize(), QSize(844, 531 + Menu + Status));
    EXPECT_EQ(Form->size(), Form->minimumSize());
}

// The window opens with the default picture, so the result panel already says "loaded" and the
// picture panel names Default.jpg at 800 × 480.
TEST_F(MenuStatusTest, StatusBarShowsThePictureAndTheResultOfEachLoadAndSave)
{
    OpenWindow();
    QLabel* Result = Form->StatusBar1->ResultPanel();
    QLabel* Shown = Form->StatusBar1->PicturePanel();
    EXPECT_EQ(Result->text(), Loaded);
    EXPECT_EQ(Shown->text(), Utf8("Картинка: Default.jpg, 800 × 480"));

    const QString Name = WriteRandomJpeg(QStringLiteral("small.jpg"), 64, 48, 2);
    Prompt.OpenAnswers = {Name};
    Click(Form->bttLoadPicture);
    EXPECT_EQ(Shown->text(), Utf8("Картинка: small.jpg, 64 × 48"));

    Prompt.Accept = true;
    Prompt.ChosenName = Folder.filePath(QStringLiteral("saved.jpg"));
    // Index 1 keeps the ".jpg" name as typed.
    Prompt.ChosenIndex = 1;
    Click(Form->bttSaveImg);
    // The service's own text, and the file the picture now belongs to.
    EXPECT_EQ(Result->text(), Saved);
    EXPECT_EQ(Shown->text(), Utf8("Картинка: saved.jpg, 64 × 48"));
    // The tool tip holds the full path in native separators, while the text shows only the file
    // name.
    EXPECT_EQ(Shown->toolTip(), QDir::toNativeSeparators(Folder.filePath(QStringLiteral("saved.jpg"))));
    EXPECT_TRUE(Prompt.Silent());
    // The type chosen completes the name, and the part names the file as written.
    Prompt.ChosenName = Folder.filePath(QStringLiteral("copy"));
    Prompt.ChosenIndex = 2;
    Click(Form->bttSaveImg);
    EXPECT_EQ(Result->text(), Saved);
    EXPECT_EQ(Shown->text(), Utf8("Картинка: copy.bmp, 64 × 48"));
    // Cancelled: nothing changes.
    Prompt.Accept = false;
    Click(Form->bttSaveImg);
    EXPECT_EQ(Shown->text(), Utf8("Картинка: copy.bmp, 64 × 48"));
    Prompt.Accept = true;

    // A BMP that cannot be written: said in the status line and in an error box.
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("taken.bmp")));
    Prompt.ChosenName = Folder.filePath(QStringLiteral("taken.bmp"));
    Prompt.ChosenIndex = 2;
    Click(Form->bttSaveImg);
    EXPECT_EQ(Result->text(), SaveFailed);
    ASSERT_EQ(Prompt.Errors().size(), 1);
    // The error box names the full path that failed.
    EXPECT_TRUE(Prompt.Errors().first().contains(Folder.filePath(QStringLiteral("taken.bmp"))));
    EXPECT_EQ(Shown->text(), Utf8("Картинка: copy.bmp, 64 × 48"));

    // A 1-bit BMP refused on load: the same.
    Prompt.Messages.clear();
    const QString OneBit = Folder.filePath(QStringLiteral("mono.bmp"));
    // A 16 × 4 BMP with one bit per pixel, which the load refuses.
    ASSERT_TRUE(WriteBytesTo(OneBit, MakeBmp(TBmpLayout::Bits1, 16, 4)));
    Prompt.OpenAnswers = {OneBit};
    Click(Form->bttLoadPicture);
    // Only the start is checked; the rest of the message is not compared.
    EXPECT_TRUE(Result->text().startsWith(Utf8(" ОШИБКА! Недопустимый формат ( pf1bit )")));
    ASSERT_EQ(Prompt.Errors().size(), 1);
    EXPECT_TRUE(Prompt.Errors().first().contains(OneBit));
    EXPECT_EQ(Shown->text(), Utf8("Картинка: copy.bmp, 64 × 48"));

    // A missing file typed into the dialog: the service's own message, the name trimmed.
    Prompt.Messages.clear();
    // The name comes with spaces around it; the error text holds it trimmed, after the label and a
    // CR LF.
    Prompt.OpenAnswers = {QStringLiteral("  ") + Folder.filePath(QStringLiteral("nowhere.jpg")) + QStringLiteral(" ")};
    Click(Form->bttLoadPicture);
    EXPECT_EQ(Result->text(), LoadFailed);
    EXPECT_EQ(Prompt.Errors(),
              QStringList{Utf8("НЕ НАЙДЕН ФАЙЛ С ИМЕНЕМ : \r\n") + Folder.filePath(QStringLiteral("nowhere.jpg"))});
}

// During a successful load, every resize the picture control sees happens under the wait cursor,
// and no override is left afterwards.
TEST_F(MenuStatusTest, BusyCursorWhileALoadRunsAndNoneAfterItFails)
{
    OpenWindow();
    TCursorSpy Spy;
    Form->Image1->installEventFilter(&Spy);
    const QString Name = WriteRandomJpeg(QStringLiteral("other.jpg"), 70, 50, 4);
    Prompt.OpenAnswers = {Name};
    Click(Form->bttLoadPicture);
    // A non-empty list keeps the next check from passing with nothing recorded.
    ASSERT_FALSE(Spy.Shapes.isEmpty());
    // Each recorded shape equals Qt::WaitCursor exactly when the count of waits equals the list's
    // length.
    EXPECT_EQ(Spy.Shapes.count(int(Qt::WaitCursor)), Spy.Shapes.size());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A corrupt JPEG: the error escapes the load, the cursor is back before the box shows.
    const QString Broken = Folder.filePath(QStringLiteral("broken.jpg"));
    // The length is given as 16, so the array holds exactly the literal's 16 bytes.
    ASSERT_TRUE(WriteBytesTo(Broken, QByteArray("\xFF\xD8\xFF\xE0 not really", 16)));
    Prompt.OpenAnswers = {Broken};
    Click(Form->bttLoadPicture);
    EXPECT_EQ(Prompt.Errors().size(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A load that throws still leaves the generic load-failed text in the result panel.
    EXPECT_EQ(Form->StatusBar1->ResultPanel()->text(), LoadFailed);

    // A missing file and a failed save ask nothing while busy, and leave no cursor behind.
    Prompt.OpenAnswers = {Folder.filePath(QStringLiteral("none.jpg"))};
    Click(Form->bttLoadPicture);
    Prompt.Accept = true;
    Prompt.ChosenName = QStringLiteral("/nonexistent-folder/x.bmp");
    Prompt.ChosenIndex = 2;
    Click(Form->bttSaveImg);
    // The messages are not cleared in this test, so the broken JPEG, the missing file and the
    // failed save make three errors.
    EXPECT_EQ(Prompt.Errors().size(), 3);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The idle wrapper lowers the busy cursor while a box shows and raises it again afterwards; the
// inner prompt records what it saw.
TEST(BusyCursorTest, BoxesAskedWhileBusyShowTheArrowAndBusyComesBackAfter)
{
    // Records whether the busy cursor was up when each box came.
    class TCursorPrompt : public TScriptedPrompt {
    public:
        // One entry per ErrorBox call: whether an override cursor was set at that moment.
        QList<bool> BusyAtBox;
        void ErrorBox(const QString& Text) override
        {
            BusyAtBox << (QGuiApplication::overrideCursor() != nullptr);
            TScriptedPrompt::ErrorBox(Text);
        }
    };
    TCursorPrompt Real;
    // Every box in this test goes through the wrapper, and Real only records and forwards.
    TIdleCursorPrompt Prompt(Real);
    {
        TBusyCursor Busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Asked while busy: the inner prompt must see no override, and the wait cursor must be
        // back once the box returns.
        Prompt.ErrorBox(QStringLiteral("x"));
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Leaving the scope of TBusyCursor removes the override.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Asked while not busy, the box also sees no cursor, and the wrapper adds none afterwards.
    Prompt.ErrorBox(QStringLiteral("y"));
    EXPECT_EQ(Real.BusyAtBox, (QList<bool>{false, false}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
