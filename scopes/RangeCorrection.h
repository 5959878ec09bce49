#pragma once

#include "scopes/ScopeRange.h"

#include <QString>

#include <functional>

class TCustomScope;

// The scale's ends and the four control bounds, each set through its own setter.
enum class TRangeField { Min, EndNeg, BegNeg, Max, EndPos, BegPos };

long double RangeFieldValue(const TScopeRange& Range, TRangeField Field);

// One setter's run: the value asked for and the range before and after it.
struct TRangeCorrection {
    TRangeField Field = TRangeField::Min;
    long double Asked = 0;
    TScopeRange Before;
    TScopeRange After;
    // Whether a start bound its end bound's setter cleared is told too; a design sets that start
    // bound right after, and its own outcome is told then.
    bool TellCleared = true;

    // The asked value was kept, and nothing else changed behind the user's back.
    bool AsAsked() const;
};

// Sets Field of Scope to Value through the indicator's own setter, which keeps its rules.
TRangeCorrection SetRangeField(TCustomScope& Scope, TRangeField Field, long double Value);

using TRealText = std::function<QString(long double)>;

// In Russian, which value became what and why (the scale must hold zero, the bounds' order...),
// numbers written by Number; empty when the value was kept as asked.
QString CorrectionText(const TRangeCorrection& C, const TRealText& Number);
