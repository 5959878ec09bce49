#pragma once

#include "design/DesignFile.h"

#include <vector>

// Count indicators of every kind in turn, each at its defaults as a user adds it, bound to its own
// topic (livestream::Topic) with the value at "/v"; ids "v0", "v1", ... They come in threes that
// overlap inside a cell of the largest kind's size (top left, bottom right, bottom left), so that
// a value recomposes its neighbours too; the cells are spread evenly over the picture and never
// touch one another. The work per value is therefore the same on any picture the cells fit on.
std::vector<TIndicatorDesign> DesignGrid(int Count, int Width, int Height);
