#include "support/ScriptedPrompt.h"

#include <stdexcept>

bool TScriptedPrompt::YesNoBox(const QString& Text)
{
    Messages.push_back({QStringLiteral("yesno"), Text});
    return Answer;
}

bool TScriptedPrompt::SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex)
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

bool TScriptedPrompt::OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName)
{
    OpenInitialDirs.append(InitialDir);
    OpenFilters.append(Filter);
    if (!OpenThrows.isEmpty())
        throw std::runtime_error(OpenThrows.toStdString());
    if (OpenAnswers.empty())
        return false;
    const QString Chosen = OpenAnswers.front();
    OpenAnswers.pop_front();
    if (Chosen.isEmpty())
        return false;
    FileName = Chosen;
    return true;
}

QStringList TScriptedPrompt::Texts(const QString& Kind) const
{
    QStringList Found;
    for (const TMessage& M : Messages)
        if (Kind.isEmpty() || M.Kind == Kind)
            Found << M.Text;
    return Found;
}
