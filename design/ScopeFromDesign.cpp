#include "design/ScopeFromDesign.h"

#include "scopes/ScopeKinds.h"

#include <utility>

std::optional<TScopeKind> ScopeKindOf(const TCustomScope& Scope)
{
    return Scope.Kind();
}

std::optional<TIndicatorDesign> IndicatorDesignOf(const TCustomScope& Scope)
{
    const std::optional<TScopeKind> Kind = ScopeKindOf(Scope);
    if (!Kind)
        return std::nullopt;
    TIndicatorDesign D;
    D.Kind = *Kind;
    D.Left = Scope.Left();
    D.Top = Scope.Top();
    D.Name = Scope.Name();
    D.Units = Scope.Units();
    D.Style = Scope.Style();
    D.Compact = Scope.Compact();
    D.Transparent = Scope.Transparent();
    D.Visible = Scope.Visible();
    // Its own timer hides and shows a switch in error; the user's choice is to show it.
    if (Scope.Blinking())
        D.Visible = true;
    D.Range = Scope.ZoneBounds();
    D.Mode = Scope.ControlMode();
    D.Filter = Scope.GetFilterLength();
    return D;
}

namespace {

void TypeRange(TCustomScope& Scope, const TScopeRange& Range, std::vector<TRangeCorrection>* Corrections)
{
    // The range before the bounds, which are judged against it. The minimum goes first: no
    // indicator starts with a maximum of zero, so it cannot refuse a minimum a user could set.
    // Each end bound before its beginning: a beginning is judged against its end.
    const std::pair<TRangeField, long double> Typed[] = {
        {TRangeField::Min, Range.Min},       {TRangeField::Max, Range.Max},       {TRangeField::EndNeg, Range.EndNeg},
        {TRangeField::BegNeg, Range.BegNeg}, {TRangeField::EndPos, Range.EndPos}, {TRangeField::BegPos, Range.BegPos}};
    for (const auto& [Field, Value] : Typed) {
        TRangeCorrection C = SetRangeField(Scope, Field, Value);
        // A start bound cleared with its end is set by its own entry right after.
        C.TellCleared = false;
        if (Corrections && !C.AsAsked())
            Corrections->push_back(C);
    }
}

}  // namespace

std::unique_ptr<TCustomScope> CreateScope(const TIndicatorDesign& Design, TImage* Image, TRangeEntry Entry,
                                          std::vector<TRangeCorrection>* Corrections)
{
    const TScopeKindRow* Row = FindScopeKind(Design.Kind);
    if (!Row)
        return nullptr;
    std::unique_ptr<TCustomScope> Scope = Row->Create(Image, Design.Left, Design.Top);
    // Hidden while the values go in: one drawing at the end instead of one for each.
    Scope->SetVisible(false);
    // The units first: the line scale lays its value text out with them when its name, style or
    // compactness changes.
    Scope->SetUnits(Design.Units);
    Scope->SetName(Design.Name);
    Scope->SetStyle(Design.Style);
    Scope->SetCompact(Design.Compact);
    Scope->SetTransparent(Design.Transparent);
    if (Entry == TRangeEntry::Exact)
        Scope->RestoreZoneBounds(Design.Range);
    else
        TypeRange(*Scope, Design.Range, Corrections);
    if (Design.Mode <= vcTolerance)
        Scope->SetControlMode(Design.Mode);
    Scope->SetFilterLength(Design.Filter);
    Scope->SetVisible(Design.Visible);
    return Scope;
}
