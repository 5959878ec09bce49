// The commands on the selection in the menus: copy, paste, delete, raise and lower in «Правка»,
// lining up and spacing out in «Расположение» (app/commands/EditCommands.h).
#include "app/window/Main.h"
#include "app/window/MenuAction.h"
#include "app/Utf8Text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// Adds the copy, paste, delete, raise and lower items to Edit, builds the «Расположение» menu from
// the table below, connects each item to the commands, adds the actions to the window as well, and
// sets their first enabled state.
void TForm1::CreateSelectionCommands(QMenu* Edit)
{
    Edit->addSeparator();
    // A focused text box takes Ctrl+C, Ctrl+V and Delete for itself first (shortcut override).
    actCopy = AddAction(Edit, "actCopy", "Копировать", QKeySequence::Copy);
    actPaste = AddAction(Edit, "actPaste", "Вставить", QKeySequence::Paste);
    actDelete = AddAction(Edit, "actDelete", "Удалить", QKeySequence::Delete);
    actRaise = AddAction(Edit, "actRaise", "Поднять", QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    actLower = AddAction(Edit, "actLower", "Опустить", QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    connect(actCopy, &QAction::triggered, this, Command(&TEditCommands::CopyClick));
    connect(actPaste, &QAction::triggered, this, Command(&TEditCommands::PasteClick, "вставку"));
    connect(actDelete, &QAction::triggered, this, Command(&TEditCommands::DeleteSelectionClick, "удаление"));
    connect(actRaise, &QAction::triggered, this, Command(&TEditCommands::RaiseSelectionClick, "смену порядка"));
    connect(actLower, &QAction::triggered, this, Command(&TEditCommands::LowerSelectionClick, "смену порядка"));

    QMenu* Arrange = MenuBar1->addMenu(Text("&Расположение"));
    const struct {
        // A pointer to member, so the loop can store each new action in its own field of the form.
        QAction* TForm1::*Action;
        const char* Name;
        const char* Caption;
        TArrange How;
    } Items[] = {
        {&TForm1::actAlignLeft, "actAlignLeft", "По левому краю", TArrange::Left},
        {&TForm1::actAlignRight, "actAlignRight", "По правому краю", TArrange::Right},
        {&TForm1::actAlignTop, "actAlignTop", "По верхнему краю", TArrange::Top},
        {&TForm1::actAlignBottom, "actAlignBottom", "По нижнему краю", TArrange::Bottom},
        {&TForm1::actAlignCentreAcross, "actAlignCentreAcross", "По центру по горизонтали", TArrange::CentreAcross},
        {&TForm1::actAlignCentreDown, "actAlignCentreDown", "По центру по вертикали", TArrange::CentreDown},
        {&TForm1::actSpreadAcross, "actSpreadAcross", "Распределить по горизонтали", TArrange::SpreadAcross},
        {&TForm1::actSpreadDown, "actSpreadDown", "Распределить по вертикали", TArrange::SpreadDown},
    };
    for (const auto& Item : Items) {
        // The separator goes before SpreadAcross, so the two spreading items form a group after
        // the six alignments; this depends on SpreadAcross coming first of the two in the table.
        if (Item.How == TArrange::SpreadAcross)
            Arrange->addSeparator();
        QAction* Action = AddAction(Arrange, Item.Name, Item.Caption);
        this->*Item.Action = Action;
        const TArrange How = Item.How;
        // Items that need more than two indicators are labelled «распределение», the others
        // «выравнивание».
        const QString Step = Text(ArrangeMinimum(How) > 2 ? "распределение" : "выравнивание");
        connect(Action, &QAction::triggered, this,
                [this, How, Step] { RunCommand([&] { FCommands.ArrangeSelection(How); }, Step); });
        addAction(Action);
    }
    addActions({actCopy, actPaste, actDelete, actRaise, actLower});
    ShowSelectionState();
}

void TForm1::ShowSelectionState()
{
    // Does nothing before the actions or the panel exist.
    if (!actCopy || !FPanel)
        return;
    // Copy, delete, raise and lower need only an open scope, not a selection; paste is not touched
    // here.
    const bool Any = Scope != nullptr;
    const int Count = int(FSelected.size());
    for (QAction* Action : {actCopy, actDelete, actRaise, actLower})
        Action->setEnabled(Any);
    for (QAction* Action :
         {actAlignLeft, actAlignRight, actAlignTop, actAlignBottom, actAlignCentreAcross, actAlignCentreDown})
        Action->setEnabled(Any && Count >= ArrangeMinimum(TArrange::Left));
    for (QAction* Action : {actSpreadAcross, actSpreadDown})
        Action->setEnabled(Any && Count >= ArrangeMinimum(TArrange::SpreadAcross));
}
