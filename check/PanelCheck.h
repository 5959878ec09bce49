#pragma once

#include "check/CheckOptions.h"
#include "design/DesignFile.h"

#include <QString>
#include <QTextStream>

#include <vector>

// The check of a panel: a design of several indicators composed on one picture, or any design
// played from a recording (--signal replay:FILE). Texts: each indicator's signal, in painting
// order (ResolveCheckTargets). Returns the program's exit status; with ceUsage the reason is in
// Error.
int CheckPanel(const TCheckOptions& O, const TScopeDesign& Design, const std::vector<QString>& Texts, QTextStream& Out,
               QTextStream& Err, QString& Error);
