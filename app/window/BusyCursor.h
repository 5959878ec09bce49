#pragma once

#include "prompts/Prompt.h"

// The wait cursor while a load or save runs, put back on every way out of the scope.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    // Whether a busy cursor is up.
    static bool Busy();

private:
    friend class TIdleCursorPrompt;
    static int FDepth;
};

// Passes every box and dialog on to another prompt with the arrow cursor back for as long as
// it is shown: a load or save that asks the user something is waiting for the user, not busy.
class TIdleCursorPrompt : public TPrompt {
public:
    explicit TIdleCursorPrompt(TPrompt& Real) : FReal(Real) {}

    void ErrorBox(const QString& Text) override;
    bool YesNoBox(const QString& Text) override;
    void MessageBox(const QString& Text) override;
    TSaveChoice SaveChangesBox(const QString& Text) override;
    bool SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex) override;
    bool OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName) override;
    bool OpenDesignDialog(const QString& InitialDir, QString& FileName) override;
    bool SaveDesignDialog(const QString& InitialDir, QString& FileName) override;
    bool NumberDialog(const QString& Text, int Min, int Max, int& Value) override;

private:
    TPrompt& FReal;
};
