#pragma once

#include "design/DesignFile.h"

#include <QSize>

#include <vector>

// A heavily overlapping design for the deep-overlap bench and soak: Count indicators of every kind in turn at
// their defaults, their corners at random (a fixed seed) in the middle third of a Width x Height picture, about
// a hundred deep there; indicator vI follows the topic deep/vI, field /v.
struct TDeepIndicator {
    TIndicatorDesign Design;
    QSize Size;
};

std::vector<TDeepIndicator> DeepIndicators(int Count, int Width, int Height);
