#pragma once

#include "prompts/Prompt.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// Records every box and dialog and answers from a script; never shows a window.
class TScriptedPrompt : public TPrompt {
public:
    struct TMessage {
        QString Kind;  // "error", "yesno", "message", "save" or "number"
        QString Text;
    };
    std::vector<TMessage> Messages;                // every box, in the order shown
    bool Answer = false;                           // to every Yes/No question
    TSaveChoice SaveChoice = TSaveChoice::Cancel;  // to every question about unsaved changes

    // The save dialog: what it was last shown, and how it answers.
    int SaveDialogs = 0;
    QString ShownFilter;
    QString ShownName;
    int ShownIndex = 0;
    bool Accept = true;
    std::optional<QString> ChosenName;
    std::optional<int> ChosenIndex;

    // Answers of the open dialog, one per call: a file name, or an empty string for cancel; none
    // left is a cancel too.
    std::deque<QString> OpenAnswers;
    QStringList OpenInitialDirs;
    QStringList OpenFilters;
    // When set, the open dialog throws this message instead of answering.
    QString OpenThrows;

    // The design dialogs, answered apart from the picture dialogs: one answer per call, a file
    // name or an empty string for cancel; none left is a cancel too.
    std::deque<QString> DesignOpenAnswers;
    std::deque<QString> DesignSaveAnswers;
    int DesignOpenDialogs = 0;
    QStringList DesignSaveShownNames;  // the name each save dialog came up with
    QStringList DesignDialogDirs;      // the folder each design dialog, open or save, started in

    // The number dialog's answers, one per call: a number, or none for cancel; none left is a
    // cancel too. Each question is recorded as a "number" message.
    std::deque<std::optional<int>> NumberAnswers;
    // The connection dialog: what each was filled with, and the answers, one per call (none: a
    // cancel, as is none left).
    std::vector<TConnectionRequest> ConnectionsShown;
    std::deque<std::optional<TConnectionRequest>> ConnectionAnswers;

    // The device dialog: what each was filled with, and the answers, one per call (none: a cancel,
    // as is none left).
    std::vector<std::vector<TDeviceTexts>> DevicesShown;
    std::deque<std::optional<std::vector<TDeviceTexts>>> DevicesAnswers;

    // The shelving dialog: what each was filled with, and the answers, one per call (none: a
    // cancel, as is none left).
    std::vector<TShelveRequest> ShelvesShown;
    std::deque<std::optional<TShelveRequest>> ShelveAnswers;

    void ErrorBox(const QString& Text) override { Messages.push_back({QStringLiteral("error"), Text}); }
    bool YesNoBox(const QString& Text) override;
    void MessageBox(const QString& Text) override { Messages.push_back({QStringLiteral("message"), Text}); }
    TSaveChoice SaveChangesBox(const QString& Text) override
    {
        Messages.push_back({QStringLiteral("save"), Text});
        return SaveChoice;
    }
    bool SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex) override;
    bool OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName) override;
    bool OpenDesignDialog(const QString& InitialDir, QString& FileName) override;
    bool SaveDesignDialog(const QString& InitialDir, QString& FileName) override;
    bool NumberDialog(const QString& Text, int Min, int Max, int& Value) override;
    bool AskConnection(TConnectionRequest& Request) override;
    bool DevicesDialog(std::vector<TDeviceTexts>& Devices) override;
    bool AskShelve(TShelveRequest& Request) override;

    // The texts of the boxes of one kind, or of all when Kind is empty.
    QStringList Texts(const QString& Kind = QString()) const;
    QStringList Errors() const { return Texts(QStringLiteral("error")); }
    QStringList Questions() const { return Texts(QStringLiteral("yesno")); }
    bool Silent() const { return Messages.empty(); }
};
