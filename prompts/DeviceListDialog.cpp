/*
 * Edits Modbus devices as a table of texts, one row per TDeviceTexts, with the columns in TColumn
 * order. AddRow appends a row and hides the device's OldId in the id cell's user data, so
 * Devices() can hand it back beside whatever id was typed. Add and Remove change the rows in
 * place; Devices() reads the table as it stands, unchecked.
 */
#include "prompts/DeviceListDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TDeviceListDialog::TDeviceListDialog(const std::vector<TDeviceTexts>& Devices, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("DeviceListDialog"));
    setWindowTitle(QStringLiteral("Устройства Modbus"));
    // Starts with no rows; the header labels below follow TColumn order.
    Table = new QTableWidget(0, colCount, this);
    Table->setObjectName(QStringLiteral("tblDevices"));
    Table->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Адрес"), QStringLiteral("Unit"),
                                      QStringLiteral("Период, мс"), QStringLiteral("Тайм-аут, мс"),
                                      QStringLiteral("Зазор")});
    Table->verticalHeader()->hide();
    // Every column fits its contents except the address, which takes the remaining width.
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setSectionResizeMode(colUrl, QHeaderView::Stretch);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const TDeviceTexts& D : Devices)
        AddRow(D);
    Table->setMinimumWidth(640);

    auto* Hint = new QLabel(QStringLiteral("Адрес: modbus+tcp://узел[:порт] или "
                                           "modbus+rtu:///dev/ttyUSB0?baud=19200&parity=E&data=8&stop=1. "
                                           "Зазор — сколько лишних регистров может захватить одно чтение."),
                            this);
    Hint->setWordWrap(true);
    bttAdd = new QPushButton(QStringLiteral("Добавить"), this);
    bttAdd->setObjectName(QStringLiteral("bttAdd"));
    bttRemove = new QPushButton(QStringLiteral("Удалить"), this);
    bttRemove->setObjectName(QStringLiteral("bttRemove"));
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    auto* Row = new QHBoxLayout;
    Row->addWidget(bttAdd);
    Row->addWidget(bttRemove);
    Row->addStretch(1);
    Row->addWidget(Buttons);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Table, 1);
    Layout->addWidget(Hint);
    Layout->addLayout(Row);
    resize(720, 320);

    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(bttAdd, &QPushButton::clicked, this, [this] {
        TDeviceTexts New;
        // The new id is numbered after the row count: with three rows it is plc4. OldId stays
        // empty, which marks the device as added here.
        New.Id = QStringLiteral("plc%1").arg(Table->rowCount() + 1);
        New.Url = QStringLiteral("modbus+tcp://127.0.0.1:502");
        AddRow(New);
        // Makes the new row's id cell current, ready to be typed over.
        Table->setCurrentCell(Table->rowCount() - 1, colId);
    });
    connect(bttRemove, &QPushButton::clicked, this, [this] {
        // currentRow is -1 when there is no current row, and then nothing is removed.
        if (Table->currentRow() >= 0)
            Table->removeRow(Table->currentRow());
    });
}

void TDeviceListDialog::AddRow(const TDeviceTexts& D)
{
    const int Row = Table->rowCount();
    Table->insertRow(Row);
    // Must follow TColumn order, since C indexes both this array and the table's columns.
    const QString Texts[colCount] = {D.Id, D.Url, D.Unit, D.Period, D.Timeout, D.Gap};
    for (int C = 0; C < colCount; ++C)
        Table->setItem(Row, C, new QTableWidgetItem(Texts[C]));
    // OldId is kept in the id item's user role, out of sight, and survives edits to the item's
    // text.
    Table->item(Row, colId)->setData(Qt::UserRole, D.OldId);
}

std::vector<TDeviceTexts> TDeviceListDialog::Devices() const
{
    std::vector<TDeviceTexts> Out;
    for (int Row = 0; Row < Table->rowCount(); ++Row) {
        // A cell without an item reads as an empty string.
        const auto Text = [&](int C) { return Table->item(Row, C) ? Table->item(Row, C)->text() : QString(); };
        // Field order follows TDeviceTexts: OldId first, then the texts column by column.
        Out.push_back({Table->item(Row, colId) ? Table->item(Row, colId)->data(Qt::UserRole).toString() : QString(),
                       Text(colId), Text(colUrl), Text(colUnit), Text(colPeriod), Text(colTimeout), Text(colGap)});
    }
    return Out;
}
