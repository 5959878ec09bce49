#pragma once

#include "prompts/Prompt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class TNameOnlyIconProvider;

// The prompt of the running program: Qt message boxes and file dialogs, modal to Parent.
class TWidgetPrompt : public TPrompt {
public:
    explicit TWidgetPrompt(QWidget* Parent = nullptr);
    ~TWidgetPrompt() override;

    void ErrorBox(const QString& Text) override;
    bool YesNoBox(const QString& Text) override;
    void MessageBox(const QString& Text) override;
    TSaveChoice SaveChangesBox(const QString& Text) override;
    bool SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex) override;
    bool OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName) override;
    bool NumberDialog(const QString& Text, int Min, int Max, int& Value) override;
    bool SaveDesignDialog(const QString& InitialDir, QString& FileName) override;
    // The number dialog as it is shown, built but not run.
    std::unique_ptr<QInputDialog> NewNumberDialog(const QString& Text, int Min, int Max, int Value) const;
    bool AskConnection(TConnectionRequest& Request) override;
    bool DevicesDialog(std::vector<TDeviceTexts>& Devices) override;
    bool AskShelve(TShelveRequest& Request) override;

    // "Name (*.a;*.b)|*.a;*.b|Name2|*.c" -> {"Name (*.a *.b)", "Name2 (*.c)"}: one Qt name filter
    // for each name and pattern pair, patterns separated by blanks as Qt wants them.
    static QStringList NameFilters(const QString& Filter);
    // The names of the same pairs exactly as written, blanks included: what the dialogs show.
    static QStringList FilterNames(const QString& Filter);

    // The boxes and dialogs as they are shown, built but not run (tests look at them). The file
    // dialogs tell types by name only, through this prompt's icon provider (the prompt must
    // outlive them): Qt's own reads files, and some never end. The open dialog takes any name:
    // whether the file is there is the caller's check, with its own message.
    std::unique_ptr<QMessageBox> NewBox(QMessageBox::Icon Icon, const QString& Text,
                                        QMessageBox::StandardButtons Buttons,
                                        QMessageBox::StandardButton Default) const;
    std::unique_ptr<QFileDialog> NewSaveDialog(const QString& Filter, const QString& FileName, int FilterIndex) const;
    // The filter chosen in a dialog built from Filter, 1-based; 0 when none is.
    static int ChosenFilterIndex(const QFileDialog& Dialog, const QString& Filter);
    std::unique_ptr<QFileDialog> NewOpenDialog(const QString& InitialDir, const QString& Filter,
                                               const QString& FileName) const;

private:
    // Every dialog opens inside the screen that holds the parent window.
    void KeepOnScreen(QWidget& Dialog) const;

    QPointer<QWidget> FParent;
    std::unique_ptr<TNameOnlyIconProvider> FIconProvider;
};
