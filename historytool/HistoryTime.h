#pragma once

#include <QString>

#include <optional>

// A time on the command line: epoch milliseconds ("1765000000000") or ISO 8601
// ("2026-12-13T08:00:00Z", "2026-12-13T08:00:00.250+03:00"; without an offset, local time).
std::optional<qint64> ParseHistoryTime(const QString& Text);
