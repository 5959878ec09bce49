/*
 * Builds the window from the ControlDefs table, wires each control to a handler and drives at most
 * one indicator (Scope) drawn into Image1's picture. CreateControls makes the widgets,
 * BindHandlers connects them, and every handler runs inside Guarded, so an exception ends up in an
 * error box. Button and field handlers also go through Command, which erases the drag frame first
 * and keeps the indicator hidden afterwards while a drag goes on. A 200 ms timer re-sends the
 * slider value as a test signal. Mouse down, move and up on the picture move a dotted not-xor
 * frame and then place the indicator; the file-level globals carry that state between the calls.
 */
#include "app/Main.h"

#include "app/Numbers.h"
#include "graphics/TCanvas.h"
#include "imaging/ImgLoadSave01.h"
#include "scopes/LineScope03.h"
#include "scopes/RingScope03.h"
#include "scopes/ScopeUTL.h"
#include "scopes/SwitchScope03.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

// Set by the constructor; the destructor clears it only while it still points to the window being
// destroyed.
TForm1* Form1 = nullptr;
// Made in FormCreate and reset in FormDestroy; while it is null the load and save buttons do
// nothing.
std::unique_ptr<TLoadSaveImage> LoadSaveImage;
// At most one indicator at a time: bttCreateClick returns while one exists, and every handler
// checks for null before using it.
std::unique_ptr<TCustomScope> Scope;
// True from a mouse press on the picture until the release, or until bttFreeClick frees the
// indicator.
bool Dragging = false;
// Whether FrameRect is drawn into the picture right now. A not-xor frame drawn twice vanishes, so
// EraseDragFrame draws it again only while this is set.
bool FrameShown = false;
// Top-left corner of the drag frame, in picture pixels; the mouse release places the indicator
// here.
std::int32_t XBeg = 0;
std::int32_t YBeg = 0;
TRect FrameRect;

namespace {

// Empty means ExeDir returns the application's own directory.
QString ExeDirOverride;

// The client size the layout was designed for; anchored controls keep their distances to
// its right and bottom edges.
constexpr int DesignClientWidth = 844;
constexpr int DesignClientHeight = 531;

// Creates a widget of the exact type the member points to and stores it in that member. Each
// member gets its own instantiation, so the table can hold a plain function pointer.
template <auto Member>
QWidget* Make(TForm1& Form, QWidget* Parent)
{
    using Control = std::remove_pointer_t<std::remove_reference_t<decltype(Form.*Member)>>;
    auto* Widget = new Control(Parent);
    Form.*Member = Widget;
    return Widget;
}

// One control of the window as the layout describes it.
struct TControlDef {
    const char* Name;
    // One of the Make instantiations; it also fills the matching TForm1 member.
    QWidget* (*Create)(TForm1&, QWidget*);
    // Names a control earlier in the table; CreateControls looks parents up by name as it goes.
    const char* Parent;   // nullptr: the window
    // Compared only among controls with the same parent; equal values keep their table order
    // because the sort is stable.
    int Tab;              // -1: takes no part in the tab order
    // Geometry in the parent's coordinates, taken against the design client size.
    int Left, Top, Width, Height;
    const char* Text = "";
    const char* Hint = "";
    struct {
        const char* Items = nullptr;   // list items, separated by '|'
        int ItemIndex = -1;
        int Min = 0, Max = 0;          // track bar range; the position starts at 0
        bool Bold = false;
        // Its right and bottom margins are measured against DesignClientWidth and
        // DesignClientHeight, not against the parent.
        bool Anchored = false;         // grows with the window
        // Done with a zero-margin layout on the parent, which then sets this control's geometry.
        bool Fill = false;             // fills its parent inside the parent's frame
    } Settings = {};
};

// clang-format off
const TControlDef ControlDefs[] = {
    {"Panel1", &Make<&TForm1::Panel1>, nullptr, 0, 8, 8, 833, 137},
    {"Label9", &Make<&TForm1::Label9>, "Panel1", -1, 16, 8, 92, 13, "Базовая картинка"},
    {"bttLoadPicture", &Make<&TForm1::bttLoadPicture>, "Panel1", 13, 15, 26, 90, 23, "Загрузить",
     "Загрузка базовой картинки в диалоге"},
    {"bttSaveImg", &Make<&TForm1::bttSaveImg>, "Panel1", 17, 15, 56, 90, 23, "Сохранить",
     "Сохранить в диалоге текущую картинку"},
    {"Label7", &Make<&TForm1::Label7>, "Panel1", -1, 14, 88, 24, 13, "XBeg"},
    {"stxtXBeg", &Make<&TForm1::stxtXBeg>, "Panel1", 10, 46, 89, 60, 17, "",
     "Начальная  X координата ", {.Bold = true}},
    {"Label8", &Make<&TForm1::Label8>, "Panel1", -1, 14, 110, 24, 13, "YBeg"},
    {"stxtYBeg", &Make<&TForm1::stxtYBeg>, "Panel1", 11, 46, 110, 60, 17, "",
     "Начальная  Y - координата", {.Bold = true}},
    {"Label1", &Make<&TForm1::Label1>, "Panel1", -1, 130, 8, 83, 13, "Имя индикатора"},
    {"edName", &Make<&TForm1::edName>, "Panel1", 4, 130, 28, 160, 21, " Инд.№1", "Имя индикатора"},
    {"Label10", &Make<&TForm1::Label10>, "Panel1", -1, 130, 56, 123, 13, "Выбор типа индикатора"},
    {"CbBoxScopes", &Make<&TForm1::CbBoxScopes>, "Panel1", 12, 130, 74, 160, 21, " RingScope",
     "Выбрать тип индикатора для создания его объекта ",
     {.Items = " LineScope| RingScope| SwitchScope", .ItemIndex = 1}},
    {"bttCreate", &Make<&TForm1::bttCreate>, "Panel1", 14, 130, 103, 73, 23, "Создать",
     "Создать объект тндикатора выбранного типа"},
    {"bttFree", &Make<&TForm1::bttFree>, "Panel1", 15, 216, 103, 73, 23, "Удалить",
     "Удалить текущий объект индикатора "},
    {"bttVisible", &Make<&TForm1::bttVisible>, "Panel1", 1, 310, 12, 90, 23, "Видимость",
     "Включить / Отключить изображение индикатора на картинке "},
    {"bttTransporent", &Make<&TForm1::bttTransporent>, "Panel1", 3, 310, 43, 90, 23, "Прозрачность",
     "Включить / Отключить прозрачный стиль индикатора"},
    {"bttCompact", &Make<&TForm1::bttCompact>, "Panel1", 2, 310, 73, 90, 23, "Компактность",
     "Включить / Отключить компактный стиль индикатора"},
    {"bttStyle", &Make<&TForm1::bttStyle>, "Panel1", 0, 310, 103, 90, 23, "Стиль",
     "Изменить индивидуальный стиль индикатора"},
    {"Label2", &Make<&TForm1::Label2>, "Panel1", -1, 418, 8, 169, 13, "Контроль значениий индикатора"},
    {"CbBoxWall", &Make<&TForm1::CbBoxWall>, "Panel1", 6, 418, 29, 242, 21, " Контроль отключен",
     "Выбор режима контроля значений на индикаторе",
     {.Items = " Контроль отключен| Пороговый контроль| Допусковый контроль", .ItemIndex = 0}},
    {"CbBoxSet", &Make<&TForm1::CbBoxSet>, "Panel1", 8, 417, 61, 242, 21, " Минимальное значение индикатора",
     "Выбор  установки для значений диапазона или границ контроля",
     {.Items = " Минимальное значение индикатора| Конечная отрицительная граница|"
               " Начальная отрицательная граница| Максимальное знначение индикатора|"
               " Конечная положительная граница| Начальная положительная граница",
      .ItemIndex = 0}},
    {"Label6", &Make<&TForm1::Label6>, "Panel1", -1, 418, 86, 97, 13, "Значение свойства"},
    {"edSet", &Make<&TForm1::edSet>, "Panel1", 16, 418, 103, 137, 21, "",
     "Подготовить значение установки для диапазона или границ контроля"},
    {"bttSet", &Make<&TForm1::bttSet>, "Panel1", 9, 569, 101, 90, 23, "Установить",
     "Устаноить подготовленное значение диапазона или границ контроля"},
    {"Label5", &Make<&TForm1::Label5>, "Panel1", -1, 673, 8, 93, 13, "Цифровой фильтр"},
    {"trbarNumLPF", &Make<&TForm1::trbarNumLPF>, "Panel1", 5, 672, 27, 150, 23, "",
     "Установить количество точек выборки для цифрового фильтра (длина фильтра)", {.Min = 0, .Max = 20}},
    {"ftxtNumLPF", &Make<&TForm1::ftxtNumLPF>, "Panel1", 7, 677, 60, 39, 16, "0",
     "Текущее количество точек выборки для цифрового фильтра (длина фильтра)"},
    {"Label3", &Make<&TForm1::Label3>, "Panel1", -1, 726, 61, 88, 13, "Число точек ФНЧ"},
    {"CkBoxOnOffHints", &Make<&TForm1::CkBoxOnOffHints>, "Panel1", 18, 680, 104, 137, 17, "Включить подсказки"},
    {"Panel2", &Make<&TForm1::Panel2>, nullptr, 1, 8, 149, 833, 52},
    {"Label4", &Make<&TForm1::Label4>, "Panel2", -1, 9, 8, 91, 13, "Значение сигнала"},
    {"stxtValue", &Make<&TForm1::stxtValue>, "Panel2", 2, 111, 6, 73, 16, "0"},
    {"CheckBox1", &Make<&TForm1::CheckBox1>, "Panel2", 1, 110, 27, 128, 17, "Добавить шум 10%"},
    {"trbarValue", &Make<&TForm1::trbarValue>, "Panel2", 0, 239, 10, 586, 25, "", "", {.Min = -30, .Max = 30}},
    {"Panel3", &Make<&TForm1::Panel3>, nullptr, 2, 7, 208, 837, 328, "Panel3", "", {.Anchored = true}},
    {"ScrollBox1", &Make<&TForm1::ScrollBox1>, "Panel3", 0, 1, 1, 835, 326, "", "", {.Fill = true}},
    {"Image1", &Make<&TForm1::Image1>, "ScrollBox1", -1, 0, 0, 177, 121},
};
// clang-format on

QString Text(const char* Utf8)
{
    // Every text in the table is UTF-8 source text.
    return QString::fromUtf8(Utf8);
}

// Applies what the layout says beyond kind, parent and place.
void ApplySettings(QWidget* Widget, const TControlDef& Def)
{
    // Only the first kind that matches applies. Bold, hint and tab order below apply to every
    // control.
    if (auto* Panel = qobject_cast<TPanel*>(Widget)) {
        Panel->SetCaption(Text(Def.Text));
    } else if (auto* Box = qobject_cast<QComboBox*>(Widget)) {
        // An editable box with NoInsert lets the user type without the typed text becoming a new
        // item.
        Box->setEditable(true);
        Box->setInsertPolicy(QComboBox::NoInsert);
        Box->addItems(Text(Def.Settings.Items).split(u'|'));
        Box->setCurrentIndex(Def.Settings.ItemIndex);
        // Set after the current index, because choosing an index replaces the edit text.
        Box->setEditText(Text(Def.Text));
    } else if (auto* Bar = qobject_cast<TTrackBar*>(Widget)) {
        Bar->SetMin(Def.Settings.Min);
        Bar->SetMax(Def.Settings.Max);
        // Whatever the range, the slider starts at 0.
        Bar->setValue(0);
    } else if (auto* Label = qobject_cast<QLabel*>(Widget)) {   // labels and static texts
        Label->setText(Text(Def.Text));
    } else if (auto* Button = qobject_cast<QAbstractButton*>(Widget)) {   // buttons and check boxes
        Button->setText(Text(Def.Text));
    } else if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
        Edit->setText(Text(Def.Text));
    } else if (auto* Scroll = qobject_cast<QScrollArea*>(Widget)) {
        Scroll->setFrameStyle(QFrame::NoFrame);
        // Not resizable, so Image1 keeps the size it is given and the scroll area scrolls over it.
        Scroll->setWidgetResizable(false);
    }
    if (Def.Settings.Bold) {
        QFont Font = Widget->font();
        Font.setBold(true);
        Widget->setFont(Font);
    }
    // Stored as dynamic properties: CkBoxOnOffHintsClick reads Hint, and the tab chain in
    // CreateControls reads TabOrder.
    Widget->setProperty("Hint", Text(Def.Hint));
    Widget->setProperty("TabOrder", Def.Tab);
}

bool ShowsHints(const QWidget* Widget)
{
    // Push buttons, line edits, combo boxes and static texts get tool tips; other controls, such
    // as check boxes, never do.
    return qobject_cast<const QPushButton*>(Widget) || qobject_cast<const QLineEdit*>(Widget)
           || qobject_cast<const QComboBox*>(Widget) || qobject_cast<const TStaticText*>(Widget);
}

QColor WindowColor()
{
    // The edit background colour; EditToFloat uses it to undo the error tint.
    return QApplication::palette().color(QPalette::Base);
}

void SetEditColor(QLineEdit* Edit, const QColor& Color)
{
    QPalette Palette = Edit->palette();
    Palette.setColor(QPalette::Base, Color);
    Edit->setPalette(Palette);
}

int Saturated(long long Value)
{
    // Clamps to the int range, so XBeg plus an indicator size cannot wrap around.
    return int(std::clamp<long long>(Value, INT_MIN, INT_MAX));
}

}  // namespace

QString ExeDir()
{
    // Checked on every call, so SetExeDir takes effect for later loads.
    return ExeDirOverride.isEmpty() ? QCoreApplication::applicationDirPath() : ExeDirOverride;
}

void SetExeDir(const QString& Dir)
{
    ExeDirOverride = Dir;
}

TForm1::TForm1(TPrompt& Prompt, QWidget* Parent) : QWidget(Parent), FPrompt(Prompt)
{
    Form1 = this;
    // Any draw of 1 or more becomes the largest long double below 1, so the result stays under 1.
    RandExt = [this] {
        const long double R = FUniform(FRandom);
        return R < 1.0L ? R : std::nextafter(1.0L, 0.0L);
    };

    setWindowTitle(Text("  Утилита для проектирования параметров и проверки индикаторов мгновенных значений"));
    TFont Font;   // Tahoma 8
    setFont(Font.ToQFont());
    setWindowIcon(ScopeBenchIcon());
    // With the minimum size equal to the design size, anchored controls never get smaller than
    // their design size.
    resize(DesignClientWidth, DesignClientHeight);
    setMinimumSize(DesignClientWidth, DesignClientHeight);
    move(196, 110);

    // Controls, dialog and timer must exist before BindHandlers connects to them.
    CreateControls();
    DlgOpenPicture1 = std::make_unique<TOpenPictureDialog>(FPrompt);
    Timer1 = new QTimer(this);
    Timer1->setInterval(200);
    BindHandlers();

    // Guarded: if the default picture fails to load, an error box appears and construction goes
    // on.
    Guarded([this] { FormCreate(); });
    // Started last, so the first tick finds the controls bound and the picture loaded.
    Timer1->start();
}

TForm1::~TForm1()
{
    // Stopped first, so no tick can run during teardown.
    Timer1->stop();
    Guarded([this] { FormDestroy(); });
    // The controls go after this body; nothing of theirs may reach a handler any more.
    for (QWidget* Control : std::as_const(FComponents))
        Control->blockSignals(true);
    // These callbacks capture this, so they must not outlive the window.
    Image1->OnMouseDown = nullptr;
    Image1->OnMouseMove = nullptr;
    Image1->OnMouseUp = nullptr;
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreateControls()
{
    // A parent must come earlier in the table; otherwise at() throws std::out_of_range.
    std::map<QString, QWidget*> ByName;
    for (const TControlDef& Def : ControlDefs) {
        QWidget* Parent = Def.Parent ? ByName.at(Text(Def.Parent)) : this;
        auto* Scroll = qobject_cast<QScrollArea*>(Parent);
        // A scroll area's child is made without a parent and handed over through setWidget, which
        // reparents it into the viewport.
        QWidget* Widget = Def.Create(*this, Scroll ? nullptr : Parent);
        Widget->setObjectName(Text(Def.Name));
        ApplySettings(Widget, Def);
        if (Scroll) {
            Scroll->setWidget(Widget);
        } else if (Def.Settings.Fill) {
            auto* Layout = new QVBoxLayout(Parent);
            Layout->setContentsMargins(0, 0, 0, 0);
            Layout->addWidget(Widget);
        }
        // Also applied to Fill children, whose layout later takes over their geometry.
        Widget->setGeometry(Def.Left, Def.Top, Def.Width, Def.Height);
        // Panel3 example: right margin 844 - (7 + 837) = 0 and bottom margin 531 - (208 + 328) =
        // -5.
        if (Def.Settings.Anchored)
            FAnchors.append({Widget, DesignClientWidth - (Def.Left + Def.Width),
                             DesignClientHeight - (Def.Top + Def.Height)});
        ByName[Widget->objectName()] = Widget;
        FComponents.append(Widget);
    }
    // Until a picture loads, the picture takes the control's design size, 177 by 121.
    Image1->Image()->SetWidth(177);
    Image1->Image()->SetHeight(121);

    // Tab order: the window's panels in their order, inside each its controls in theirs.
    std::function<QList<QWidget*>(QWidget*)> Chain = [&](QWidget* Parent) {
        QList<QWidget*> Children;
        for (QWidget* Control : std::as_const(FComponents))
            if (Control->parentWidget() == Parent && Control->property("TabOrder").toInt() >= 0)
                Children.append(Control);
        std::stable_sort(Children.begin(), Children.end(), [](QWidget* A, QWidget* B) {
            return A->property("TabOrder").toInt() < B->property("TabOrder").toInt();
        });
        QList<QWidget*> Result;
        for (QWidget* Control : Children) {
            if (Control->focusPolicy() & Qt::TabFocus)
                Result.append(Control);
            Result.append(Chain(Control));
        }
        return Result;
    };
    const QList<QWidget*> Order = Chain(this);
    // Linking each neighbouring pair builds one chain over all controls.
    for (qsizetype I = 1; I < Order.size(); ++I)
        setTabOrder(Order[I - 1], Order[I]);
}

std::function<void()> TForm1::Command(void (TForm1::*Handler)())
{
    // Erasing first lets the handler see and change the picture without the frame's dots. The hide
    // afterwards keeps a handler's redraw from showing the indicator in the middle of a drag.
    return [this, Handler] {
        Guarded([this, Handler] {
            EraseDragFrame();
            (this->*Handler)();
            KeepHiddenWhileDragging();
        });
    };
}

void TForm1::BindHandlers()
{
    // The wrappers take no arguments; Qt drops the signal's arguments, so each handler reads its
    // control's state itself.
    connect(CkBoxOnOffHints, &QCheckBox::toggled, this, Command(&TForm1::CkBoxOnOffHintsClick));
    connect(bttLoadPicture, &QPushButton::clicked, this, Command(&TForm1::bttLoadPictureClick));
    connect(bttSaveImg, &QPushButton::clicked, this, Command(&TForm1::bttSaveImgClick));
    connect(bttCreate, &QPushButton::clicked, this, Command(&TForm1::bttCreateClick));
    connect(bttFree, &QPushButton::clicked, this, Command(&TForm1::bttFreeClick));
    connect(bttStyle, &QPushButton::clicked, this, Command(&TForm1::bttStyleClick));
    connect(bttVisible, &QPushButton::clicked, this, Command(&TForm1::bttVisibleClick));
    connect(bttCompact, &QPushButton::clicked, this, Command(&TForm1::bttCompactClick));
    connect(bttTransporent, &QPushButton::clicked, this, Command(&TForm1::bttTransporentClick));
    connect(edName, &QLineEdit::textChanged, this, Command(&TForm1::edNameChange));
    connect(CbBoxWall, &QComboBox::activated, this, Command(&TForm1::CbBoxWallClick));
    connect(CbBoxSet, &QComboBox::activated, this, Command(&TForm1::CbBoxSetClick));
    connect(bttSet, &QPushButton::clicked, this, Command(&TForm1::bttSetClick));
    connect(trbarNumLPF, &QSlider::valueChanged, this, Command(&TForm1::trbarNumLPFChange));
    connect(trbarValue, &QSlider::valueChanged, this, Command(&TForm1::trbarValueChange));
    // Ticks skip Command, so they neither erase the frame nor hide the indicator.
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    // The mouse handlers draw and erase the frame themselves, so they are only guarded, not
    // wrapped in Command.
    Image1->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        Guarded([&] { Image1MouseDown(Button, Shift, X, Y); });
    };
    Image1->OnMouseMove = [this](Qt::KeyboardModifiers Shift, int X, int Y) {
        Guarded([&] { Image1MouseMove(Shift, X, Y); });
    };
    Image1->OnMouseUp = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        Guarded([&] { Image1MouseUp(Button, Shift, X, Y); });
    };
}

// Nothing a handler throws reaches Qt's event loop; std::exception texts are shown as they are,
// anything else as a fixed message.
void TForm1::Guarded(const std::function<void()>& Body) noexcept
{
    try {
        Body();
    } catch (const std::exception& Error) {
        ShowError(QString::fromUtf8(Error.what()));
    } catch (...) {
        ShowError(Text("Неизвестная ошибка"));
    }
}

void TForm1::ShowError(const QString& Text) noexcept
{
    // While one error box is open, the errors of ticks arriving under it are not stacked on it.
    if (FReporting)
        return;
    FReporting = true;
    // A failing error box is swallowed so the function stays noexcept and FReporting is always
    // reset.
    try {
        FPrompt.ErrorBox(Text);
    } catch (...) {
    }
    FReporting = false;
}

void TForm1::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    for (const TAnchor& Anchor : std::as_const(FAnchors)) {
        const QRect Place = Anchor.Control->geometry();
        // Panel3 at a height of 600: 600 - (-5) - 208 = 397. The max keeps a size from going below
        // zero.
        Anchor.Control->resize(std::max(0, width() - Anchor.RightMargin - Place.left()),
                               std::max(0, height() - Anchor.BottomMargin - Place.top()));
    }
}

void TForm1::SetImageSizeToPicture()
{
    TImage* Image = Image1->Image();
    // The control takes the loaded picture's size, so the scroll area shows all of it.
    Image->SetHeight(Image->Picture().Height());
    Image->SetWidth(Image->Picture().Width());
}

// ---- Start, end, hints and the picture ----

void TForm1::FormCreate()
{
    LoadSaveImage = std::make_unique<TLoadSaveImage>(FPrompt);
    // If loading fails, the control keeps its 177 by 121 design size.
    if (LoadSaveImage->LoadImage(ExeDir() + QStringLiteral("/PICTUREs/Default.jpg"), Image1->Image()))
        SetImageSizeToPicture();
}

void TForm1::FormDestroy()
{
    // The frame is erased before the indicator goes away, so no dots stay in the picture.
    EraseDragFrame();
    // Frees the indicator if there is one; otherwise it clears the position and value fields.
    bttFreeClick();
    LoadSaveImage.reset();
    // The next window of this program starts from the same state as the first.
    Dragging = false;
    FrameShown = false;
    XBeg = 0;
    YBeg = 0;
    FrameRect = TRect();
}

void TForm1::CkBoxOnOffHintsClick()
{
    const bool Show = CkBoxOnOffHints->isChecked();
    // Unchecking sets empty tool tips, which hides them.
    for (QWidget* Control : std::as_const(FComponents))
        if (ShowsHints(Control))
            Control->setToolTip(Show ? Control->property("Hint").toString() : QString());
}

void TForm1::bttLoadPictureClick()
{
    if (!LoadSaveImage)
        return;
    DlgOpenPicture1->InitialDir = ExeDir() + QStringLiteral("/PICTUREs");
    DlgOpenPicture1->Filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg");
    // Returns when the dialog is cancelled.
    if (!DlgOpenPicture1->Execute())
        return;
    // The indicator goes off the picture before the picture is replaced: shown over the new
    // one, it would otherwise write the old picture's pixels back into it.
    const bool WasShown = Scope && Scope->Visible();
    if (WasShown)
        Scope->SetVisible(false);
    // The indicator is shown again also when loading throws, and the exception then goes on to
    // Guarded.
    try {
        if (LoadSaveImage->LoadImage(DlgOpenPicture1->FileName, Image1->Image()))
            SetImageSizeToPicture();
    } catch (...) {
        if (WasShown && Scope)
            Scope->SetVisible(true);
        throw;
    }
    if (WasShown && Scope)
        Scope->SetVisible(true);
}

void TForm1::bttSaveImgClick()
{
    if (LoadSaveImage)
        LoadSaveImage->SaveImageWithDialog(Image1->Image());
}

// ---- Editing commands ----

bool TForm1::EditToFloat(QLineEdit* Edit, long double& Value)
{
    // Reset first, so a successful parse removes an earlier error tint.
    SetEditColor(Edit, WindowColor());
    long double Number = 0;
    if (StrToFloat(Edit->text(), Number)) {
        Value = Number;
        return true;
    }
    // On failure Value stays unchanged, the field turns pink and a message box appears.
    SetEditColor(Edit, QColor(255, 200, 200));
    FPrompt.MessageBox(Text("Не могу преобразовать в цифру"));
    return false;
}

void TForm1::ShowPropertyValue()
{
    // The field stays empty when there is no indicator or when the typed item text matches no
    // entry.
    edSet->clear();
    if (!Scope)
        return;
    long double Value = 0;
    // Cases follow the item order of CbBoxSet.
    switch (ItemIndex(CbBoxSet)) {
    case 0: Value = Scope->MinValue(); break;
    case 1: Value = Scope->EndNegBound(); break;
    case 2: Value = Scope->BegNegBound(); break;
    case 3: Value = Scope->MaxValue(); break;
    case 4: Value = Scope->EndPosBound(); break;
    case 5: Value = Scope->BegPosBound(); break;
    default: return;
    }
    edSet->setText(FloatToStr(Value));
}

void TForm1::bttCreateClick()
{
    if (Scope)
        return;
    TImage* Image = Image1->Image();
    switch (ItemIndex(CbBoxScopes)) {
    // Every kind starts at picture point 170,100 in a 170 by 100 size, and the position fields
    // below show the same numbers.
    case 0: Scope = std::make_unique<TLineScope>(Image, 170, 100); break;
    case 1: Scope = std::make_unique<TRingScope>(Image, 170, 100); break;
    case 2: Scope = std::make_unique<TSwitchScope>(Image, 170, 100); break;
    default: return;
    }
    Scope->SetMaxValue(50);
    Scope->SetMinValue(-50);
    // With the range -50..50 the bounds become 45 and 35 above zero, and -45 and -35 below it.
    Scope->SetEndPosBound(Scope->MaxValue() * 0.9L);
    Scope->SetBegPosBound(Scope->MaxValue() * 0.7L);
    Scope->SetEndNegBound(Scope->MinValue() * 0.9L);
    Scope->SetBegNegBound(Scope->MinValue() * 0.7L);
    Scope->SetStyle(2);
    Scope->SetName(Text("Инд. №0"));
    stxtXBeg->setText(QStringLiteral("170"));
    stxtYBeg->setText(QStringLiteral("100"));
    ShowPropertyValue();
    // The slider goes 10% beyond the range: Round(55) = 55 and Round(-55) = -55.
    trbarValue->SetMax(Round(Scope->MaxValue() * 1.1L));
    trbarValue->SetMin(Round(Scope->MinValue() * 1.1L));
}

void TForm1::bttFreeClick()
{
    if (Scope) {
        // Freeing leaves the position fields as they are; a second click with no indicator clears
        // them.
        Scope.reset();
        // A drag cannot outlive its indicator.
        Dragging = false;
        // Back to copy mode, so later drawing on the canvas no longer inverts pixels.
        Image1->Image()->Canvas().Pen().SetMode(pmCopy);
        return;
    }
    stxtXBeg->clear();
    stxtYBeg->clear();
    edSet->clear();
}

void TForm1::bttStyleClick()
{
    if (Scope)
        Scope->SetStyle(Scope->Style() == 2 ? 3 : 2);
}

void TForm1::bttVisibleClick()
{
    if (Scope)
        Scope->SetVisible(!Scope->Visible());
}

void TForm1::bttCompactClick()
{
    if (!Scope)
        return;
    Scope->SetCompact(!Scope->Compact());
    // Redrawn at once so the new compactness shows.
    Scope->Redraw();
}

void TForm1::bttTransporentClick()
{
    if (Scope)
        Scope->SetTransparent(!Scope->Transparent());
}

void TForm1::edNameChange()
{
    if (Scope)
        Scope->SetName(edName->text());
}

void TForm1::CbBoxWallClick()
{
    if (!Scope)
        return;
    const int Item = ItemIndex(CbBoxWall);
    // Typed text that matches no item gives -1, which is out of range and ignored.
    if (Item >= vcOff && Item <= vcTolerance)
        Scope->SetControlMode(TValueControl(Item));
}

void TForm1::CbBoxSetClick()
{
    ShowPropertyValue();
}

void TForm1::bttSetClick()
{
    if (!Scope)
        return;
    long double Value = 0;
    if (!EditToFloat(edSet, Value))
        return;
    switch (ItemIndex(CbBoxSet)) {
    case 0:
        Scope->SetMinValue(Value);
        // The minimum and the maximum also move the slider range, 10% beyond the new value.
        trbarValue->SetMin(Round(Value * 1.1L));
        break;
    case 1: Scope->SetEndNegBound(Value); break;
    case 2: Scope->SetBegNegBound(Value); break;
    case 3:
        Scope->SetMaxValue(Value);
        trbarValue->SetMax(Round(Value * 1.1L));
        break;
    case 4: Scope->SetEndPosBound(Value); break;
    case 5: Scope->SetBegPosBound(Value); break;
    default: break;
    }
    // Read back, so the field shows the value the indicator actually holds.
    ShowPropertyValue();
}

void TForm1::trbarNumLPFChange()
{
    if (!Scope)
        return;
    Scope->SetFilterLength(trbarNumLPF->value());
    // Shows the length the indicator reports, which can differ from the slider position.
    ftxtNumLPF->setText(QString::number(Scope->GetFilterLength()));
}

// ---- Test signal ----

void TForm1::trbarValueChange()
{
    if (!Scope)
        return;
    const int Position = trbarValue->value();
    long double Value = Position;
    if (CheckBox1->isChecked()) {
        const long double R = RandExt();
        // The noise factor lies in [0.95, 1.05): at position 20, R = 0 gives 19 and R = 0.5 gives
        // 20. The label shows the plain position.
        Value = (R * 0.1L - 0.05L + 1.0L) * Position;
    }
    Scope->SetValue(Value);
    stxtValue->setText(QString::number(Position));
}

void TForm1::Timer1Timer()
{
    // Every 200 ms the slider value is sent again, with fresh noise while the check box is on.
    trbarValueChange();
}

// ---- Mouse placement ----

void TForm1::DrawDragFrame(const TRect& R)
{
    // Dotted and not-xor: the dots invert the picture, the inside stays, and drawing the
    // same frame again restores every pixel.
    TCanvas& Canvas = Image1->Image()->Canvas();
    Canvas.Pen().SetColor(clBlack);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetStyle(psDot);
    Canvas.Pen().SetMode(pmNotXor);
    // A clear brush leaves the inside of the rectangle untouched.
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Rectangle(R);
}

void TForm1::EraseDragFrame()
{
    // Without this check a second erase would draw the frame back.
    if (!FrameShown)
        return;
    DrawDragFrame(FrameRect);
    FrameShown = false;
}

void TForm1::KeepHiddenWhileDragging()
{
    if (!Dragging || !Scope)
        return;
    // Only hidden while Dragging is set and an indicator exists.
    if (Scope->Visible())
        Scope->SetVisible(false);
    // A blinking switch would show itself under the frame and save the frame's dots with
    // the picture; it blinks again once it is placed.
    if (auto* Switch = dynamic_cast<TSwitchScope*>(Scope.get()); Switch && Switch->BlinkTimer())
        Switch->BlinkTimer()->stop();
}

void TForm1::Image1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    if (!Scope)
        return;
    // Another button during a drag: the frame goes before the drag starts afresh.
    EraseDragFrame();
    // Hidden for the whole drag; the release shows it again even if it was hidden before.
    Scope->SetVisible(false);
    Dragging = true;
    XBeg = X;
    YBeg = Y;
    TCanvas& Canvas = Image1->Image()->Canvas();
    Canvas.Pen().SetStyle(psDot);
    Canvas.Pen().SetMode(pmNotXor);
    // Nothing is drawn until the first move to a new point.
    FrameShown = false;
    KeepHiddenWhileDragging();
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    if (!Scope || !Dragging)
        return;
    // A move to the same pixel changes nothing, so no redraw.
    if (X == XBeg && Y == YBeg)
        return;
    EraseDragFrame();
    // The frame's top-left corner follows the mouse, and its size is the indicator's size.
    XBeg = X;
    YBeg = Y;
    // Example: XBeg = 2147483600 and width 170 give a right edge clamped to INT_MAX instead of a
    // wrapped negative value.
    FrameRect = Rect(XBeg, YBeg, Saturated((long long)XBeg + Scope->Width()),
                     Saturated((long long)YBeg + Scope->Height()));
    DrawDragFrame(FrameRect);
    FrameShown = true;
    stxtXBeg->setText(QString::number(XBeg));
    stxtYBeg->setText(QString::number(YBeg));
}

void TForm1::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (!Scope)
        return;
    // A click without a move places the indicator at the point where the button went down.
    Dragging = false;
    EraseDragFrame();
    Image1->Image()->Canvas().Pen().SetMode(pmCopy);
    Scope->SetPosition(XBeg, YBeg);
    Scope->SetVisible(true);
}

// ---- Icon ----

QIcon ScopeBenchIcon()
{
    // The icon is drawn at run time in five sizes.
    QIcon Icon;
    for (const int Size : {16, 24, 32, 48, 64}) {
        QPixmap Pixmap(Size, Size);
        Pixmap.fill(Qt::transparent);
        QPainter Painter(&Pixmap);
        Painter.setRenderHint(QPainter::Antialiasing);
        const qreal S = Size;
        const QRectF Face(S * 0.06, S * 0.06, S * 0.88, S * 0.88);
        Painter.setPen(QPen(QColor(40, 40, 48), std::max(1.0, S / 24)));
        Painter.setBrush(QColor(160, 180, 200));
        Painter.drawEllipse(Face);
        // The value arc: green from 3 o'clock up and round, a warning stretch in yellow.
        const QRectF Arc = Face.adjusted(S * 0.12, S * 0.12, -S * 0.12, -S * 0.12);
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(QColor(0, 128, 0), S * 0.12, Qt::SolidLine, Qt::FlatCap));
        // Angles are in sixteenths of a degree, counter-clockwise from 3 o'clock: green from 0° to
        // 150°, yellow from 150° to 190°.
        Painter.drawArc(Arc, 0, 150 * 16);
        Painter.setPen(QPen(QColor(255, 255, 0), S * 0.12, Qt::SolidLine, Qt::FlatCap));
        Painter.drawArc(Arc, 150 * 16, 40 * 16);
        // The needle.
        const QPointF Centre = Face.center();
        Painter.setPen(QPen(QColor(200, 0, 0), std::max(1.0, S / 16), Qt::SolidLine, Qt::RoundCap));
        // The needle points from the centre to the upper left.
        Painter.drawLine(Centre, Centre + QPointF(-S * 0.30, -S * 0.18));
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(QColor(40, 40, 48));
        Painter.drawEllipse(Centre, S * 0.06, S * 0.06);
        Painter.end();
        Icon.addPixmap(Pixmap);
    }
    return Icon;
}
