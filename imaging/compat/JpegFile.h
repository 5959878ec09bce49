#pragma once
// Moved to codecs/; this path is kept for programs that include it from here.
#include "codecs/JpegFile.h"
