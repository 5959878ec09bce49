// The window: its controls, start and end, the hint switch, loading and saving pictures,
// and errors that escape a handler.
#include "WorkbenchFixture.h"

#include "imaging/ImgLoadSave01.h"
#include "scopes/RingScope03.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>
#include <QProcess>
#include <QTest>

namespace {

// The widget class each expected control must have, as checked by IsKind.
enum class Kind { Panel, Label, Button, StaticText, Edit, Combo, CheckBox, TrackBar, ScrollBox, Image };

// One row of the expected layout: object name, kind, logical parent, geometry relative to that
// parent, text, and the Hint property.
struct ExpectedControl {
    const char* Name;
    Kind What;
    const char* Parent;
    int Left, Top, Width, Height;
    const char* Text;
    const char* Hint;
};

// clang-format off
const ExpectedControl Layout[] = {
    {"Panel1", Kind::Panel, "Form1", 8, 8, 833, 137, "", ""},
    {"Label9", Kind::Label, "Panel1", 16, 8, 92, 13, "Базовая картинка", ""},
    {"bttLoadPicture", Kind::Button, "Panel1", 15, 26, 90, 23, "Загрузить", "Загрузка базовой картинки в диалоге"},
    {"bttSaveImg", Kind::Button, "Panel1", 15, 56, 90, 23, "Сохранить", "Сохранить в диалоге текущую картинку"},
    {"Label7", Kind::Label, "Panel1", 14, 88, 24, 13, "XBeg", ""},
    {"stxtXBeg", Kind::StaticText, "Panel1", 46, 89, 60, 17, "", "Начальная  X координата "},
    {"Label8", Kind::Label, "Panel1", 14, 110, 24, 13, "YBeg", ""},
    {"stxtYBeg", Kind::StaticText, "Panel1", 46, 110, 60, 17, "", "Начальная  Y - координата"},
    {"Label1", Kind::Label, "Panel1", 130, 8, 83, 13, "Имя индикатора", ""},
    {"edName", Kind::Edit, "Panel1", 130, 28, 160, 21, " Инд.№1", "Имя индикатора"},
    {"Label10", Kind::Label, "Panel1", 130, 56, 123, 13, "Выбор типа индикатора", ""},
    {"CbBoxScopes", Kind::Combo, "Panel1", 130, 74, 160, 21, " RingScope", "Выбрать тип индикатора для создания его объекта "},
    {"bttCreate", Kind::Button, "Panel1", 130, 103, 73, 23, "Создать", "Создать объект тндикатора выбранного типа"},
    {"bttFree", Kind::Button, "Panel1", 216, 103, 73, 23, "Удалить", "Удалить текущий объект индикатора "},
    {"bttVisible", Kind::Button, "Panel1", 310, 12, 90, 23, "Видимость", "Включить / Отключить изображение индикатора на картинке "},
    {"bttTransporent", Kind::Button, "Panel1", 310, 43, 90, 23, "Прозрачность", "Включить / Отключить прозрачный стиль индикатора"},
    {"bttCompact", Kind::Button, "Panel1", 310, 73, 90, 23, "Компактность", "Включить / Отключить компактный стиль индикатора"},
    {"bttStyle", Kind::Button, "Panel1", 310, 103, 90, 23, "Стиль", "Изменить индивидуальный стиль индикатора"},
    {"Label2", Kind::Label, "Panel1", 418, 8, 169, 13, "Контроль значениий индикатора", ""},
    {"CbBoxWall", Kind::Combo, "Panel1", 418, 29, 242, 21, " Контроль отключен", "Выбор режима контроля значений на индикаторе"},
    {"CbBoxSet", Kind::Combo, "Panel1", 417, 61, 242, 21, " Минимальное значение индикатора", "Выбор  установки для значений диапазона или границ контроля"},
    {"Label6", Kind::Label, "Panel1", 418, 86, 97, 13, "Значение свойства", ""},
    {"edSet", Kind::Edit, "Panel1", 418, 103, 137, 21, "", "Подготовить значение установки для диапазона или границ контроля"},
    {"bttSet", Kind::Button, "Panel1", 569, 101, 90, 23, "Установить", "Устаноить подготовленное значение диапазона или границ контроля"},
    {"Label5", Kind::Label, "Panel1", 673, 8, 93, 13, "Цифровой фильтр", ""},
    {"trbarNumLPF", Kind::TrackBar, "Panel1", 672, 27, 150, 23, "", "Установить количество точек выборки для цифрового фильтра (длина фильтра)"},
    {"ftxtNumLPF", Kind::StaticText, "Panel1", 677, 60, 39, 16, "0", "Текущее количество точек выборки для цифрового фильтра (длина фильтра)"},
    {"Label3", Kind::Label, "Panel1", 726, 61, 88, 13, "Число точек ФНЧ", ""},
    {"CkBoxOnOffHints", Kind::CheckBox, "Panel1", 680, 104, 137, 17, "Включить подсказки", ""},
    {"Panel2", Kind::Panel, "Form1", 8, 149, 833, 52, "", ""},
    {"Label4", Kind::Label, "Panel2", 9, 8, 91, 13, "Значение сигнала", ""},
    {"stxtValue", Kind::StaticText, "Panel2", 111, 6, 73, 16, "0", ""},
    {"CheckBox1", Kind::CheckBox, "Panel2", 110, 27, 128, 17, "Добавить шум 10%", ""},
    {"trbarValue", Kind::TrackBar, "Panel2", 239, 10, 586, 25, "", ""},
    {"Panel3", Kind::Panel, "Form1", 7, 208, 837, 323, "Panel3", ""},
    {"ScrollBox1", Kind::ScrollBox, "Panel3", 1, 1, 835, 321, "", ""},
    {"Image1", Kind::Image, "ScrollBox1", 0, 0, 177, 121, "", ""},
};
// clang-format on

QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// A null result of qobject_cast converts to false. TStaticText is excluded from Label, so a static
// text is never counted as a plain label.
bool IsKind(QWidget* W, Kind K)
{
    switch (K) {
    case Kind::Panel: return qobject_cast<TFramePanel*>(W);
    case Kind::Label: return qobject_cast<QLabel*>(W) && !qobject_cast<TStaticText*>(W);
    case Kind::Button: return qobject_cast<QPushButton*>(W);
    case Kind::StaticText: return qobject_cast<TStaticText*>(W);
    case Kind::Edit: return qobject_cast<QLineEdit*>(W);
    case Kind::Combo: return qobject_cast<QComboBox*>(W);
    case Kind::CheckBox: return qobject_cast<QCheckBox*>(W);
    case Kind::TrackBar: return qobject_cast<TTrackBar*>(W);
    case Kind::ScrollBox: return qobject_cast<QScrollArea*>(W);
    case Kind::Image: return qobject_cast<TImageView*>(W);
    }
    // Reached only for a value outside the enum.
    return false;
}

// The order of the casts matters: a TFramePanel answers with its caption, before the label and
// button checks. Widgets of none of these classes, such as track bars, give an empty string,
// matching the empty Text in their rows.
QString TextOf(QWidget* W)
{
    if (auto* P = qobject_cast<TFramePanel*>(W))
        return P->Caption();
    if (auto* L = qobject_cast<QLabel*>(W))
        return L->text();
    if (auto* B = qobject_cast<QAbstractButton*>(W))
        return B->text();
    if (auto* E = qobject_cast<QLineEdit*>(W))
        return E->text();
    if (auto* C = qobject_cast<QComboBox*>(W))
        return C->currentText();
    return QString();
}

// The logical parent: the scroll box for what it scrolls, the window's client area as "Form1".
QString ParentName(QWidget* W, TForm1* Form)
{
    // A widget inside a QScrollArea has the viewport as its direct parent. The code steps up one
    // level, so Image1 reports ScrollBox1.
    QWidget* P = W->parentWidget();
    if (P && P->parentWidget() && qobject_cast<QScrollArea*>(P->parentWidget()))
        P = P->parentWidget();  // the scroll area's viewport
    // The client area is reported as "Form1" to match the names in the table.
    return P == Form->ClientArea ? QStringLiteral("Form1") : P->objectName();
}

}  // namespace

// Every row is found by name and checked for class, parent, geometry, text and hint. The 37 rows
// are distinct widgets, so each being contained plus equal sizes means Components() holds exactly
// these.
TEST_F(WorkbenchTest, EveryControlHasItsKindPlaceTextAndHint)
{
    // Opened without the default picture, so Image1 keeps its design size of 177×121 as the table
    // expects. The resulting error message is dropped.
    OpenWindow(false);
    Prompt.Messages.clear();
    for (const ExpectedControl& C : Layout) {
        SCOPED_TRACE(C.Name);
        auto* W = Form->findChild<QWidget*>(Utf8(C.Name));
        ASSERT_NE(W, nullptr);
        EXPECT_TRUE(IsKind(W, C.What));
        EXPECT_EQ(ParentName(W, Form.get()), Utf8(C.Parent));
        // Geometry is relative to the widget's direct parent.
        EXPECT_EQ(W->geometry(), QRect(C.Left, C.Top, C.Width, C.Height));
        EXPECT_EQ(TextOf(W), Utf8(C.Text));
        // Hint is a dynamic property and is set even while tooltips are off.
        EXPECT_EQ(W->property("Hint").toString(), Utf8(C.Hint));
        EXPECT_TRUE(Form->Components().contains(W));
    }
    EXPECT_EQ(Form->Components().size(), qsizetype(std::size(Layout)));
}

TEST_F(WorkbenchTest, ControlSettings)
{
    OpenWindow();
    struct ComboCase {
        QComboBox* Box;
        QStringList Items;
        int Selected;
    };
    const ComboCase Combos[] = {
        {Form->CbBoxScopes, {" LineScope", " RingScope", " SwitchScope"}, 1},
        {Form->CbBoxWall, {" Контроль отключен", " Пороговый контроль", " Допусковый контроль"}, 0},
        {Form->CbBoxSet,
         {" Минимальное значение индикатора", " Конечная отрицительная граница", " Начальная отрицательная граница",
          " Максимальное знначение индикатора", " Конечная положительная граница", " Начальная положительная граница"},
         0},
    };
    for (const ComboCase& C : Combos) {
        SCOPED_TRACE(C.Box->objectName().toStdString());
        QStringList Items;
        for (int I = 0; I < C.Box->count(); ++I)
            Items << C.Box->itemText(I);
        EXPECT_EQ(Items, C.Items);
        // ItemIndex reads the selected item of the editable combo.
        EXPECT_EQ(ItemIndex(C.Box), C.Selected);
        EXPECT_TRUE(C.Box->isEditable());
        // NoInsert means text typed into an editable combo never adds an item.
        EXPECT_EQ(C.Box->insertPolicy(), QComboBox::NoInsert);
    }

    struct TrackCase {
        QSlider* Bar;
        int Min, Max;
    };
    // The filter bar runs from 0 to 20 and the value bar from -30 to 30; both start at 0 and show
    // ticks.
    for (const TrackCase& T : {TrackCase{Form->trbarNumLPF, 0, 20}, TrackCase{Form->trbarValue, -30, 30}}) {
        EXPECT_EQ(T.Bar->minimum(), T.Min);
        EXPECT_EQ(T.Bar->maximum(), T.Max);
        EXPECT_EQ(T.Bar->value(), 0);
        EXPECT_NE(T.Bar->tickPosition(), QSlider::NoTicks);
    }
    // The thumbs are as long as the layout draws them, whatever the style's own length.
    for (TTrackBar* Bar : {Form->trbarNumLPF, Form->trbarValue}) {
        SCOPED_TRACE(Bar->objectName().toStdString());
        // A thumb width of 16 pixels, lying wholly inside the bar.
        EXPECT_EQ(Bar->ThumbRect().width(), 16);
        EXPECT_TRUE(Bar->rect().contains(Bar->ThumbRect()));
    }
    EXPECT_TRUE(Form->stxtXBeg->font().bold());
    EXPECT_TRUE(Form->stxtYBeg->font().bold());
    EXPECT_FALSE(Form->stxtValue->font().bold());
    EXPECT_FALSE(Form->CheckBox1->isChecked());
    EXPECT_FALSE(Form->CkBoxOnOffHints->isChecked());
    // Timer1 ticks every 200 ms and is already running after opening.
    EXPECT_EQ(Form->Timer1->interval(), 200);
    EXPECT_TRUE(Form->Timer1->isActive());
    for (QFrame* Panel :
         {static_cast<QFrame*>(Form->Panel1), static_cast<QFrame*>(Form->Panel2), static_cast<QFrame*>(Form->Panel3)})
        EXPECT_EQ(Panel->frameShadow(), QFrame::Raised);
    EXPECT_EQ(Form->stxtValue->frameShadow(), QFrame::Sunken);
}

TEST_F(WorkbenchTest, TabOrderFollowsTheLayoutInsideEachPanel)
{
    OpenWindow();
    // Focusable controls in their tab order: Panel1's, then Panel2's.
    const QList<QWidget*> Expected = {
        Form->bttStyle,        Form->bttVisible, Form->bttCompact, Form->bttTransporent, Form->edName,
        Form->trbarNumLPF,     Form->CbBoxWall,  Form->CbBoxSet,   Form->bttSet,         Form->CbBoxScopes,
        Form->bttLoadPicture,  Form->bttCreate,  Form->bttFree,    Form->edSet,          Form->bttSaveImg,
        Form->CkBoxOnOffHints, Form->trbarValue, Form->CheckBox1,
    };
    // Starting from the first expected widget, the walk follows nextInFocusChain and skips widgets
    // not in the list, such as labels. It stops if it wraps round to the start, so a widget
    // missing from the chain cannot loop forever. Example: after bttStyle, the next listed widget
    // reached must be bttVisible.
    QWidget* W = Expected.front();
    for (qsizetype I = 1; I < Expected.size(); ++I) {
        do
            W = W->nextInFocusChain();
        while (!Expected.contains(W) && W != Expected.front());
        EXPECT_EQ(W, Expected[I]) << "after " << Expected[I - 1]->objectName().toStdString() << " comes "
                                  << W->objectName().toStdString();
    }
}

TEST_F(WorkbenchTest, WindowCaptionFontSizeAndIcon)
{
    OpenWindow();
    EXPECT_EQ(Form->windowTitle(),
              Utf8("  Утилита для проектирования параметров и проверки индикаторов мгновенных значений"));
    EXPECT_EQ(Form->font().pixelSize(), 11);
    // The client area has the designed size; the menu and status bars come on top of it.
    EXPECT_EQ(Form->ClientArea->size(), QSize(844, 531));
    // Bars is the height the menu and status bars add above the 531-pixel client area. It is taken
    // from the minimum height, so the test does not fix it.
    const int Bars = Form->minimumSize().height() - 531;
    EXPECT_EQ(Form->size(), QSize(844, 531 + Bars));
    EXPECT_EQ(Form->minimumSize().width(), 844);
    EXPECT_GT(Bars, 0);
    EXPECT_FALSE(Form->windowIcon().isNull());

    // The picture area ends at the client area's bottom edge, its scroll bar inside the window.
    EXPECT_EQ(Form->Panel3->geometry().bottom(), Form->ClientArea->height() - 1);
    // Larger: only the picture area grows.
    Form->resize(1000, 700 + Bars);
    // With a client area of 1000×700, Panel3 at (7,208) becomes 993 wide (1000-7) and 492 high
    // (700-208). The scroll box at (1,1) is 2 pixels smaller each way, 991×490.
    EXPECT_EQ(Form->Panel3->geometry(), QRect(7, 208, 993, 492));
    EXPECT_EQ(Form->ScrollBox1->geometry(), QRect(1, 1, 991, 490));
    EXPECT_EQ(Form->Panel1->geometry(), QRect(8, 8, 833, 137));
    EXPECT_EQ(Form->Panel2->geometry(), QRect(8, 149, 833, 52));
    // Smaller than the minimum is refused.
    Form->resize(500, 300);
    // The resize is clamped to the minimum, and Panel3 returns to 844-7 by 531-208, that is
    // 837×323.
    EXPECT_EQ(Form->size(), QSize(844, 531 + Bars));
    EXPECT_EQ(Form->Panel3->geometry(), QRect(7, 208, 837, 323));
}

TEST_F(WorkbenchTest, HintSwitchShowsHintsOfButtonsEditsCombosAndStaticTextsOnly)
{
    OpenWindow();
    // Names of the components whose tooltip is currently set.
    auto ToolTips = [&] {
        QStringList Tips;
        for (QWidget* W : Form->Components())
            if (!W->toolTip().isEmpty())
                Tips << W->objectName();
        return Tips;
    };
    EXPECT_TRUE(ToolTips().isEmpty());

    Click(Form->CkBoxOnOffHints);
    ASSERT_TRUE(Form->CkBoxOnOffHints->isChecked());
    QStringList Shown;
    for (QWidget* W : Form->Components()) {
        // Only buttons, edits, combos and static texts show their Hint as a tooltip; the rest must
        // show none.
        const bool Hinted = qobject_cast<QPushButton*>(W) || qobject_cast<QLineEdit*>(W) || qobject_cast<QComboBox*>(W)
                         || qobject_cast<TStaticText*>(W);
        EXPECT_EQ(W->toolTip(), Hinted ? W->property("Hint").toString() : QString()) << W->objectName().toStdString();
        if (!W->toolTip().isEmpty())
            Shown << W->objectName();
    }
    // The filter track bar keeps its hint to itself; a static text without one shows nothing.
    EXPECT_FALSE(Shown.contains(QStringLiteral("trbarNumLPF")));
    EXPECT_FALSE(Shown.contains(QStringLiteral("stxtValue")));
    EXPECT_TRUE(Shown.contains(QStringLiteral("stxtXBeg")));
    // 17 tooltips: 9 buttons, 2 edits, 3 combos and 3 static texts that have a hint.
    EXPECT_EQ(Shown.size(), 17);

    Click(Form->CkBoxOnOffHints);
    EXPECT_TRUE(ToolTips().isEmpty());
}

TEST_F(WorkbenchTest, DefaultPictureIsLoadedAndImageSizedToIt)
{
    OpenWindow();
    EXPECT_TRUE(Prompt.Messages.empty());
    const QImage Expected = LoadedPicture(DefaultPicture);
    EXPECT_EQ(Picture(), Expected);
    EXPECT_EQ(Form->Image1->Image()->Width(), Expected.width());
    EXPECT_EQ(Form->Image1->Image()->Height(), Expected.height());
    EXPECT_EQ(Form->Image1->size(), Expected.size());
    // The picture is kept as 24-bit RGB.
    EXPECT_EQ(Picture().format(), QImage::Format_RGB888);
    EXPECT_EQ(Scope, nullptr);
    // The global Form1 refers to this window.
    EXPECT_EQ(Form1, Form.get());
    EXPECT_NE(LoadSaveImage, nullptr);
}

TEST_F(WorkbenchTest, MissingDefaultPictureIsReportedAndImageKeepsItsDesignSize)
{
    OpenWindow(false);
    ASSERT_EQ(Prompt.Messages.size(), 1u);
    EXPECT_EQ(Prompt.Messages[0].Kind, QStringLiteral("error"));
    // The error text carries \r\n between the phrase and the path.
    EXPECT_EQ(Prompt.Messages[0].Text, Utf8("НЕ НАЙДЕН ФАЙЛ С ИМЕНЕМ : \r\n") + DefaultPicture);
    EXPECT_EQ(Form->Image1->Image()->Width(), 177);
    EXPECT_EQ(Form->Image1->Image()->Height(), 121);
    EXPECT_EQ(Form->Image1->size(), QSize(177, 121));
    EXPECT_NE(LoadSaveImage, nullptr);
}

TEST_F(WorkbenchTest, LoadButtonAsksInPicturesFolderWithTheOneFilterEveryTime)
{
    OpenWindow();
    const QImage Before = Picture();
    // Two empty answers mean both dialogs were cancelled, so the picture must stay.
    Prompt.OpenAnswers = {QString(), QString()};  // cancelled twice
    Click(Form->bttLoadPicture);
    // Whatever the dialog was left with, the next click sets both again.
    Form->DlgOpenPicture1->InitialDir = QStringLiteral("/elsewhere");
    Form->DlgOpenPicture1->Filter = QStringLiteral("All (*.*)|*.*");
    Click(Form->bttLoadPicture);
    const QString Dir = Folder.path() + QStringLiteral("/PICTUREs");
    // Both calls start in the PICTUREs folder under the test folder, the second despite the values
    // set on the dialog above.
    EXPECT_EQ(Prompt.OpenInitialDirs, QStringList({Dir, Dir}));
    const QString Filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg");
    // The same single JPEG filter is recorded both times.
    EXPECT_EQ(Prompt.OpenFilters, QStringList({Filter, Filter}));
    EXPECT_EQ(Picture(), Before);
    EXPECT_TRUE(Prompt.Messages.empty());
}

TEST_F(WorkbenchTest, AnotherPictureResizesImage)
{
    OpenWindow();
    struct Case {
        int Width, Height;
    };
    // A new seed per size gives each picture its own random pixels.
    unsigned Seed = 1;
    for (const Case& C : {Case{320, 200}, Case{1200, 900}, Case{64, 40}}) {
        SCOPED_TRACE(C.Width);
        const QString Name = WriteRandomJpeg(QStringLiteral("p%1.jpg").arg(Seed), C.Width, C.Height, Seed);
        ++Seed;
        Prompt.OpenAnswers = {Name};
        Click(Form->bttLoadPicture);
        // Compared with the same file decoded by the test, so any decoding differences cancel out.
        EXPECT_EQ(Picture(), LoadedPicture(Name));
        EXPECT_EQ(Form->Image1->Image()->Width(), C.Width);
        EXPECT_EQ(Form->Image1->Image()->Height(), C.Height);
        EXPECT_EQ(Form->Image1->size(), QSize(C.Width, C.Height));
    }
    // A file the service refuses leaves picture and size alone.
    const QImage Before = Picture();
    Prompt.OpenAnswers = {Folder.filePath(QStringLiteral("missing.jpg"))};
    Click(Form->bttLoadPicture);
    EXPECT_EQ(Picture(), Before);
    // The size of the last loaded picture, 64×40, stays.
    EXPECT_EQ(Form->Image1->size(), QSize(64, 40));
    ASSERT_EQ(Prompt.Messages.size(), 1u);
    EXPECT_TRUE(Prompt.Messages[0].Text.startsWith(Utf8("НЕ НАЙДЕН ФАЙЛ")));
}

TEST_F(WorkbenchTest, LoadingUnderAShownIndicatorKeepsItAndStampsNothingOld)
{
    OpenWindow();
    Click(Form->bttCreate);
    ASSERT_NE(Scope, nullptr);
    // A raw pointer, to check that loading keeps the same indicator object.
    TCustomScope* Ring = Scope.get();
    const TRect Place = Ring->BoundsRect();

    // Smaller and larger than the default picture, both covering the indicator's place.
    unsigned Seed = 7;
    for (const QSize Size : {QSize(400, 300), QSize(900, 700)}) {
        SCOPED_TRACE(Size.width());
        const QString Name = WriteRandomJpeg(QStringLiteral("n%1.jpg").arg(Seed), Size.width(), Size.height(), Seed);
        ++Seed;
        Prompt.OpenAnswers = {Name};
        Click(Form->bttLoadPicture);
        EXPECT_EQ(Scope.get(), Ring);
        EXPECT_TRUE(Ring->Visible());
        EXPECT_EQ(Ring->BoundsRect(), Place);
        EXPECT_EQ(Form->Image1->size(), Size);
        // The ring is drawn into the new picture...
        EXPECT_GT(DifferentPixels(Picture(), LoadedPicture(Name)), 0);
        // ...and taking it off leaves exactly the new picture.
        Click(Form->bttFree);
        ASSERT_EQ(Scope, nullptr);
        // An exact match shows that the background saved under the ring was taken from the new
        // picture, not the old one.
        EXPECT_EQ(Picture(), LoadedPicture(Name));
        // A new ring for the next size, compared against its own pointer.
        Click(Form->bttCreate);
        Ring = Scope.get();
    }
}

TEST_F(WorkbenchTest, ErrorsEscapingHandlersAreShownAndTheProgramGoesOn)
{
    OpenWindow();
    Click(Form->bttCreate);
    const QImage Shown = Picture();

    // The dialog itself fails.
    Prompt.OpenThrows = QStringLiteral("dialog broke");
    // OpenThrows makes the scripted open dialog throw this text.
    Click(Form->bttLoadPicture);
    ASSERT_EQ(Prompt.Messages.size(), 1u);
    EXPECT_EQ(Prompt.Messages[0].Kind, QStringLiteral("error"));
    // Words that are not ours come after a Russian one.
    EXPECT_EQ(Prompt.Messages[0].Text, QString::fromUtf8("внутренняя ошибка программы (dialog broke)"));
    // Cleared, so the next click uses the scripted answers again.
    Prompt.OpenThrows.clear();

    // A file that cannot be decoded: the service's error reaches the user; picture and
    // indicator stay as they were.
    const QString Corrupt = Folder.filePath(QStringLiteral("corrupt.jpg"));
    {
        QFile File(Corrupt);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        // Written so that decoding fails. Only the message count and the unchanged picture are
        // checked, not the service's own words.
        File.write("\xFF\xD8\xFF\xE0 this is no picture");
    }
    Prompt.OpenAnswers = {Corrupt};
    Click(Form->bttLoadPicture);
    ASSERT_EQ(Prompt.Messages.size(), 2u);
    EXPECT_EQ(Prompt.Messages[1].Kind, QStringLiteral("error"));
    EXPECT_FALSE(Prompt.Messages[1].Text.isEmpty());
    EXPECT_EQ(Picture(), Shown);
    ASSERT_NE(Scope, nullptr);
    EXPECT_TRUE(Scope->Visible());

    // The window still works.
    Click(Form->bttFree);
    EXPECT_EQ(Scope, nullptr);
    // Freeing the ring brings back exactly the default picture, so the failed load left nothing
    // behind.
    EXPECT_EQ(Picture(), LoadedPicture(DefaultPicture));
}

TEST_F(WorkbenchTest, GuardReportsAnyExceptionAndSurvivesAFailingErrorBox)
{
    OpenWindow();
    Form->Guarded([] { throw std::runtime_error("plain failure"); });
    // A thrown value that is not a std::exception still gives a non-empty message.
    Form->Guarded([] { throw 42; });
    ASSERT_EQ(Prompt.Messages.size(), 2u);
    EXPECT_EQ(Prompt.Messages[0].Text, QString::fromUtf8("внутренняя ошибка программы (plain failure)"));
    EXPECT_FALSE(Prompt.Messages[1].Text.isEmpty());

    // An error box that fails itself must not take the program down either.
    struct ThrowingPrompt : TScriptedPrompt {
        // An error box that throws its own exception.
        void ErrorBox(const QString&) override { throw std::runtime_error("box broke"); }
    } Thrower;
    // The fixture's window is closed and the default picture put in place, so a second window can
    // be built with the throwing prompt.
    CloseWindow();
    QFile::copy(QStringLiteral(SCOPEBENCH_DEFAULT_PICTURE), DefaultPicture);
    TForm1 Window(Thrower);
    // Reaching SUCCEED is the check: the throw from ErrorBox must not escape Guarded.
    Window.Guarded([] { throw std::runtime_error("again"); });
    SUCCEED();
}

TEST_F(WorkbenchTest, SaveButtonWritesThePictureWithTheIndicator)
{
    OpenWindow();
    Click(Form->bttCreate);
    const QString Name = Folder.filePath(QStringLiteral("saved.bmp"));
    Prompt.Accept = true;
    Prompt.ChosenName = Name;
    // Accepts the dialog with the name and filter index 1 given here.
    Prompt.ChosenIndex = 1;
    Click(Form->bttSaveImg);
    // The JPEG type was chosen, so the name gets its extension.
    const QString Written = Name + QStringLiteral(".jpg");
    // "saved.bmp" is written as "saved.bmp.jpg": the extension of the chosen type is appended even
    // after .bmp.
    ASSERT_TRUE(QFileInfo::exists(Written));
    const QImage Saved = LoadedPicture(Written);
    // Only the size is compared, since JPEG is lossy.
    EXPECT_EQ(Saved.size(), Picture().size());

    Prompt.Accept = false;  // cancelled: nothing more
    Click(Form->bttSaveImg);
    // Cancelling writes nothing and shows no message.
    EXPECT_TRUE(Prompt.Messages.empty());
}

TEST_F(WorkbenchTest, ClosingWithAnIndicatorFreesItThenTheService)
{
    for (int Round = 0; Round < 3; ++Round) {
        OpenWindow();
        Click(Form->bttCreate);
        ASSERT_NE(Scope, nullptr);
        CloseWindow();  // checks the state is back at its start
    }
    // None of the three rounds reported anything.
    EXPECT_TRUE(Prompt.Messages.empty());
}

TEST_F(WorkbenchTest, ViewRepaintsOnlyWhatChanged)
{
    OpenWindow();
    // Pending paints are handled first, so the spy sees only what the creation repaints.
    QApplication::processEvents();
    // Adds up the regions of Image1's paint events. Returning false lets painting go on as usual.
    struct PaintSpy : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* E) override
        {
            if (E->type() == QEvent::Paint)
                Painted += static_cast<QPaintEvent*>(E)->region();
            return false;
        }
    } Spy;
    Form->Image1->installEventFilter(&Spy);
    Click(Form->bttCreate);
    QApplication::processEvents();
    ASSERT_NE(Scope, nullptr);
    const TRect B = Scope->BoundsRect();
    // The ring's square and the one-pixel margin its saved background covers.
    const QRect Allowed(B.Left, B.Top, B.Width() + 1, B.Height() + 1);
    EXPECT_FALSE(Spy.Painted.isEmpty());
    // The bounding rectangle of everything painted must fit inside the allowed area.
    EXPECT_TRUE(QRegion(Allowed).contains(Spy.Painted.boundingRect()))
        << "painted " << Spy.Painted.boundingRect().x() << "," << Spy.Painted.boundingRect().y() << " "
        << Spy.Painted.boundingRect().width() << "x" << Spy.Painted.boundingRect().height();

    // What the view shows is the picture.
    const QImage Shown = Form->Image1->grab().toImage().convertToFormat(QImage::Format_RGB888);
    // The grab is converted to the picture's format before the pixel comparison.
    EXPECT_EQ(Shown, Picture());
}

// Runs the picture-making program and compares its output with the default picture kept with the
// sources.
TEST(DefaultPictureMaker, DrawsAColourPanelPicture)
{
    QTemporaryDir Folder;
    const QString Out = Folder.filePath(QStringLiteral("panel.jpg"));
    // The maker must exit with 0 after writing its output path.
    ASSERT_EQ(QProcess::execute(QStringLiteral(SCOPEBENCH_PICTURE_MAKER), {Out}), 0);
    const QImage Made = LoadedPicture(Out);
    const QImage Committed = LoadedPicture(QStringLiteral(SCOPEBENCH_DEFAULT_PICTURE));
    ASSERT_EQ(Made.size(), Committed.size());
    // Same drawing; the codec of another machine may round a few values differently.
    long long Difference = 0;
    for (int Y = 0; Y < Made.height(); ++Y)
        for (int X = 0; X < Made.width(); ++X) {
            const QColor A = Made.pixelColor(X, Y), B = Committed.pixelColor(X, Y);
            Difference += std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue());
        }
    // The mean absolute difference per channel must be under 4. For an 800×480 picture, that
    // allows a total below 4×800×480×3 = 4,608,000.
    EXPECT_LT(double(Difference) / (Made.width() * Made.height() * 3), 4.0);
}
