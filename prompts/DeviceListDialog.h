#pragma once

#include "prompts/Prompt.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTableWidget;

// «Устройства Modbus»: the design's devices, a row each (id, address, unit, period, timeout, gap),
// added and removed with the buttons; what is typed is checked by the caller.
class TDeviceListDialog : public QDialog {
    Q_OBJECT
public:
    enum TColumn { colId, colUrl, colUnit, colPeriod, colTimeout, colGap, colCount };

    explicit TDeviceListDialog(const std::vector<TDeviceTexts>& Devices, QWidget* Parent = nullptr);

    std::vector<TDeviceTexts> Devices() const;
    void AddRow(const TDeviceTexts& Device);

    QTableWidget* Table = nullptr;
    QPushButton* bttAdd = nullptr;
    QPushButton* bttRemove = nullptr;
};
