#pragma once

#include "app/window/ModbusSourceEdit.h"
#include "design/DesignFile.h"

#include <QLocale>
#include <QString>

#include <optional>

// An indicator's source as the «Индикаторы» window edits it: an MQTT topic and field, or a Modbus
// device's registers, and the stale time.
struct TSourceTexts {
    QString Topic;
    QString Field;       // a JSON Pointer, empty for a plain number
    QString StaleAfter;  // seconds; empty or 0: never stale
    TSourceProtocol Kind = TSourceProtocol::Mqtt;
    TModbusSourceTexts Modbus = {};  // Modbus: the registers

    bool operator==(const TSourceTexts&) const = default;
};

// The texts of a source (all empty for none), numbers in Locale.
TSourceTexts SourceTexts(const std::optional<TSourceDesign>& Source, const QLocale& Locale = QLocale());

// The source the texts give indicator Id: none when all three are empty (a stale time of 0
// counts as empty). False with a Russian message naming the indicator and the field: a field or
// a stale time without a topic, a topic with a wildcard, a field that is not a JSON Pointer, a
// stale time that is no number or negative. The stale time takes the locale's decimal
// separator, and a point too.
bool SourceFromTexts(const QString& Id, const TSourceTexts& Texts, std::optional<TSourceDesign>& Source, QString& Error,
                     const QLocale& Locale = QLocale());
// The same for either kind: a Modbus source (ModbusSourceFromTexts) names one of Devices.
bool SourceFromTexts(const QString& Id, const TSourceTexts& Texts, const std::vector<TDeviceDesign>& Devices,
                     std::optional<TSourceDesign>& Source, QString& Error, const QLocale& Locale = QLocale());
