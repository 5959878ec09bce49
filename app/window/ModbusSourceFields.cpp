/*
 * Builds the Modbus source's eight fields as widgets of the parent, places them as rows of a form,
 * and moves TModbusSourceTexts in and out of them. The table, type and order boxes show Russian
 * captions but carry the file's names as item data, so Texts reads that data and SetTexts chooses
 * by it. Edits by the user reach the owner through OnEdited, and Enter in a text field through
 * OnReturn; SetTexts fires neither, since only activated and textEdited are connected. ShowRows
 * does nothing until AddRows has given it a form.
 */
#include "app/window/ModbusSourceFields.h"

#include "app/window/NamedEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

namespace {

constexpr auto Edit = NamedEdit;

// A list of the file's names, each item's data the name itself.
template <std::size_t N>
QComboBox* Choice(QWidget* Parent, const char* Name, const char* const (&Names)[N], const char* const (&Shown)[N],
                  const char* Hint)
{
    // Caption Shown[I] and name Names[I] pair by index; the shared N makes both arrays the same
    // length.
    auto* Result = new QComboBox(Parent);
    Result->setObjectName(QString::fromUtf8(Name));
    Result->setToolTip(QString::fromUtf8(Hint));
    for (std::size_t I = 0; I < N; ++I)
        Result->addItem(QString::fromUtf8(Shown[I]), QString::fromLatin1(Names[I]));
    return Result;
}

void ChooseData(QComboBox* Box, const QString& Data)
{
    // A name missing from the box falls back to the first item instead of leaving nothing chosen.
    const int Index = Box->findData(Data);
    Box->setCurrentIndex(Index >= 0 ? Index : 0);
}

// Each caption pairs by position with the file's name of the same index, so these arrays must keep
// the order of ModbusTableNames, ModbusTypeNames and ModbusOrderNames.
constexpr const char* TableShown[] = {"holding — регистры хранения", "input — входные регистры", "coil — катушки",
                                      "discrete — дискретные входы"};
constexpr const char* TypeShown[] = {"int16", "uint16", "int32", "uint32", "float32", "float64", "bool"};
constexpr const char* OrderShown[] = {"ABCD — старшее слово первым", "CDAB — младшее слово первым",
                                      "BADC — байты слов переставлены", "DCBA — всё наоборот"};

}  // namespace

TModbusSourceFields::TModbusSourceFields(QWidget* Parent) : QObject(Parent)
{
    setObjectName(QStringLiteral("ModbusSourceFields"));
    cbDevice = new QComboBox(Parent);
    cbDevice->setObjectName(QStringLiteral("cbDevice"));
    cbDevice->setToolTip(QStringLiteral("Устройство Modbus из списка «Данные → Устройства…»"));
    cbTable =
        Choice(Parent, "cbTable", ModbusTableNames, TableShown, "Таблица устройства, из которой читается значение");
    edAddress = Edit(Parent, "edAddress", "Адрес первого регистра или бита, от 0 до 65535");
    cbType = Choice(Parent, "cbType", ModbusTypeNames, TypeShown, "Как регистры превращаются в число");
    cbOrder =
        Choice(Parent, "cbOrder", ModbusOrderNames, OrderShown, "Порядок слов и байтов 32- и 64-битного значения");
    edBit = Edit(Parent, "edBit", "Один бит регистра (0 — младший) как значение bool; пусто — весь регистр");
    edScale = Edit(Parent, "edScale", "Показанное значение = прочитанное × масштаб + смещение; пусто — 1");
    edOffset = Edit(Parent, "edOffset", "Показанное значение = прочитанное × масштаб + смещение; пусто — 0");

    // cbTable is left out here because choosing a table can also change the type (TableChosen).
    for (QComboBox* Box : {cbDevice, cbType, cbOrder})
        connect(Box, &QComboBox::activated, this, [this] { Edited(); });
    connect(cbTable, &QComboBox::activated, this, [this] { TableChosen(); });
    for (QLineEdit* E : {edAddress, edBit, edScale, edOffset}) {
        connect(E, &QLineEdit::textEdited, this, [this] { Edited(); });
        connect(E, &QLineEdit::returnPressed, this, [this] {
            if (OnReturn)
                OnReturn();
        });
    }
    // Starts from the defaults of TModbusSourceTexts: no device, holding, address 0, uint16, ABCD,
    // no bit, scale 1, offset 0.
    SetTexts({});
}

void TModbusSourceFields::AddRows(QFormLayout* Form, int Row)
{
    // Kept for ShowRows, which hides and shows these rows in this form.
    FForm = Form;
    const std::pair<const char*, QWidget*> Rows[] = {
        {"Устройство:", cbDevice}, {"Таблица:", cbTable}, {"Адрес:", edAddress}, {"Тип:", cbType},
        {"Порядок:", cbOrder},     {"Бит:", edBit},       {"Масштаб:", edScale}, {"Смещение:", edOffset}};
    // Row++ places the eight rows one after another from Row onwards, in this order.
    for (const auto& [Label, Field] : Rows)
        Form->insertRow(Row++, QString::fromUtf8(Label), Field);
}

void TModbusSourceFields::ShowRows(bool Shown)
{
    if (!FForm)
        return;
    for (QWidget* Field :
         std::initializer_list<QWidget*>{cbDevice, cbTable, edAddress, cbType, cbOrder, edBit, edScale, edOffset})
        FForm->setRowVisible(Field, Shown);
}

void TModbusSourceFields::ShowDevices(const QStringList& Ids)
{
    const QString Chosen = cbDevice->currentText();
    QStringList Items;
    for (int I = 0; I < cbDevice->count(); ++I)
        Items << cbDevice->itemText(I);
    // An unchanged list leaves the box alone, keeping its choice and any device SetTexts added.
    if (Items == Ids)
        return;
    cbDevice->clear();
    cbDevice->addItems(Ids);
    // A chosen device missing from the new list gives indexOf -1, and max turns that into the
    // first device: with "plc2" chosen and Ids {"plc1"}, plc1 becomes the choice.
    cbDevice->setCurrentIndex(std::max(0, int(Ids.indexOf(Chosen))));
}

void TModbusSourceFields::SetTexts(const TModbusSourceTexts& Texts)
{
    // A device no longer in the list is shown as it is named, to be chosen again.
    if (!Texts.Device.isEmpty() && cbDevice->findText(Texts.Device) < 0)
        cbDevice->addItem(Texts.Device);
    // An empty device picks the first in the list when there is one, and nothing (-1) when the
    // list is empty.
    cbDevice->setCurrentIndex(Texts.Device.isEmpty() ? (cbDevice->count() > 0 ? 0 : -1)
                                                     : cbDevice->findText(Texts.Device));
    ChooseData(cbTable, Texts.Table);
    ChooseData(cbType, Texts.Type);
    ChooseData(cbOrder, Texts.Order);
    edAddress->setText(Texts.Address);
    edBit->setText(Texts.Bit);
    edScale->setText(Texts.Scale);
    edOffset->setText(Texts.Offset);
}

TModbusSourceTexts TModbusSourceFields::Texts() const
{
    // The device is the box's text, so it is empty when nothing is chosen; the other boxes give
    // their item data, the file's names.
    return {cbDevice->currentText(),
            cbTable->currentData().toString(),
            edAddress->text(),
            cbType->currentData().toString(),
            cbOrder->currentData().toString(),
            edBit->text(),
            edScale->text(),
            edOffset->text()};
}

void TModbusSourceFields::Edited()
{
    if (OnEdited)
        OnEdited();
}

// Coils and discrete inputs hold bits: their type can only be bool.
void TModbusSourceFields::TableChosen()
{
    const QString Table = cbTable->currentData().toString();
    // Choosing holding or input leaves the type as it was.
    if (Table == QLatin1String("coil") || Table == QLatin1String("discrete"))
        ChooseData(cbType, QStringLiteral("bool"));
    Edited();
}
