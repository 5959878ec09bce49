/*
 * Checks how TWidgetPrompt reads a filter string of name|patterns pairs, both as Qt name filters
 * and as names kept as written. It also checks that the save dialog it builds shows those names,
 * narrows its file list to the chosen type's patterns, and reports that type as a 1-based index.
 */
#include "imaging/WidgetPrompt.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <gtest/gtest.h>

namespace {

// Patterns split on ";" become blank-separated inside brackets that replace any in the name, and
// blanks and empty patterns are dropped. A blank name leaves the bare patterns, and a pair with no
// patterns or no "|" gives no filter at all.
TEST(WidgetPromptTest, FilterPairsBecomeQtNameFilters)
{
    struct Case {
        QString Filter;
        QStringList Expected;
    };
    const Case Cases[] = {
        {"JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg | BMP (*.bmp)|*.bmp", {"JPEG (*.jpg *.jpeg)", "BMP (*.bmp)"}},
        {"All pictures|*.jpg;*.bmp", {"All pictures (*.jpg *.bmp)"}},
        {"Odd ( *.x )|*.x ; *.y;", {"Odd (*.x *.y)"}},
        {"|*.a", {"*.a"}},
        {"No patterns|", {}},
        {"Unpaired", {}},
        {"", {}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TWidgetPrompt::NameFilters(C.Filter), C.Expected) << C.Filter.toStdString();
}

}   // namespace

namespace {

TEST(WidgetPromptTest, FilterNamesAreKeptAsWritten)
{
    struct Case {
        QString Filter;
        QStringList Expected;
    };
    const Case Cases[] = {
        {"JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg | BMP (*.bmp)|*.bmp", {"JPEG (*.jpg;*.jpeg)", " BMP (*.bmp)"}},
        {"All pictures|*.jpg;*.bmp", {"All pictures"}},
        // A pair without patterns is left out of names and Qt filters alike, so they stay paired.
        {"None|;|Some|*.s", {"Some"}},
        {"", {}},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(TWidgetPrompt::FilterNames(C.Filter), C.Expected) << C.Filter.toStdString();
        // Both lists must keep the same length, so index i means the same pair in each.
        EXPECT_EQ(TWidgetPrompt::FilterNames(C.Filter).size(), TWidgetPrompt::NameFilters(C.Filter).size());
    }
}

QStringList Items(const QComboBox* Box)
{
    QStringList Result;
    for (int I = 0; I < Box->count(); ++I)
        Result << Box->itemText(I);
    return Result;
}

TEST(WidgetPromptTest, SaveDialogShowsTypeNamesAsWrittenAndListsFilesByTheirPatterns)
{
    const QString Filter = QStringLiteral("JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg | BMP (*.bmp)|*.bmp");
    const QStringList Patterns[] = {{"*.jpg", "*.jpeg"}, {"*.bmp"}};
    TWidgetPrompt Prompt;
    for (int Index : {1, 2}) {
        SCOPED_TRACE(Index);
        const auto Dialog = Prompt.NewSaveDialog(Filter, QStringLiteral("picture"), Index);
        auto* Types = Dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* Files = Dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(Types, nullptr);
        ASSERT_NE(Files, nullptr);
        EXPECT_EQ(Items(Types), QStringList({"JPEG (*.jpg;*.jpeg)", " BMP (*.bmp)"}));
        // The filter index is 1-based; the combo's current index is 0-based.
        EXPECT_EQ(Types->currentIndex(), Index - 1);
        EXPECT_EQ(Files->nameFilters(), Patterns[Index - 1]);
        EXPECT_EQ(TWidgetPrompt::ChosenFilterIndex(*Dialog, Filter), Index);

        // The user picks the other type from the list.
        const int Other = 2 - Index;
        Types->setCurrentIndex(Other);
        emit Types->activated(Other);
        EXPECT_EQ(Files->nameFilters(), Patterns[Other]);
        EXPECT_EQ(TWidgetPrompt::ChosenFilterIndex(*Dialog, Filter), Other + 1);
        EXPECT_EQ(Items(Types), QStringList({"JPEG (*.jpg;*.jpeg)", " BMP (*.bmp)"}));
    }
}

}   // namespace
