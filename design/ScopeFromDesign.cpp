#include "design/ScopeFromDesign.h"

#include "scopes/LineScope03.h"
#include "scopes/RingScope03.h"
#include "scopes/SwitchScope03.h"

std::optional<TScopeKind> ScopeKindOf(const TCustomScope& Scope)
{
    if (dynamic_cast<const TLineScope*>(&Scope))
        return skLine;
    if (dynamic_cast<const TRingScope*>(&Scope))
        return skRing;
    if (dynamic_cast<const TSwitchScope*>(&Scope))
        return skSwitch;
    return std::nullopt;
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
    if (const auto* Switch = dynamic_cast<const TSwitchScope*>(&Scope);
        Switch && Switch->BlinkTimer() && Switch->BlinkTimer()->isActive())
        D.Visible = true;
    D.Min = Scope.MinValue();
    D.Max = Scope.MaxValue();
    D.BegNeg = Scope.BegNegBound();
    D.EndNeg = Scope.EndNegBound();
    D.BegPos = Scope.BegPosBound();
    D.EndPos = Scope.EndPosBound();
    D.Mode = Scope.ControlMode();
    D.Filter = Scope.GetFilterLength();
    return D;
}

std::unique_ptr<TCustomScope> CreateScope(const TIndicatorDesign& Design, TImage* Image)
{
    std::unique_ptr<TCustomScope> Scope;
    switch (Design.Kind) {
    case skLine: Scope = std::make_unique<TLineScope>(Image, Design.Left, Design.Top); break;
    case skRing: Scope = std::make_unique<TRingScope>(Image, Design.Left, Design.Top); break;
    case skSwitch: Scope = std::make_unique<TSwitchScope>(Image, Design.Left, Design.Top); break;
    default: return nullptr;
    }
    // Hidden while the values go in: one drawing at the end instead of one for each.
    Scope->SetVisible(false);
    // The units first: the line scale lays its value text out with them when its name, style or
    // compactness changes.
    Scope->SetUnits(Design.Units);
    Scope->SetName(Design.Name);
    Scope->SetStyle(Design.Style);
    Scope->SetCompact(Design.Compact);
    Scope->SetTransparent(Design.Transparent);
    // The range before the bounds, which are judged against it. The minimum goes first: no
    // indicator starts with a maximum of zero, so it cannot refuse a minimum a user could set.
    Scope->SetMinValue(Design.Min);
    Scope->SetMaxValue(Design.Max);
    // Each end bound before its beginning: a beginning is judged against its end.
    Scope->SetEndNegBound(Design.EndNeg);
    Scope->SetBegNegBound(Design.BegNeg);
    Scope->SetEndPosBound(Design.EndPos);
    Scope->SetBegPosBound(Design.BegPos);
    if (Design.Mode <= vcTolerance)
        Scope->SetControlMode(Design.Mode);
    Scope->SetFilterLength(Design.Filter);
    Scope->SetVisible(Design.Visible);
    return Scope;
}
