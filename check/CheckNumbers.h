#pragma once

#include "scopes/ZoneDecision.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <string>

// A real as the workbench's value box takes it: blanks around it, an optional sign, digits with
// at most one decimal point or comma, an optional exponent. Nothing else: no "inf", "nan", hex,
// or a value too large for a long double.
std::optional<long double> ParseReal(QStringView Text);

// A whole number 0..Max in decimal digits only.
std::optional<unsigned long long> ParseCount(QStringView Text, unsigned long long Max);

// The shortest text that reads back as the same long double, with a decimal point ("0.1", "1e-06").
std::string FormatReal(long double Value);
// Appends the same to Out without allocating when Out has room.
void AppendReal(std::string& Out, long double Value);
// A real for a person to read in a summary: rounded to 15 significant digits, never with an
// exponent ("100000", "1.2", "0.000001"). The timeline keeps FormatReal's exact text.
std::string FormatSummaryReal(long double Value);

// The zone's fixed token: "positive", "negative", "warning", "alarm", and "off" for a value off
// the scale (it has no zone: the indicator paints it pure red and fires no event).
const char* ZoneToken(std::optional<TValueZone> Zone);
// The zone a token names; false for any other text.
bool ParseZoneToken(QStringView Text, std::optional<TValueZone>& Zone);

// Zones in report order, off the scale last.
inline constexpr int ZoneSlots = 5;
inline int ZoneSlot(std::optional<TValueZone> Zone)
{
    return Zone ? int(*Zone) : 4;
}
inline std::optional<TValueZone> SlotZone(int Slot)
{
    return Slot < 4 ? std::optional<TValueZone>(TValueZone(Slot)) : std::nullopt;
}
