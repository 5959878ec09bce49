#pragma once

// The quality lives with the panel, which draws it; live keeps its old include.
#include "panel/ValueQuality.h"
