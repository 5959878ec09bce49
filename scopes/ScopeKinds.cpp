/*
 * Keeps the single table of indicator kinds and hands it out: ScopeKinds gives the rows in table
 * order, and FindScopeKind scans them for a kind value, giving null for a value no row has.
 */
#include "scopes/ScopeKinds.h"

#include "scopes/LineScope03.h"
#include "scopes/RingScope03.h"
#include "scopes/SwitchScope03.h"

#include <algorithm>

namespace {

template <class TScope> std::unique_ptr<TCustomScope> Make(TImage* Image, int Left, int Top)
{
    return std::make_unique<TScope>(Image, Left, Top);
}

QTimer* SwitchBlinkTimer(const TCustomScope& Scope)
{
    // Only the switch row uses this getter, so Scope is taken to be a TSwitchScope without any
    // check.
    return static_cast<const TSwitchScope&>(Scope).BlinkTimer();
}

constexpr TScopeKindRow Rows[] = {
    {skLine, "line", " LineScope", "линейная шкала", &Make<TLineScope>, nullptr},
    {skRing, "ring", " RingScope", "кольцевая шкала", &Make<TRingScope>, nullptr},
    {skSwitch, "switch", " SwitchScope", "лампа-переключатель", &Make<TSwitchScope>, &SwitchBlinkTimer},
};

}  // namespace

std::span<const TScopeKindRow> ScopeKinds()
{
    return Rows;
}

const TScopeKindRow* FindScopeKind(TScopeKind Kind)
{
    const auto* Row =
        std::find_if(std::begin(Rows), std::end(Rows), [&](const TScopeKindRow& R) { return R.Kind == Kind; });
    return Row == std::end(Rows) ? nullptr : Row;
}
