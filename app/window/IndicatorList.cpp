/*
 * Keeps a tool window's table in step with the panel's indicators and turns the user's actions
 * into handler calls. Refresh rewrites every row from the panel, selects the current indicator,
 * and fills the edit and source parts below. Selection, in-place id edits and the buttons reach
 * the handlers. The FRefreshing flag stops Refresh's own changes from coming back as user actions.
 * Each id cell keeps the row's id as item data, so a row is always named by the id it was filled
 * with.
 */
#include "app/window/IndicatorList.h"

#include "app/window/CurrentIndicatorEdit.h"
#include "app/window/SourceFields.h"
#include "design/ScopeFromDesign.h"
#include "panel/Panel.h"
#include "scopes/ScopeKinds.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The kind's name from its row of the table; an indicator of no kind the table knows is «другой».
QString KindText(const TCustomScope& Scope)
{
    const std::optional<TScopeKind> Kind = ScopeKindOf(Scope);
    // No kind at all, or a kind missing from the table, both give «другой».
    const TScopeKindRow* Row = Kind ? FindScopeKind(*Kind) : nullptr;
    return Row ? QString::fromUtf8(Row->KindName) : QStringLiteral("другой");
}

QPushButton* Button(QWidget* Parent, const char* Name, const char* Text, const char* Hint)
{
    // Texts are taken as UTF-8, since the callers pass Russian literals.
    auto* Result = new QPushButton(QString::fromUtf8(Text), Parent);
    Result->setObjectName(QString::fromUtf8(Name));
    Result->setToolTip(QString::fromUtf8(Hint));
    return Result;
}

}  // namespace

TIndicatorList::TIndicatorList(const TPanel& Panel, QWidget* Parent) : QWidget(Parent, Qt::Tool), FPanel(Panel)
{
    setObjectName(QStringLiteral("IndicatorList"));
    setWindowTitle(QStringLiteral("Индикаторы"));
    // The three columns follow TColumn's order: id, kind, name.
    Table = new QTableWidget(0, 3, this);
    Table->setObjectName(QStringLiteral("tblIndicators"));
    Table->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Вид"), QStringLiteral("Имя")});
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->horizontalHeader()->setSectionResizeMode(colKind, QHeaderView::ResizeToContents);
    Table->setWordWrap(false);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the id cell is editable, because SetCell flags the other cells without ItemIsEditable,
    // so these triggers only start id edits.
    Table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::SelectedClicked);
    bttUp = Button(this, "bttUp", "Выше", "Поднять индикатор: рисовать его поверх следующего");
    bttDown = Button(this, "bttDown", "Ниже", "Опустить индикатор: рисовать его под предыдущим");
    bttDelete = Button(this, "bttDelete", "Удалить", "Удалить индикатор");

    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(bttUp);
    Buttons->addWidget(bttDown);
    Buttons->addStretch(1);
    Buttons->addWidget(bttDelete);
    Source = new TSourceFields(this);
    auto* Layout = new QVBoxLayout(this);
    CurrentEdit = new TCurrentIndicatorEdit(this);
    Layout->addWidget(Table, 1);
    Layout->addWidget(CurrentEdit);
    Layout->addLayout(Buttons);
    Layout->addWidget(Source);
    resize(420, 520);

    connect(Table, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(Table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) { ItemChanged(Item); });
    connect(bttUp, &QPushButton::clicked, this, [this] { Act([this](const QString& Id) { Raise(Id, 1); }); });
    connect(bttDown, &QPushButton::clicked, this, [this] { Act([this](const QString& Id) { Raise(Id, -1); }); });
    connect(bttDelete, &QPushButton::clicked, this, [this] {
        Act([this](const QString& Id) {
            if (OnDelete)
                OnDelete(Id);
        });
    });
    // This first Refresh fills the rows; the handlers are still unset, and FRefreshing keeps the
    // selection it makes from reaching them anyway.
    Refresh();
}

void TIndicatorList::Refresh()
{
    // Setting cells and selecting a row raise itemChanged and itemSelectionChanged. While this
    // flag is set, ItemChanged and SelectionChanged ignore them.
    FRefreshing = true;
    const int Count = FPanel.Count();
    // Rows are kept where they can be: an edit being committed still holds its item.
    Table->setRowCount(Count);
    for (int Row = 0; Row < Count; ++Row) {
        const TCustomScope& Scope = FPanel.At(Row);
        SetCell(Row, colId, FPanel.IdAt(Row));
        SetCell(Row, colKind, KindText(Scope));
        SetCell(Row, colName, Scope.Name());
    }
    // IndexOf gives -1 when the panel has no current indicator, which clears the selection and
    // disables every button.
    const int Current = FPanel.IndexOf(FPanel.Current());
    if (Current >= 0)
        Table->selectRow(Current);
    else
        Table->clearSelection();
    // NoUpdate moves the current cell without touching the selection just made. With no current
    // indicator the cell goes to (-1, -1).
    Table->setCurrentCell(Current, Current >= 0 ? colId : -1, QItemSelectionModel::NoUpdate);
    // Rows are in painting order, so raising moves towards the last row. Example: with 3 rows and
    // the current in row 2, Up is off and Down is on.
    bttUp->setEnabled(Current >= 0 && Current < Count - 1);
    bttDown->setEnabled(Current > 0);
    bttDelete->setEnabled(Current >= 0);
    CurrentEdit->Refresh(FPanel.Current());
    const QString CurrentId = FPanel.CurrentId();
    QStringList Devices;
    for (const TDeviceDesign& D : FPanel.Devices())
        Devices << D.Id;
    // The device list is set before the source, so the source fields have the device ids to choose
    // from.
    Source->ShowDevices(Devices);
    Source->ShowSource(CurrentId, SourceTexts(FPanel.Source(CurrentId)));
    FRefreshing = false;
}

QString TIndicatorList::SelectedId() const
{
    const QList<QTableWidgetItem*> Selected = Table->selectedItems();
    for (QTableWidgetItem* Item : Selected)
        if (Item->column() == colId)
            return Item->data(Qt::UserRole).toString();
    return QString();
}

void TIndicatorList::SetCell(int Row, TColumn Column, const QString& Text)
{
    QTableWidgetItem* Item = Table->item(Row, Column);
    if (!Item) {
        Item = new QTableWidgetItem;
        Item->setFlags(Column == colId ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                                       : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        Table->setItem(Row, Column, Item);
    }
    Item->setText(Text);
    // The id the row stands for, whatever the cell's text becomes while it is edited.
    if (Column == colId)
        Item->setData(Qt::UserRole, Text);
}

void TIndicatorList::SelectionChanged()
{
    const QString Id = SelectedId();
    if (!FRefreshing && !Id.isEmpty() && OnSelect)
        OnSelect(Id);
}

void TIndicatorList::ItemChanged(QTableWidgetItem* Item)
{
    if (FRefreshing || Item->column() != colId)
        return;
    const QString Id = Item->data(Qt::UserRole).toString();
    // An unchanged text calls no handler.
    if (Item->text() != Id && OnRename)
        OnRename(Id, Item->text());
    // A refused id goes back to the one the indicator has.
    Refresh();
}

void TIndicatorList::Raise(const QString& Id, int Steps)
{
    if (OnRaise)
        OnRaise(Id, Steps);
}

void TIndicatorList::Act(const std::function<void(const QString&)>& Handler)
{
    const QString Id = SelectedId();
    // With no row selected the button does nothing.
    if (!Id.isEmpty())
        Handler(Id);
}
