/*
 * Reads a time given on the command line, trying epoch milliseconds first and ISO 8601 after.
 */
#include "historytool/HistoryTime.h"

#include <QDateTime>

#include <charconv>
#include <string>

std::optional<qint64> ParseHistoryTime(const QString& Text)
{
    const QString T = Text.trimmed();
    if (T.isEmpty() || T.size() > 64)
        return std::nullopt;
    const std::string Bytes = T.toStdString();
    qint64 Ms = 0;
    const char* End = Bytes.data() + Bytes.size();
    // Only a string that is wholly a number counts as milliseconds; "12abc" falls through to the
    // ISO parse and fails there.
    const auto [Stop, Code] = std::from_chars(Bytes.data(), End, Ms);
    if (Code == std::errc() && Stop == End)
        return Ms;
    const QDateTime When = QDateTime::fromString(T, Qt::ISODateWithMs);
    if (!When.isValid())
        return std::nullopt;
    return When.toMSecsSinceEpoch();
}
