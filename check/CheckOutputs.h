#pragma once

#include "check/CheckOptions.h"
#include "check/TimelineWriter.h"
#include "scopes/CustomScope01.h"
#include "scopes/RangeCorrection.h"

#include <QString>
#include <QTextStream>

#include <functional>
#include <vector>

// The output files are checked before the run, so a long run does not end in a refusal.
// WithIndicator: a panel's timeline.
bool OpenCheckOutputs(const TCheckOptions& O, TTimelineWriter& Timeline, bool WithIndicator, QString& Error);

// The indicator an expectation is checked on.
using TExpectedScope = std::function<const TCustomScope&(const TExpectation&)>;

// Each --expect against its indicator's value control; the number that failed, each named in Err,
// and the tally on Out when there was any.
std::size_t CheckExpectations(const TCheckOptions& O, const TExpectedScope& ScopeOf, QTextStream& Out,
                              QTextStream& Err);

// Each value the design asked for and indicator Id corrected or refused, a line on Err in the
// workbench's words; Id empty for the only indicator checked.
void TellCorrections(const QString& Id, const std::vector<TRangeCorrection>& Corrections, QTextStream& Err);
