#pragma once

#include "check/CheckOptions.h"
#include "design/DesignFile.h"

#include <QString>

#include <vector>

// "replay:FILE": a recording drives the whole panel.
bool IsReplaySignal(const QString& Signal);

// The signal text of each indicator of Design, in painting order: its own --signal ID=SPEC, else
// the plain one. Checks too that every id an option names is in the design, that --expect names
// one when the design has several indicators, and that a replay drives alone and without noise.
// False with a Russian reason naming the option and the id.
bool ResolveCheckTargets(const TCheckOptions& O, const TScopeDesign& Design, std::vector<QString>& Texts,
                         QString& Error);
