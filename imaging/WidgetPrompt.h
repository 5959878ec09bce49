#pragma once

#include "imaging/Prompt.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractFileIconProvider;
class QFileDialog;

// The prompt of the running program: Qt message boxes and file dialogs, modal to Parent.
class TWidgetPrompt : public TPrompt {
public:
    explicit TWidgetPrompt(QWidget* Parent = nullptr);

    void ErrorBox(const QString& Text) override;
    bool YesNoBox(const QString& Text) override;
    void MessageBox(const QString& Text) override;
    bool SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex) override;
    bool OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName) override;

    // "Name (*.a;*.b)|*.a;*.b|Name2|*.c" -> {"Name (*.a *.b)", "Name2 (*.c)"}: one Qt name filter
    // for each name and pattern pair, patterns separated by blanks as Qt wants them.
    static QStringList NameFilters(const QString& Filter);

    // The dialogs as they are set up before they are shown. Types are judged by name only
    // (Provider must outlive Dialog), in Qt's own dialog so that no other one sniffs files.
    // The open dialog takes any name: whether the file is there is the caller's check, with
    // its own message.
    static void SetUpOpenDialog(QFileDialog& Dialog, QAbstractFileIconProvider& Provider, const QString& InitialDir,
                                const QString& Filter, const QString& FileName);
    static void SetUpSaveDialog(QFileDialog& Dialog, QAbstractFileIconProvider& Provider, const QString& Filter,
                                const QString& FileName, int FilterIndex);

private:
    QPointer<QWidget> FParent;
};
