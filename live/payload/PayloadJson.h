#pragma once

#include "live/payload/PayloadValue.h"

#include <string_view>

// The value at a JSON Pointer in a JSON text (valid UTF-8 already), in one pass over the text with
// a fixed stack: the whole text must be valid JSON, nested no deeper than PayloadMaxDepth. When a
// key repeats, its last value counts. Internal to the payload parser.
TPayloadValue JsonPointerValue(std::string_view Json, std::string_view Pointer);
