#pragma once

#include "design/DesignFile.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

// A Modbus source as the «Индикаторы» window edits it: the device's id, the table, type and order
// by their names in the file, the address, the bit (empty: none), the scale and the offset.
struct TModbusSourceTexts {
    QString Device;
    QString Table = QStringLiteral("holding");
    QString Address = QStringLiteral("0");
    QString Type = QStringLiteral("uint16");
    QString Order = QStringLiteral("ABCD");
    QString Bit;
    QString Scale = QStringLiteral("1");
    QString Offset = QStringLiteral("0");

    bool operator==(const TModbusSourceTexts&) const = default;
};

TModbusSourceTexts ModbusSourceTexts(const TModbusSourceDesign& Source, const QLocale& Locale = QLocale());

// The Modbus source the texts give indicator Id, with its stale time in seconds. False with a
// Russian message naming the indicator and the field: a number that is none, a device the design
// does not have, and whatever the design file itself refuses (ModbusSourceProblem). The scale
// and the offset take the locale's decimal separator, and a point too; empty, they are 1 and 0.
bool ModbusSourceFromTexts(const QString& Id, const TModbusSourceTexts& Texts, long double StaleAfter,
                           const std::vector<TDeviceDesign>& Devices, std::optional<TSourceDesign>& Source,
                           QString& Error, const QLocale& Locale = QLocale());
