#pragma once

#include "design/DesignFile.h"

#include <vector>

// Count small indicators as a plant panel of many register values lays them out: compact switch
// lamps with a compact line scale (a lamp and the value) among them, in rows, none over another.
// Ids "v0", "v1", ...; each range holds 0 to 65535, a register's whole span. A line scale comes
// every few indicators, as often as the picture lets all of them fit; empty when even lamps alone
// do not fit.
std::vector<TIndicatorDesign> PlantGrid(int Count, int Width, int Height);
