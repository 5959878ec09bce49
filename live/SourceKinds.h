#pragma once

#include "design/DesignFile.h"
#include "live/FeedOptions.h"
#include "live/ValueSource.h"

#include <QString>

#include <memory>
#include <vector>

using TValueSources = std::vector<std::unique_ptr<TValueSource>>;

// Appends to Sources the sources of one kind that the designs' indicators need under the run's
// options (none is fine). False with a Russian reason naming the indicator, device or option.
using TMakeSources = bool (*)(const std::vector<TIndicatorDesign>& Designs, const TFeedOptions& Options,
                              TValueSources& Sources, QString& Error);

struct TSourceKind {
    const char* Name;  // as a design's source names its kind
    TMakeSources Make;
};

// Every kind of value source, in the order their sources start (SourceKinds.cpp lists them).
const std::vector<TSourceKind>& SourceKinds();

// The sources of every kind for the designs, in the kinds' order; false with the first kind's
// reason, and Sources as it was.
bool MakeSources(const std::vector<TIndicatorDesign>& Designs, const TFeedOptions& Options, TValueSources& Sources,
                 QString& Error);
