#pragma once
// Moved to design/; this path is kept for programs that include it from here.
#include "design/ScopeFromDesign.h"
