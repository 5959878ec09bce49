#pragma once

#include "live/ValueQuality.h"

#include <QString>

#include <optional>
#include <string>

// The recording's CSV, shared by its writer and its reader:
//   time_ms,indicator,value,quality
// time_ms from the start of the recording; indicator its id (in quotes when it holds a comma, a
// quote or a line break); value the number with a decimal point in the fewest digits that read
// back the same, empty unless good. A row with a value is a value applied to the indicator,
// which leaves it good; a row without one is a change of its quality to stale, bad or offline.
struct TRecordingRow {
    qint64 TimeMs = 0;
    QString Id;
    std::optional<double> Value;
    TValueQuality Quality = TValueQuality::Offline;
    bool operator==(const TRecordingRow&) const = default;
};

inline constexpr const char* RecordingHeader = "time_ms,indicator,value,quality";

// The row's line, ending in "\n".
void AppendRecordingRow(std::string& Out, const TRecordingRow& Row);
