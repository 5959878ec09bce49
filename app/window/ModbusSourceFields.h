#pragma once

#include "app/window/ModbusSourceEdit.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;

// A Modbus source's fields in the «Индикаторы» window: the device (from the design's list), the
// table, the address, the type, the word order, the bit, the scale and the offset. The fields are
// rows of the form they are added to, so their labels line up with the form's others.
class TModbusSourceFields : public QObject {
    Q_OBJECT
public:
    explicit TModbusSourceFields(QWidget* Parent);

    // The rows, into Form from row Row on; then shown or hidden together.
    void AddRows(QFormLayout* Form, int Row);
    void ShowRows(bool Shown);

    QComboBox* cbDevice = nullptr;
    QComboBox* cbTable = nullptr;
    QLineEdit* edAddress = nullptr;
    QComboBox* cbType = nullptr;
    QComboBox* cbOrder = nullptr;
    QLineEdit* edBit = nullptr;
    QLineEdit* edScale = nullptr;
    QLineEdit* edOffset = nullptr;

    // The devices to choose from; the one chosen stays chosen while it is among them.
    void ShowDevices(const QStringList& Ids);
    void SetTexts(const TModbusSourceTexts& Texts);
    TModbusSourceTexts Texts() const;

    std::function<void()> OnEdited;  // the user changed a field
    std::function<void()> OnReturn;  // Enter in a text field

private:
    void Edited();
    QFormLayout* FForm = nullptr;
    void TableChosen();
};
