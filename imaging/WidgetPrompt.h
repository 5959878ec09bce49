#pragma once

#include "imaging/Prompt.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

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

private:
    QPointer<QWidget> FParent;
};
