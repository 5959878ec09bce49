#pragma once

#include <QString>

#include <string_view>

// What a message quotes of a bad input: its first ExcerptChars characters, and "…" when there
// was more. A hostile file or option may be megabytes long; the message stays a line.
inline constexpr qsizetype ExcerptChars = 80;

QString Excerpt(const QString& Text);
// The same of UTF-8 bytes (invalid sequences shown as U+FFFD): only the front is converted.
QString Excerpt(std::string_view Utf8);
