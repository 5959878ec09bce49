#pragma once

#include "design/DesignFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// Indicators on the clipboard: the text of a design file holding them (no picture), so that
// another workbench, or any program that reads design files, takes them as they are. The same
// bytes go under a type of the workbench's own as well.
inline constexpr char IndicatorsMimeType[] = "application/x-scopebench-indicators";

// The text for Indicators; none when the design writer refuses one (no valid design then).
std::optional<QByteArray> IndicatorsToText(const std::vector<TIndicatorDesign>& Indicators);

// The indicators a clipboard text holds. Anything else (no text, other text, a design with a
// bad key, a design without indicators) gives none and a Russian message saying why.
std::optional<std::vector<TIndicatorDesign>> IndicatorsFromText(const QByteArray& Text, QString& Message);

// Wanted when Taken says it is free, else its stem with the first free "-2", "-3", ... An
// earlier number is replaced ("dial-2" gives "dial-3"), and the stem is cut so the id stays
// within IndicatorIdMaxLength.
QString UniqueIndicatorId(const QString& Wanted, const std::function<bool(const QString&)>& Taken);
