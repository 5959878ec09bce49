#pragma once

#include "panel/Panel.h"

#include <cstddef>
#include <ostream>

// The indicator the commands act on: the current one of the window's panel, or none. It owns
// nothing (the panel does), so an indicator the panel removes is never left dangling here.
class TScopeHandle {
public:
    void Attach(const TPanel* Panel) { FPanel = Panel; }

    TCustomScope* get() const { return FPanel ? FPanel->Current() : nullptr; }
    TCustomScope* operator->() const { return get(); }
    TCustomScope& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    friend bool operator==(const TScopeHandle& Handle, std::nullptr_t) { return !Handle; }
    friend bool operator==(const TScopeHandle& Handle, const TCustomScope* Scope) { return Handle.get() == Scope; }
    friend std::ostream& operator<<(std::ostream& Out, const TScopeHandle& Handle)
    {
        return Out << static_cast<const void*>(Handle.get());
    }

private:
    const TPanel* FPanel = nullptr;
};

// The current indicator of the workbench window's panel, or none: one per program.
extern TScopeHandle Scope;
