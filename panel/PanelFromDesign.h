#pragma once

#include "design/DesignFile.h"
#include "design/ScopeFromDesign.h"

#include <QString>

#include <utility>
#include <vector>

class TPanel;

// The one way a design's indicators go onto a panel: each made as Entry says and put on top, in
// painting order, with its id and source. One the panel refuses (an id that is no indicator id,
// or taken) is left out and the rest go on; false then, with a Russian reason naming the design
// file (DesignFile) and the first one left out. Corrections, when given, gets by id each value the
// design asked for and an indicator corrected or refused.
using TDesignCorrections = std::vector<std::pair<QString, std::vector<TRangeCorrection>>>;
bool PanelFromDesign(const std::vector<TIndicatorDesign>& Indicators, TPanel& Panel, QString& Error,
                     const QString& DesignFile = QString(), TRangeEntry Entry = TRangeEntry::Typed,
                     TDesignCorrections* Corrections = nullptr);
