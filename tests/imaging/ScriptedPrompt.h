#pragma once

#include "imaging/Prompt.h"

#include <QStringList>

#include <optional>

// Records every box and dialog and answers from a script; never shows a window.
class TScriptedPrompt : public TPrompt {
public:
    QStringList Errors;
    QStringList Questions;
    QStringList Messages;
    bool Answer = false;   // to every Yes/No question

    // The save dialog: what it was last shown, and how it answers.
    int SaveDialogs = 0;
    QString ShownFilter;
    QString ShownName;
    int ShownIndex = 0;
    bool Accept = true;
    std::optional<QString> ChosenName;
    std::optional<int> ChosenIndex;

    void ErrorBox(const QString& Text) override { Errors << Text; }
    bool YesNoBox(const QString& Text) override
    {
        Questions << Text;
        return Answer;
    }
    void MessageBox(const QString& Text) override { Messages << Text; }
    bool SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex) override
    {
        ++SaveDialogs;
        ShownFilter = Filter;
        ShownName = FileName;
        ShownIndex = FilterIndex;
        if (ChosenName)
            FileName = *ChosenName;
        if (ChosenIndex)
            FilterIndex = *ChosenIndex;
        return Accept;
    }
    bool OpenFileDialog(const QString&, const QString&, QString&) override { return false; }

    bool Silent() const { return Errors.isEmpty() && Questions.isEmpty() && Messages.isEmpty(); }
};
