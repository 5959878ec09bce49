/*
 * Checks that TrimBlanks removes control characters and spaces (U+0000 to U+0020) from both ends
 * only, keeping inner blanks, U+0021 and wider Unicode spaces such as U+00A0 and U+2003.
 */
#include "graphics/TrimBlanks.h"

#include <gtest/gtest.h>

TEST(TrimBlanks, OnlyBlanksAndControlCharactersAtTheEnds)
{
    struct Row {
        QString Given;
        QString Want;
    };
    const Row Rows[] = {
        {QString(), QString()},
        {QStringLiteral(" \t\r\n"), QString()},
        {QStringLiteral("  a b\t"), QStringLiteral("a b")},
        {QString(QChar(0)) + QStringLiteral("x") + QChar(0x1f), QStringLiteral("x")},
        {QStringLiteral("!x!"), QStringLiteral("!x!")},  // U+0021 is the first kept
        {QString(QChar(0xa0)) + QStringLiteral("x "), QString(QChar(0xa0)) + QStringLiteral("x")},
        {QStringLiteral("x") + QChar(0x2003), QStringLiteral("x") + QChar(0x2003)},
    };
    // A failing row prints its input, so the case can be found without a row index.
    for (const Row& R : Rows)
        EXPECT_EQ(TrimBlanks(R.Given), R.Want) << R.Given.toStdString();
}
