#pragma once

#include <string>
#include <string_view>

// Numbers of the design files, written and read without passing through double. Internal to the
// library.

// The fewest significant digits that read back to the same extended value, as a JSON number:
// positional for exponents a person reads at a glance ("-50", "0.1", "123.25", "0.000001"),
// exponential beyond ("1e+25", "3.6e-4951"). A negative zero keeps its sign ("-0").
// The value must be finite.
std::string ExtendedToJson(long double Value);

// A JSON number token to the nearest extended value, whatever the process's locale. False when
// the value is too large for an extended number; a value too small to tell from zero reads as
// (signed) zero or the nearest subnormal, as correct rounding gives.
bool JsonToExtended(std::string_view Token, long double& Value);
