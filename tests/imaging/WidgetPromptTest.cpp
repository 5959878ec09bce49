#include "imaging/WidgetPrompt.h"

#include <gtest/gtest.h>

namespace {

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
