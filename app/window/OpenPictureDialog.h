#pragma once

#include "prompts/Prompt.h"

#include <QString>

// The open dialog of the window: its settings are set before each use and the choice is
// asked through the prompt.
class TOpenPictureDialog {
public:
    explicit TOpenPictureDialog(TPrompt& Prompt) : FPrompt(Prompt) {}

    QString InitialDir;
    QString Filter;
    QString FileName;

    // True when the user chose a file; FileName then holds it.
    bool Execute() { return FPrompt.OpenFileDialog(InitialDir, Filter, FileName); }

private:
    TPrompt& FPrompt;
};
