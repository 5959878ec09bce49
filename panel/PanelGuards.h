/*
 * Two scope guards for the panel. TQuiet counts nesting in the panel's FQuietDepth, and only the
 * outermost one replays the held rectangles through Report. TSilence takes a scope's warning and
 * alarm handlers off for its lifetime and puts them back at the end.
 */
#pragma once

// The panel's guards, shared by its units. Internal to the panel library.
#include "panel/Panel.h"

#include <utility>
#include <vector>

class TPanel::TQuiet {
public:
    explicit TQuiet(TPanel& Panel) : FPanel(Panel) { ++FPanel.FQuietDepth; }
    ~TQuiet()
    {
        if (--FPanel.FQuietDepth > 0)
            return;
        // The member is emptied before any Report runs, so the loop walks a list Report cannot
        // change. The clear is needed because a moved-from vector's contents are unspecified.
        const std::vector<TRect> Held = std::move(FPanel.FHeld);
        FPanel.FHeld.clear();
        for (const TRect& R : Held)
            FPanel.Report(R);
    }
    TQuiet(const TQuiet&) = delete;
    TQuiet& operator=(const TQuiet&) = delete;

private:
    TPanel& FPanel;
};

class TPanel::TSilence {
public:
    // With Silent false, FScope stays null and both constructor and destructor do nothing.
    explicit TSilence(TCustomScope& Scope, bool Silent) : FScope(Silent ? &Scope : nullptr)
    {
        if (!FScope)
            return;
        FWarning = FScope->OnWarning();
        FAlarm = FScope->OnAlarm();
        FScope->SetOnWarning(nullptr);
        FScope->SetOnAlarm(nullptr);
    }
    ~TSilence()
    {
        if (!FScope)
            return;
        // A handler set meanwhile (an edit) is the one that stays.
        if (!FScope->OnWarning())
            FScope->SetOnWarning(std::move(FWarning));
        if (!FScope->OnAlarm())
            FScope->SetOnAlarm(std::move(FAlarm));
    }
    TSilence(const TSilence&) = delete;
    TSilence& operator=(const TSilence&) = delete;

private:
    TCustomScope* FScope;
    TScopeValueEvent FWarning;
    TScopeValueEvent FAlarm;
};
