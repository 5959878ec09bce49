#pragma once

#include <optional>
#include <string_view>

// The pieces of text the payload parser shares between plain and JSON payloads. Internal.

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view Text);

// A number token (already checked for its shape) to a double, whatever the process's locale.
// Infinity when it is too large; a value too small to tell from zero reads as zero or the nearest
// subnormal.
double TokenToDouble(std::string_view Token);

// The length of the JSON number at the start of Text (-?(0|[1-9]d*)(.d+)?([eE][+-]?d+)?), 0 when
// there is none.
std::size_t JsonNumberLength(std::string_view Text);

// A plain payload's number: an optional sign, digits with an optional point (".5" and "5." too),
// an optional exponent. nullopt when Text is no such number as a whole.
std::optional<std::string_view> PlainNumberToken(std::string_view Text);
