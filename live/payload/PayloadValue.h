#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

// Why a payload gave no value for an indicator.
enum class TPayloadFault {
    None,
    TooLarge,         // longer than PayloadMaxBytes
    Empty,            // nothing but blanks
    NotUtf8,          // not valid UTF-8 text
    NotNumber,        // a plain payload that is no number
    NotFinite,        // NaN, infinity, or too large for a double
    NotJson,          // the field names a JSON value but the payload is no JSON
    TooDeep,          // nested deeper than PayloadMaxDepth
    NoField,          // the JSON has no value at the field
    NotNumberAtField  // the value at the field is a string, null, object or array
};

struct TPayloadValue {
    double Value = 0;
    TPayloadFault Fault = TPayloadFault::None;
    bool Good() const { return Fault == TPayloadFault::None; }
};

// Limits that keep a hostile payload's work bounded: the parser is a single pass with a fixed
// stack, whatever the input.
inline constexpr std::size_t PayloadMaxBytes = 256 * 1024;
inline constexpr int PayloadMaxDepth = 64;

// The number an indicator reads from a message. Field "" takes the whole payload as a plain
// number (blanks around it allowed, a decimal point, an optional exponent); any other field is
// a JSON Pointer into a JSON payload, which must be valid as a whole. true and false count as 1
// and 0 in both. Field must be a valid pointer (see IsJsonPointer); a pure function of its input.
TPayloadValue ParsePayload(std::string_view Bytes, std::string_view Field);

// "" or "/" followed by tokens with "~0" and "~1" as the only escapes.
bool IsJsonPointer(std::string_view Field);

// The fault in Russian, for a tooltip or a log line; Field is named where it matters.
QString PayloadFaultText(TPayloadFault Fault, const QString& Field);
