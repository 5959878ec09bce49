/*
 * Implements the prompt with Qt widgets. Message boxes go through ShowBox, modal to the parent and
 * titled with the application's display name. The save and open dialogs are built by the SetUp
 * functions on Qt's non-native dialog with a name-only icon provider. NameFilters converts the
 * "|"-separated filter both when the save dialog is set up and when the chosen filter is mapped
 * back to a 1-based index, so both uses must receive the same Filter.
 */
#include "imaging/WidgetPrompt.h"

#include "imaging/NameOnlyIconProvider.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

// Our texts break lines with CR LF; a message box wants a plain line feed.
QString DisplayText(const QString& Text)
{
    QString Result = Text;
    // For example, "A\r\nB" becomes "A\nB"; a lone CR is left as it is.
    Result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return Result;
}

int ShowBox(QWidget* Parent, QMessageBox::Icon Icon, const QString& Text, QMessageBox::StandardButtons Buttons,
            QMessageBox::StandardButton Default)
{
    QMessageBox Box(Icon, QGuiApplication::applicationDisplayName(), DisplayText(Text), Buttons, Parent);
    Box.setDefaultButton(Default);
    // Returns the standard button that closed the box, which YesNoBox compares with Yes.
    return Box.exec();
}

// Shows the dialog; the first chosen file on acceptance.
bool Run(QFileDialog& Dialog, QString& FileName)
{
    // A rejected dialog leaves FileName unchanged.
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList Files = Dialog.selectedFiles();
    if (Files.isEmpty())
        return false;
    FileName = Files.first();
    return true;
}

}   // namespace

TWidgetPrompt::TWidgetPrompt(QWidget* Parent)
    : FParent(Parent)
{
}

void TWidgetPrompt::ErrorBox(const QString& Text)
{
    ShowBox(FParent, QMessageBox::Critical, Text, QMessageBox::Ok, QMessageBox::Ok);
}

bool TWidgetPrompt::YesNoBox(const QString& Text)
{
    // No is the default: Enter pressed by habit must not replace a file.
    return ShowBox(FParent, QMessageBox::Information, Text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void TWidgetPrompt::MessageBox(const QString& Text)
{
    ShowBox(FParent, QMessageBox::NoIcon, Text, QMessageBox::Ok, QMessageBox::Ok);
}

bool TWidgetPrompt::SaveFileDialog(const QString& Filter, QString& FileName, int& FilterIndex)
{
    // Provider is declared before Dialog, so it is destroyed after the dialog that points to it.
    TNameOnlyIconProvider Provider;
    QFileDialog Dialog(FParent);
    SetUpSaveDialog(Dialog, Provider, Filter, FileName, FilterIndex);
    if (!Run(Dialog, FileName))
        return false;
    // The chosen filter is looked up in the same list that set up the dialog; for example, the
    // second filter gives 2. An unmatched filter gives -1 + 1 = 0, which SaveImageWithDialog
    // treats as no valid type.
    FilterIndex = int(NameFilters(Filter).indexOf(Dialog.selectedNameFilter())) + 1;
    return true;
}

bool TWidgetPrompt::OpenFileDialog(const QString& InitialDir, const QString& Filter, QString& FileName)
{
    TNameOnlyIconProvider Provider;
    QFileDialog Dialog(FParent);
    SetUpOpenDialog(Dialog, Provider, InitialDir, Filter, FileName);
    return Run(Dialog, FileName);
}

void TWidgetPrompt::SetUpOpenDialog(QFileDialog& Dialog, QAbstractFileIconProvider& Provider,
                                    const QString& InitialDir, const QString& Filter, const QString& FileName)
{
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setIconProvider(&Provider);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setNameFilters(NameFilters(Filter));
    if (!InitialDir.isEmpty())
        Dialog.setDirectory(InitialDir);
    if (!FileName.isEmpty())
        Dialog.selectFile(FileName);
}

void TWidgetPrompt::SetUpSaveDialog(QFileDialog& Dialog, QAbstractFileIconProvider& Provider, const QString& Filter,
                                    const QString& FileName, int FilterIndex)
{
    const QStringList Filters = NameFilters(Filter);
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setIconProvider(&Provider);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    // The caller asks before it replaces a file and completes the extension itself.
    Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    Dialog.setNameFilters(Filters);
    // An index outside the list, such as 0, or 3 with two filters, leaves Qt's default filter
    // selected.
    if (FilterIndex >= 1 && FilterIndex <= Filters.size())
        Dialog.selectNameFilter(Filters.at(FilterIndex - 1));
    if (!FileName.isEmpty())
        Dialog.selectFile(FileName);
}

QStringList TWidgetPrompt::NameFilters(const QString& Filter)
{
    QStringList Result;
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    // Parts are taken in name and pattern pairs; an odd trailing name is dropped. SaveFilter
    // splits into four parts and yields "JPEG (*.jpg *.jpeg)" and "BMP (*.bmp)".
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        QString Name = Parts.at(I).trimmed();
        QStringList Patterns;
        for (const QString& Pattern : Parts.at(I + 1).split(QLatin1Char(';'))) {
            const QString P = Pattern.trimmed();
            if (!P.isEmpty())
                Patterns << P;
        }
        // A pair whose patterns are all blank adds no filter.
        if (Patterns.isEmpty())
            continue;
        // A name that already shows its patterns in brackets gets them in Qt's form instead.
        if (Name.endsWith(QLatin1Char(')'))) {
            const qsizetype Open = Name.lastIndexOf(QLatin1Char('('));
            if (Open >= 0)
                Name = Name.left(Open).trimmed();
        }
        const QString List = Patterns.join(QLatin1Char(' '));
        // A pair with no name shows just its patterns.
        Result << (Name.isEmpty() ? List : Name + QLatin1String(" (") + List + QLatin1Char(')'));
    }
    return Result;
}
