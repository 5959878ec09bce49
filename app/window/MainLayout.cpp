// The window's layout: the table of its controls, their tab order, and the controls that
// grow with the window.
#include "app/window/Main.h"
#include "app/Utf8Text.h"
#include "scopes/ScopeKinds.h"

#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace {

// Instantiated once per form member, so each table row can hold a plain function pointer. The
// control type is deduced from the member's pointee type. The new control is stored in that member
// and returned as a QWidget.
template <auto Member> QWidget* Make(TForm1& Form, QWidget* Parent)
{
    using Control = std::remove_pointer_t<std::remove_reference_t<decltype(Form.*Member)>>;
    // Parent is nullptr when the row's parent is a scroll area; CreateControls then hands the
    // widget to that area with setWidget.
    auto* Widget = new Control(Parent);
    Form.*Member = Widget;
    return Widget;
}

// One control of the window as the layout describes it.
struct TControlDef {
    // Becomes the widget's objectName and the key under which later rows name it as their parent.
    const char* Name;
    QWidget* (*Create)(TForm1&, QWidget*);
    // Must name a row earlier in the table: CreateControls looks it up with std::map::at, which
    // throws std::out_of_range for a name not yet created.
    const char* Parent;  // nullptr: the window
    // Orders siblings under the same parent, and equal values keep table order. In Panel1 the
    // chain starts bttStyle (0), bttVisible (1), bttCompact (2), bttTransporent (3), edName (4).
    int Tab;             // -1: takes no part in the tab order
    // Geometry inside the parent. For anchored rows these numbers also fix the right and bottom
    // margins kept on resize.
    int Left, Top, Width, Height;
    // A panel's caption, a label's or button's text, or a combo box's edit text when not empty.
    const char* Text = "";
    const char* Hint = "";
    struct {
        // Used only when ItemList is null; a leading space in each item is kept.
        const char* Items = nullptr;          // list items, separated by '|'
        QStringList (*ItemList)() = nullptr;  // list items made when the window is
        int ItemIndex = -1;
        int Min = 0, Max = 0;  // track bar range; the position starts at 0
        bool Bold = false;
        bool Anchored = false;  // grows with the window
        bool Fill = false;      // fills its parent inside the parent's frame
    } Settings = {};
};

// The indicator kinds as the window lists them.
QStringList ScopeKindItems()
{
    // Items follow the order of ScopeKinds(), so a combo index is also an index into that table,
    // as CreateIndicator uses it. ItemText is read as Latin-1.
    QStringList Items;
    for (const TScopeKindRow& Row : ScopeKinds())
        Items.append(QString::fromLatin1(Row.ItemText));
    return Items;
}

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
    {"CbBoxScopes", &Make<&TForm1::CbBoxScopes>, "Panel1", 12, 130, 74, 160, 21, "",
     "Выбрать тип индикатора для создания его объекта ",
     {.ItemList = &ScopeKindItems, .ItemIndex = 1}},  // the ring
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
    // The picture area ends at the client area's bottom edge, so its scroll bar is always seen.
    {"Panel3", &Make<&TForm1::Panel3>, nullptr, 2, 7, 208, 837, 323, "Panel3", "", {.Anchored = true}},
    {"ScrollBox1", &Make<&TForm1::ScrollBox1>, "Panel3", 0, 1, 1, 835, 321, "", "", {.Fill = true}},
    {"Image1", &Make<&TForm1::Image1>, "ScrollBox1", -1, 0, 0, 177, 121},
};
// clang-format on

// Applies what the layout says beyond kind, parent and place.
void ApplySettings(QWidget* Widget, const TControlDef& Def)
{
    // Only the first matching cast applies its settings; bold text, hint and tab order below apply
    // to every kind.
    if (auto* Panel = qobject_cast<TFramePanel*>(Widget)) {
        Panel->SetCaption(Text(Def.Text));
    } else if (auto* Box = qobject_cast<QComboBox*>(Widget)) {
        // Typing changes only the shown text; NoInsert keeps it out of the item list.
        Box->setEditable(true);
        Box->setInsertPolicy(QComboBox::NoInsert);
        // The '|' string of CbBoxWall gives three items, for example.
        Box->addItems(Def.Settings.ItemList ? Def.Settings.ItemList() : Text(Def.Settings.Items).split(u'|'));
        Box->setCurrentIndex(Def.Settings.ItemIndex);
        if (*Def.Text)  // else the chosen item's text
            Box->setEditText(Text(Def.Text));
    } else if (auto* Bar = qobject_cast<TTrackBar*>(Widget)) {
        Bar->SetMin(Def.Settings.Min);
        Bar->SetMax(Def.Settings.Max);
        // Set after the range, so trbarValue (-30…30) starts in its middle and trbarNumLPF (0…20)
        // starts at its minimum.
        Bar->setValue(0);
    } else if (auto* Label = qobject_cast<QLabel*>(Widget)) {  // labels and static texts
        Label->setText(Text(Def.Text));
    } else if (auto* Button = qobject_cast<QAbstractButton*>(Widget)) {  // buttons and check boxes
        Button->setText(Text(Def.Text));
        // Enter presses a focused button as Space does (outside a dialog only this makes it so).
        if (auto* Push = qobject_cast<QPushButton*>(Widget))
            Push->setAutoDefault(true);
    } else if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
        Edit->setText(Text(Def.Text));
    } else if (auto* Scroll = qobject_cast<QScrollArea*>(Widget)) {
        // Not resizable: the scrolled widget keeps its own size, and scroll bars appear once it is
        // larger than the area.
        Scroll->setFrameStyle(QFrame::NoFrame);
        Scroll->setWidgetResizable(false);
    }
    if (Def.Settings.Bold) {
        QFont Font = Widget->font();
        Font.setBold(true);
        Widget->setFont(Font);
    }
    // Stored as dynamic properties; ChainTabOrder reads TabOrder back, and -1 keeps a control out
    // of the chain.
    Widget->setProperty("Hint", Text(Def.Hint));
    Widget->setProperty("TabOrder", Def.Tab);
}

}  // namespace

// Rows are created in table order, each under its named parent or under ClientArea. ClientArea
// must already exist, since CreateBars makes it first.
void TForm1::CreateControls()
{
    std::map<QString, QWidget*> ByName;
    for (const TControlDef& Def : ControlDefs) {
        QWidget* Parent = Def.Parent ? ByName.at(Text(Def.Parent)) : ClientArea;
        // A child of a scroll area is created without a parent; setWidget then puts it into the
        // area's viewport.
        auto* Scroll = qobject_cast<QScrollArea*>(Parent);
        QWidget* Widget = Def.Create(*this, Scroll ? nullptr : Parent);
        Widget->setObjectName(Text(Def.Name));
        ApplySettings(Widget, Def);
        if (Scroll) {
            Scroll->setWidget(Widget);
        } else if (Def.Settings.Fill) {
            // A zero-margin layout makes the child follow its parent's size, as ScrollBox1 follows
            // Panel3.
            auto* Layout = new QVBoxLayout(Parent);
            Layout->setContentsMargins(0, 0, 0, 0);
            Layout->addWidget(Widget);
        }
        Widget->setGeometry(Def.Left, Def.Top, Def.Width, Def.Height);
        // Margins are taken against the design client size. Panel3 (left 7, width 837) keeps
        // DesignClientWidth − 844 to its right edge.
        if (Def.Settings.Anchored)
            FAnchors.append(
                {Widget, DesignClientWidth - (Def.Left + Def.Width), DesignClientHeight - (Def.Top + Def.Height)});
        // A later row with the same name would replace the earlier one as a parent.
        ByName[Widget->objectName()] = Widget;
        // Kept in table order; ChainTabOrder walks this list, so table order breaks ties.
        FComponents.append(Widget);
    }
    // Matches Image1's table geometry.
    Image1->Image()->SetWidth(177);
    Image1->Image()->SetHeight(121);

    // Runs only once every control exists, because setTabOrder needs both widgets.
    ChainTabOrder();
}

// The window's panels in their order, inside each its controls in theirs.
void TForm1::ChainTabOrder()
{
    // Collects the parent's children that have a tab value of zero or more, sorted by it. Each
    // child is followed by its own chain, so a panel's controls come right after the panel. A
    // child without TabFocus is left out itself, but its children are still walked.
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
    const QList<QWidget*> Order = Chain(ClientArea);
    // Links each control to the next. With fewer than two controls nothing is linked.
    for (qsizetype I = 1; I < Order.size(); ++I)
        setTabOrder(Order[I - 1], Order[I]);
}

// CreateBars installs this filter on ClientArea. Passing the event on afterwards keeps it from
// being consumed.
bool TForm1::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ClientArea && Event->type() == QEvent::Resize)
        FollowClientSize();
    return QWidget::eventFilter(Watched, Event);
}

// Keeps each anchored control's right and bottom margins. If ClientArea grows 100 pixels wider,
// Panel3 grows 100 pixels wider. Sizes stop at 0.
void TForm1::FollowClientSize()
{
    for (const TAnchor& Anchor : std::as_const(FAnchors)) {
        const QRect Place = Anchor.Control->geometry();
        Anchor.Control->resize(std::max(0, ClientArea->width() - Anchor.RightMargin - Place.left()),
                               std::max(0, ClientArea->height() - Anchor.BottomMargin - Place.top()));
    }
}
