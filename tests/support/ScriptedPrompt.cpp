/*
 * Answers each dialog from a script. Each call first records what it was shown and then takes the
 * next answer from its own queue, so a test queues answers in call order, runs the code and checks
 * the recorded lists afterwards. Boxes all go into Messages, which Texts filters by kind.
 */
#include "support/ScriptedPrompt.h"

#include <stdexcept>

bool TScriptedPrompt::YesNoBox(const QString& Text)
{
    Messages.push_back({QStringLiteral("yesno"), Text});
    return Answer;
}

bool TScriptedPrompt::SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex)
{
    // Only the latest call's inputs are kept. FileName and FilterIndex change only when a choice
    // is set, and Accept is returned either way.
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

namespace {

// Pops one answer. An empty queue and an empty string both count as a cancel and leave FileName as
// it was.
bool Next(std::deque<QString>& Answers, QString& FileName)
{
    if (Answers.empty())
        return false;
    const QString Chosen = Answers.front();
    Answers.pop_front();
    if (Chosen.isEmpty())
        return false;
    FileName = Chosen;
    return true;
}

}  // namespace

bool TScriptedPrompt::OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName)
{
    OpenInitialDirs.append(InitialDir);
    OpenFilters.append(Filter);
    // The directory and filter are recorded before the throw, so a test can still check them; the
    // answer queue stays untouched.
    if (!OpenThrows.isEmpty())
        throw std::runtime_error(OpenThrows.toStdString());
    return Next(OpenAnswers, FileName);
}

bool TScriptedPrompt::OpenDesignDialog(const QString& InitialDir, QString& FileName)
{
    ++DesignOpenDialogs;
    DesignDialogDirs.append(InitialDir);
    return Next(DesignOpenAnswers, FileName);
}

bool TScriptedPrompt::SaveDesignDialog(const QString& InitialDir, QString& FileName)
{
    // Recorded before Next may replace FileName with the answer.
    DesignSaveShownNames.append(FileName);
    DesignDialogDirs.append(InitialDir);
    return Next(DesignSaveAnswers, FileName);
}

// Min and Max are not checked, so a scripted number outside them reaches the caller as given.
bool TScriptedPrompt::NumberDialog(const QString& Text, int, int, int& Value)
{
    Messages.push_back({QStringLiteral("number"), Text});
    if (NumberAnswers.empty())
        return false;
    const std::optional<int> Given = NumberAnswers.front();
    NumberAnswers.pop_front();
    if (Given)
        Value = *Given;
    return Given.has_value();
}

bool TScriptedPrompt::AskConnection(TConnectionRequest& Request)
{
    // Recorded as filled in, before an answer overwrites it; a cancel leaves Request as shown.
    ConnectionsShown.push_back(Request);
    if (ConnectionAnswers.empty())
        return false;
    const std::optional<TConnectionRequest> Chosen = ConnectionAnswers.front();
    ConnectionAnswers.pop_front();
    if (!Chosen)
        return false;
    Request = *Chosen;
    return true;
}

bool TScriptedPrompt::DevicesDialog(std::vector<TDeviceTexts>& Devices)
{
    DevicesShown.push_back(Devices);
    if (DevicesAnswers.empty())
        return false;
    const std::optional<std::vector<TDeviceTexts>> Chosen = DevicesAnswers.front();
    DevicesAnswers.pop_front();
    if (!Chosen)
        return false;
    Devices = *Chosen;
    return true;
}

bool TScriptedPrompt::AskShelve(TShelveRequest& Request)
{
    ShelvesShown.push_back(Request);
    if (ShelveAnswers.empty())
        return false;
    const std::optional<TShelveRequest> Chosen = ShelveAnswers.front();
    ShelveAnswers.pop_front();
    if (!Chosen)
        return false;
    Request = *Chosen;
    return true;
}

QStringList TScriptedPrompt::Texts(const QString& Kind) const
{
    QStringList Found;
    // An empty Kind matches every message, in the order shown.
    for (const TMessage& M : Messages)
        if (Kind.isEmpty() || M.Kind == Kind)
            Found << M.Text;
    return Found;
}
