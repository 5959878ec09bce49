#pragma once

#include <QWidget>

#include <functional>

class QPushButton;
class TCurrentIndicatorEdit;
class QTableWidget;
class QTableWidgetItem;
class TPanel;
class TSourceFields;

// The panel's indicators in a tool window of its own, in painting order (the first painted in
// the first row): id, kind and name of each, the current one selected. The id is edited in place.
// What the user asks for goes to the handlers; the rows follow the panel on Refresh.
class TIndicatorList : public QWidget {
    Q_OBJECT
public:
    TIndicatorList(const TPanel& Panel, QWidget* Parent);

    enum TColumn { colId, colKind, colName };

    QTableWidget* Table = nullptr;
    QPushButton* bttUp = nullptr;
    QPushButton* bttDown = nullptr;
    QPushButton* bttDelete = nullptr;
    // The current indicator's units and place, under the table.
    TCurrentIndicatorEdit* CurrentEdit = nullptr;
    TSourceFields* Source = nullptr;  // the current indicator's source

    std::function<void(const QString& Id)> OnSelect;
    std::function<void(const QString& Id, const QString& NewId)> OnRename;
    std::function<void(const QString& Id, int Steps)> OnRaise;  // up: towards the top
    std::function<void(const QString& Id)> OnDelete;

    void Refresh();
    QString SelectedId() const;  // empty: no row

private:
    void SetCell(int Row, TColumn Column, const QString& Text);
    void SelectionChanged();
    void ItemChanged(QTableWidgetItem* Item);
    void Raise(const QString& Id, int Steps);
    void Act(const std::function<void(const QString&)>& Handler);

    const TPanel& FPanel;
    bool FRefreshing = false;
};
