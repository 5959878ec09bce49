#pragma once

#include "scopes/CustomScope01.h"
#include "scopes/ScopeKind.h"

#include <memory>
#include <span>

class QTimer;
class TImage;

// One indicator kind: what a design file calls it, how the window lists and names it, how to
// make one, and how it blinks.
struct TScopeKindRow {
    TScopeKind Kind;
    const char* FileName;  // "line", ...
    const char* ItemText;  // as the window's list shows it, leading space included
    const char* KindName;  // as the list of indicators names the kind (UTF-8)
    std::unique_ptr<TCustomScope> (*Create)(TImage* Image, int Left, int Top);
    // The indicator's own blink timer, which a panel quiets to blink its indicators on one clock of
    // its own; none for a kind that never blinks.
    QTimer* (*BlinkTimer)(const TCustomScope& Scope);
};

// Every kind, in the order the window lists them and a design file's reader names them. Adding a
// kind is one indicator class and one row here.
std::span<const TScopeKindRow> ScopeKinds();

// The row of Kind; none for a value no row has.
const TScopeKindRow* FindScopeKind(TScopeKind Kind);
