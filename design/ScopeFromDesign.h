#pragma once

#include "scopes/CustomScope01.h"
#include "design/DesignFile.h"
#include "scopes/RangeCorrection.h"

#include <memory>
#include <optional>
#include <vector>

class TImage;

// The kind of a live indicator (its Kind()); none for a class of some other program's own.
std::optional<TScopeKind> ScopeKindOf(const TCustomScope& Scope);

// Everything a design keeps of a live indicator: kind, place and every value a user sets.
// A switch blinking out an error counts as shown, whichever half of the blink it is in.
// None for an indicator of an unknown kind.
std::optional<TIndicatorDesign> IndicatorDesignOf(const TCustomScope& Scope);

// How a design's range and bounds go into a new indicator: as the setters take them typed one
// after another (a design file), or exactly as they are (a design read off a live indicator and
// brought back: undo, a duplicate), whatever order they were typed in.
enum class TRangeEntry { Typed, Exact };

// The indicator Design describes, created at its place on Image's picture (the control's size
// must already be the picture's, as for any indicator). The values go through the setters while it
// is hidden, in this order: units, name, style, compact, transparent, then the range (minimum,
// maximum), the negative bounds and the positive ones, each end before its beginning, the control
// mode, the filter, and at last the visibility. Every design read off an indicator whose bounds
// lie in its range comes back the same; a value a setter corrects or refuses (a bound outside the
// range, a range of zero width) ends up just as when a user types it. The value shown is the new
// indicator's own starting one. Exact entry takes the range and bounds as they are instead.
// Corrections, when given, gets each typed value a setter corrected or refused.
std::unique_ptr<TCustomScope> CreateScope(const TIndicatorDesign& Design, TImage* Image,
                                          TRangeEntry Entry = TRangeEntry::Typed,
                                          std::vector<TRangeCorrection>* Corrections = nullptr);
