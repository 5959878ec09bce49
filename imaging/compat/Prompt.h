#pragma once
// Moved to prompts/; this path is kept for programs that include it from here.
#include "prompts/Prompt.h"
