// Qt's own texts in Russian, and the program's name on its message boxes.
#include "app/window/Translations.h"
#include "prompts/WidgetPrompt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Reads a literal as UTF-8, so the Cyrillic expectations compare as text rather than as bytes.
QString Utf8(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Installs the Russian translations on the running application. It then checks two things: message
// boxes and file dialogs built by TWidgetPrompt take the program's name as their title, and their
// buttons and labels come out in Russian.
TEST(RussianTextsTest, MessageBoxesAndFileDialogsSpeakRussianUnderTheProgramsName)
{
    // Whatever the locale: the test's own is left as the environment set it.
    ASSERT_TRUE(InstallRussianTexts(*QCoreApplication::instance()));
    EXPECT_TRUE(InstallRussianTexts(*QCoreApplication::instance()));  // once is enough, twice does no harm

    TWidgetPrompt Prompt;
    // The text is passed with \r\n, and No is given as the default button, so Enter in this box
    // answers No.
    const auto Box = Prompt.NewBox(QMessageBox::Information, Utf8("Файл уже есть.\r\nЗаменить?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The call passes no title, so the title can only come from the prompt itself.
    EXPECT_EQ(Box->windowTitle(), QStringLiteral("ScopeBench"));
    // The text is ours, unchanged but for the line break.
    EXPECT_EQ(Box->text(), Utf8("Файл уже есть.\nЗаменить?"));
    // ASSERT rather than EXPECT, because the lines below dereference both buttons.
    ASSERT_NE(Box->button(QMessageBox::Yes), nullptr);
    ASSERT_NE(Box->button(QMessageBox::No), nullptr);
    // The ampersand marks the mnemonic letter in a Qt button text; the translation supplies it
    // together with the word.
    EXPECT_EQ(Box->button(QMessageBox::Yes)->text(), Utf8("&Да"));
    EXPECT_EQ(Box->button(QMessageBox::No)->text(), Utf8("&Нет"));
    EXPECT_EQ(Box->defaultButton(), Box->button(QMessageBox::No));
    // A second box with another icon and button set is checked for its title only, to show the
    // title does not depend on the kind of box.
    EXPECT_EQ(Prompt.NewBox(QMessageBox::Critical, Utf8("Ошибка"), QMessageBox::Ok, QMessageBox::Ok)->windowTitle(),
              QStringLiteral("ScopeBench"));

    struct Case {
        const char* Dialog;
        std::unique_ptr<QFileDialog> Shown;
        const char* Accept;
    };
    const QString Filter = QStringLiteral("JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg | BMP (*.bmp)|*.bmp");
    // Each Case owns its dialog through unique_ptr, so both dialogs stay alive for the whole loop.
    // The save dialog gets filter index 1; the open dialog takes the filter as its second
    // argument.
    Case Cases[] = {
        {"save", Prompt.NewSaveDialog(Filter, QString(), 1), "&Сохранить"},
        {"open", Prompt.NewOpenDialog(QString(), Filter, QString()), "&Открыть"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Dialog);
        QStringList Labels;
        // These are the object names Qt's widget-based file dialog gives its labels; if a label is
        // not found, the ASSERT stops that case.
        for (const char* Name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto* Label = C.Shown->findChild<QLabel*>(QString::fromLatin1(Name));
            ASSERT_NE(Label, nullptr) << Name;
            Labels << Label->text();
        }
        EXPECT_EQ(Labels, QStringList({Utf8("Перейти к:"), Utf8("&Имя файла:"), Utf8("Типы файлов:")}));
        // The button texts are sorted, so the comparison does not depend on the order the box lays
        // them out in.
        auto* Buttons = C.Shown->findChild<QDialogButtonBox*>();
        ASSERT_NE(Buttons, nullptr);
        QStringList Texts;
        for (QAbstractButton* Button : Buttons->buttons())
            Texts << Button->text();
        Texts.sort();
        // Sorting is by UTF-16 code unit, so the accept text starting with '&' (0x26) comes before
        // 'Отмена'.
        EXPECT_EQ(Texts, QStringList({Utf8(C.Accept), Utf8("Отмена")}));
    }
}

// Checks the integer dialog's title, label, range, start value and button texts under the Russian
// translation.
TEST(RussianTextsTest, TheNumberDialogAsksInRussianWithinItsLimits)
{
    // Installed again here, so this test does not rely on the first one having run.
    ASSERT_TRUE(InstallRussianTexts(*QCoreApplication::instance()));
    TWidgetPrompt Prompt;
    // Range 1 to 256 with 8 as the start value; the label again arrives with \r\n.
    const auto Dialog = Prompt.NewNumberDialog(Utf8("Шаг сетки:\r\nот 1 до 256"), 1, 256, 8);
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("ScopeBench"));
    EXPECT_EQ(Dialog->labelText(), Utf8("Шаг сетки:\nот 1 до 256"));
    EXPECT_EQ(Dialog->inputMode(), QInputDialog::IntInput);
    EXPECT_EQ(Dialog->intValue(), 8);
    EXPECT_EQ(Dialog->intMinimum(), 1);
    EXPECT_EQ(Dialog->intMaximum(), 256);
    Dialog->setIntValue(300);  // what the box lets through
    // QInputDialog clamps 300 to the maximum of 256.
    EXPECT_EQ(Dialog->intValue(), 256);
    EXPECT_EQ(Dialog->okButtonText(), Utf8("ОК"));
    EXPECT_EQ(Dialog->cancelButtonText(), Utf8("Отмена"));
}

}  // namespace
