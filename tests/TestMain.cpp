#include "graphics/Fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Qt sets the C locale from the environment; the tests pin their own where numbers matter.
    std::setlocale(LC_NUMERIC, "C");
    RegisterApplicationFonts();
    return RUN_ALL_TESTS();
}
