/*
 * Answers the TPrompt interface with real Qt windows, each run modally with exec over FParent.
 * Message boxes come from NewBox, and file dialogs from NewSaveDialog or NewOpenDialog. The file
 * dialogs use Qt's own dialog, Russian texts, the name-only icon provider and the parsed filters,
 * and Run reads the chosen file back. All windows but the shelving dialog go through KeepOnScreen
 * before they are shown. A filter text is parsed by FilterPairs into Qt's form for the patterns,
 * while the type list shows the names as written.
 */
#include "prompts/WidgetPrompt.h"

#include "prompts/ConnectDialog.h"
#include "prompts/DeviceListDialog.h"
#include "prompts/NameOnlyIconProvider.h"
#include "prompts/OnScreen.h"
#include "prompts/RussianFileList.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

// Our texts break lines with CR LF; a message box wants a plain line feed.
QString DisplayText(const QString& Text)
{
    QString Result = Text;
    Result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return Result;
}

// One name and pattern pair of a filter text: the name as written, and Qt's form of the pair.
struct TFilterPair {
    // Kept untrimmed, as the filter text has it, since append stores Parts.at(I), not the trimmed
    // copy.
    QString Name;
    // The name, then its patterns in brackets separated by blanks, e.g. "Проект (*.scope)".
    QString QtFilter;
};

QList<TFilterPair> FilterPairs(const QString& Filter)
{
    QList<TFilterPair> Result;
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    // The parts alternate name and patterns; a trailing name without patterns is dropped, so
    // "A|*.a|B" yields one pair.
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        QString Name = Parts.at(I).trimmed();
        QStringList Patterns;
        // Empty and blank patterns are skipped: "*.a; ;*.b" gives *.a and *.b.
        for (const QString& Pattern : Parts.at(I + 1).split(QLatin1Char(';'))) {
            const QString P = Pattern.trimmed();
            if (!P.isEmpty())
                Patterns << P;
        }
        // A pair with no pattern at all is left out, which moves every later pair one place up.
        if (Patterns.isEmpty())
            continue;
        // A name that already shows its patterns in brackets gets them in Qt's form instead.
        if (Name.endsWith(QLatin1Char(')'))) {
            // Drops the last bracketed part, so "Проект (*.scope)" becomes "Проект"; the brackets
            // are rebuilt from the patterns.
            const qsizetype Open = Name.lastIndexOf(QLatin1Char('('));
            if (Open >= 0)
                Name = Name.left(Open).trimmed();
        }
        const QString List = Patterns.join(QLatin1Char(' '));
        // An empty name shows the bare patterns: "|*.a;*.b" gives "*.a *.b".
        Result.append({Parts.at(I), Name.isEmpty() ? List : Name + QLatin1String(" (") + List + QLatin1Char(')')});
    }
    return Result;
}

// Qt's own dialog, not the desktop's: it speaks the program's language whatever the desktop's
// is, and shows the filter names as written. Qt rewrites a name filter into its own form (blanks
// between patterns, no leading blank); the list is given in that form, so the patterns work, and
// its visible items then get the names as the filter text writes them.
void SetFilters(QFileDialog& Dialog, const QString& Filter, int FilterIndex)
{
    const QList<TFilterPair> Pairs = FilterPairs(Filter);
    QStringList QtFilters;
    for (const TFilterPair& Pair : Pairs)
        QtFilters << Pair.QtFilter;
    // Keeps the patterns out of the visible names even when the type texts below cannot be
    // replaced.
    Dialog.setOption(QFileDialog::HideNameFilterDetails);
    Dialog.setNameFilters(QtFilters);
    // FilterIndex is 1-based; a value out of range leaves the selection as setNameFilters made it.
    if (FilterIndex >= 1 && FilterIndex <= QtFilters.size())
        Dialog.selectNameFilter(QtFilters.at(FilterIndex - 1));
    // The type list of Qt's own dialog is found by this object name. If it is missing, or its
    // count differs from the pairs, the Qt forms stay shown.
    auto* Types = Dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!Types || Types->count() != Pairs.size())
        return;
    for (int I = 0; I < Types->count(); ++I)
        Types->setItemText(I, Pairs.at(I).Name.trimmed().isEmpty() ? Pairs.at(I).QtFilter : Pairs.at(I).Name);
}

// Shows the dialog; the first chosen file on acceptance.
bool Run(QFileDialog& Dialog, QString& FileName)
{
    // FileName is changed only on success.
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList Files = Dialog.selectedFiles();
    // Accepted with nothing selected counts as cancelled.
    if (Files.isEmpty())
        return false;
    // Of several selected files, only the first is taken.
    FileName = Files.first();
    return true;
}

}  // namespace

// The icon provider is owned here and only lent to each file dialog, so it outlives all of them.
TWidgetPrompt::TWidgetPrompt(QWidget* Parent)
    : FParent(Parent),
      FIconProvider(std::make_unique<TNameOnlyIconProvider>())
{}

TWidgetPrompt::~TWidgetPrompt() = default;

// Without FParent it does nothing, since there is no main window to take the screen and frame
// from.
void TWidgetPrompt::KeepOnScreen(QWidget& Dialog) const
{
    // Beside a window at the screen's edge the toolkit's place leaves the frame partly off it.
    if (FParent)
        KeepOnScreenWhenShown(Dialog, *FParent);
}

// Returns the box unshown. The caller runs exec, and the box is destroyed when the unique_ptr goes
// out of scope.
std::unique_ptr<QMessageBox> TWidgetPrompt::NewBox(QMessageBox::Icon Icon, const QString& Text,
                                                   QMessageBox::StandardButtons Buttons,
                                                   QMessageBox::StandardButton Default) const
{
    // Titled with the program's name, as every window of the program.
    auto Box = std::make_unique<QMessageBox>(Icon, QGuiApplication::applicationDisplayName(), DisplayText(Text),
                                             Buttons, FParent);
    // Default decides which answer Enter gives.
    Box->setDefaultButton(Default);
    KeepOnScreen(*Box);
    return Box;
}

void TWidgetPrompt::ErrorBox(const QString& Text)
{
    NewBox(QMessageBox::Critical, Text, QMessageBox::Ok, QMessageBox::Ok)->exec();
}

bool TWidgetPrompt::YesNoBox(const QString& Text)
{
    // No is the default: Enter pressed by habit must not replace a file.
    return NewBox(QMessageBox::Information, Text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)->exec()
        == QMessageBox::Yes;
}

TPrompt::TSaveChoice TWidgetPrompt::SaveChangesBox(const QString& Text)
{
    const int Answer = NewBox(QMessageBox::Warning, Text,
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)
                           ->exec();
    if (Answer == QMessageBox::Save)
        return TSaveChoice::Save;
    // Any answer other than Save or Discard counts as Cancel.
    return Answer == QMessageBox::Discard ? TSaveChoice::Discard : TSaveChoice::Cancel;
}

void TWidgetPrompt::MessageBox(const QString& Text)
{
    NewBox(QMessageBox::NoIcon, Text, QMessageBox::Ok, QMessageBox::Ok)->exec();
}

// Built unshown, like NewBox; Min and Max bound the spin box, so intValue stays within them.
std::unique_ptr<QInputDialog> TWidgetPrompt::NewNumberDialog(const QString& Text, int Min, int Max, int Value) const
{
    auto Dialog = std::make_unique<QInputDialog>(FParent);
    KeepOnScreen(*Dialog);
    Dialog->setWindowTitle(QGuiApplication::applicationDisplayName());
    Dialog->setInputMode(QInputDialog::IntInput);
    Dialog->setLabelText(DisplayText(Text));
    Dialog->setIntRange(Min, Max);
    Dialog->setIntValue(Value);
    Dialog->setOkButtonText(QStringLiteral("ОК"));
    Dialog->setCancelButtonText(QStringLiteral("Отмена"));
    return Dialog;
}

bool TWidgetPrompt::NumberDialog(const QString& Text, int Min, int Max, int& Value)
{
    const std::unique_ptr<QInputDialog> Dialog = NewNumberDialog(Text, Min, Max, Value);
    if (Dialog->exec() != QDialog::Accepted)
        return false;
    // Value is changed only on OK.
    Value = Dialog->intValue();
    return true;
}

std::unique_ptr<QFileDialog> TWidgetPrompt::NewSaveDialog(const QString& Filter, const QString& FileName,
                                                          int FilterIndex) const
{
    auto Dialog = std::make_unique<QFileDialog>(FParent);
    KeepOnScreen(*Dialog);
    // Qt's own dialog is needed here: SetFilters finds its type list by object name, and
    // SpeakRussian's proxy model works on it.
    Dialog->setOption(QFileDialog::DontUseNativeDialog);
    SpeakRussian(*Dialog);
    // Lent, not given; FIconProvider keeps ownership.
    Dialog->setIconProvider(FIconProvider.get());
    Dialog->setAcceptMode(QFileDialog::AcceptSave);
    Dialog->setFileMode(QFileDialog::AnyFile);
    // The caller asks before it replaces a file and completes the extension itself.
    Dialog->setOption(QFileDialog::DontConfirmOverwrite);
    SetFilters(*Dialog, Filter, FilterIndex);
    // An empty name leaves Qt's starting folder and no file preselected.
    if (!FileName.isEmpty())
        Dialog->selectFile(FileName);
    return Dialog;
}

std::unique_ptr<QFileDialog> TWidgetPrompt::NewOpenDialog(const QString& InitialDir, const QString& Filter,
                                                          const QString& FileName) const
{
    auto Dialog = std::make_unique<QFileDialog>(FParent);
    KeepOnScreen(*Dialog);
    Dialog->setOption(QFileDialog::DontUseNativeDialog);
    SpeakRussian(*Dialog);
    Dialog->setIconProvider(FIconProvider.get());
    Dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile even when opening, so a name that does not exist can be accepted and is handed to
    // the caller.
    Dialog->setFileMode(QFileDialog::AnyFile);
    // Opening always starts on the first filter.
    SetFilters(*Dialog, Filter, 1);
    if (!InitialDir.isEmpty())
        Dialog->setDirectory(InitialDir);
    if (!FileName.isEmpty())
        Dialog->selectFile(FileName);
    return Dialog;
}

bool TWidgetPrompt::SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex)
{
    const std::unique_ptr<QFileDialog> Dialog = NewSaveDialog(Filter, FileName, FilterIndex);
    if (!Run(*Dialog, FileName))
        return false;
    // Read after exec while the dialog still exists; on cancel FilterIndex is left as it came.
    FilterIndex = ChosenFilterIndex(*Dialog, Filter);
    return true;
}

int TWidgetPrompt::ChosenFilterIndex(const QFileDialog& Dialog, const QString& Filter)
{
    // The list shows the names as written, so the chosen one is known by its place in it.
    if (const auto* Types = Dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        return Types->currentIndex() + 1;
    // The Qt-form filter chosen is looked up among the parsed ones; not found gives 0.
    return int(NameFilters(Filter).indexOf(Dialog.selectedNameFilter())) + 1;
}

bool TWidgetPrompt::SaveDesignDialog(const QString& InitialDir, QString& FileName)
{
    // Only the design filter is offered, and no chosen index goes back to the caller.
    const std::unique_ptr<QFileDialog> Dialog = NewSaveDialog(DesignFilter(), FileName, 1);
    // A name already given sets the folder through selectFile; InitialDir applies only when there
    // is none.
    if (FileName.isEmpty() && !InitialDir.isEmpty())
        Dialog->setDirectory(InitialDir);
    return Run(*Dialog, FileName);
}

bool TWidgetPrompt::OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName)
{
    return Run(*NewOpenDialog(InitialDir, Filter, FileName), FileName);
}

bool TWidgetPrompt::AskConnection(TConnectionRequest& Request)
{
    TConnectDialog Dialog(Request, FParent);
    KeepOnScreen(Dialog);
    // Opens the certificate dialog in the folder of the current text. A cancel returns an empty
    // string, so the field keeps its text.
    Dialog.OnChooseCaFile = [this](const QString& Current) {
        QString Name = Current;
        const std::unique_ptr<QFileDialog> Open =
            NewOpenDialog(QFileInfo(Current).path(),
                          QStringLiteral("Сертификаты PEM (*.pem;*.crt)|*.pem;*.crt|Все файлы (*)|*"), Name);
        return Run(*Open, Name) ? Name : QString();
    };
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // Request is overwritten only when the dialog is accepted.
    Request = Dialog.Request();
    return true;
}

bool TWidgetPrompt::DevicesDialog(std::vector<TDeviceTexts>& Devices)
{
    TDeviceListDialog Dialog(Devices, FParent);
    KeepOnScreen(Dialog);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // The table's rows replace Devices wholesale, each with its OldId.
    Devices = Dialog.Devices();
    return true;
}

bool TWidgetPrompt::AskShelve(TShelveRequest& Request)
{
    QDialog Dialog(FParent);
    Dialog.setWindowTitle(QStringLiteral("Отложить аварию"));
    // The layout, and every widget added to it, become children of Dialog and are deleted with it.
    auto* Form = new QFormLayout(&Dialog);
    Form->addRow(new QLabel(QStringLiteral("Авария: %1").arg(Request.Alarm)));
    auto* Time = new QComboBox;
    const std::pair<int, const char*> Times[] = {{15, "15 минут"}, {60, "1 час"}, {480, "8 часов"}};
    for (const auto& [Minutes, Text] : Times) {
        Time->addItem(QString::fromUtf8(Text), Minutes);
        // A Minutes value not among the three leaves the combo on its first item, 15 minutes.
        if (Minutes == Request.Minutes)
            Time->setCurrentIndex(Time->count() - 1);
    }
    Form->addRow(QStringLiteral("На время:"), Time);
    auto* Reason = new QLineEdit(Request.Reason);
    // Caps the reason at 200 characters, the limit TShelveRequest states.
    Reason->setMaxLength(200);
    Form->addRow(QStringLiteral("Причина:"), Reason);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Отложить"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // The reason is required: no empty one leaves the dialog.
    const auto Check = [Reason, Buttons] {
        Buttons->button(QDialogButtonBox::Ok)->setEnabled(!Reason->text().trimmed().isEmpty());
    };
    QObject::connect(Reason, &QLineEdit::textChanged, &Dialog, Check);
    // Runs once now, so OK starts disabled for an empty or blank reason, and then again on each
    // edit.
    Check();
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Form->addRow(Buttons);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // Minutes comes from the item's data, not its text.
    Request.Minutes = Time->currentData().toInt();
    Request.Reason = Reason->text().trimmed();
    return true;
}

QStringList TWidgetPrompt::NameFilters(const QString& Filter)
{
    QStringList Result;
    for (const TFilterPair& Pair : FilterPairs(Filter))
        Result << Pair.QtFilter;
    return Result;
}

// Gives the names as the filter text writes them, untrimmed.
QStringList TWidgetPrompt::FilterNames(const QString& Filter)
{
    QStringList Result;
    for (const TFilterPair& Pair : FilterPairs(Filter))
        Result << Pair.Name;
    return Result;
}
