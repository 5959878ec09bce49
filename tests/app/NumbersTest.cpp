// Numbers as the window reads and writes them, in the user's locale.
#include "app/Numbers.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks the number reading and writing helpers against table-driven cases in the plain C locale
// and in German, whose decimal separator is a comma. StrToFloat must return true and fill the
// value only for a complete finite number in the given locale, and must leave the value untouched
// when it refuses the text. FloatToStr is expected to write at most fifteen significant digits,
// switching to an exponent form for very large or small magnitudes. A round-trip test then feeds
// FloatToStr's output back through StrToFloat in the same locale.
const QLocale C = QLocale::c();
const QLocale German(QLocale::German, QLocale::Germany);

// Ok is the expected return of StrToFloat; Value is compared only when Ok is true.
struct ReadCase {
    const char* Text;
    const QLocale* Locale;
    bool Ok;
    long double Value;
};

}  // namespace

TEST(StrToFloat, ReadsFiniteNumbersInTheLocaleAndRefusesTheRest)
{
    const ReadCase Cases[] = {
        {"15", &C, true, 15},
        {"-50", &C, true, -50},
        {"  20  ", &C, true, 20},
        {"+7", &C, true, 7},
        {"0.5", &C, true, 0.5L},
        {".5", &C, true, 0.5L},
        {"5.", &C, true, 5},
        {"1e3", &C, true, 1000},
        {"2.5E-2", &C, true, 0.025L},
        {"-1e+2", &C, true, -100},
        {"1e4000", &C, true, 1e4000L},  // far beyond a double, still a long double
        {"0,5", &German, true, 0.5L},
        {"-12,25", &German, true, -12.25L},
        {"0.5", &German, false, 0},  // not this locale's separator
        {"0,5", &C, false, 0},
        {"1.000,5", &German, false, 0},  // no group separators
        {"", &C, false, 0},
        {"   ", &C, false, 0},
        {"abc", &C, false, 0},
        {"12abc", &C, false, 0},
        {"nan", &C, false, 0},
        {"NaN", &C, false, 0},
        {"inf", &C, false, 0},
        {"-infinity", &C, false, 0},
        {"1e5000", &C, false, 0},  // overflows a long double
        {"-1e5000", &C, false, 0},
        {"1e", &C, false, 0},
        {"e5", &C, false, 0},
        {".", &C, false, 0},
        {"--5", &C, false, 0},
        {"+-5", &C, false, 0},
        {"5-", &C, false, 0},
        {"1e--5", &C, false, 0},
        {"0x10", &C, false, 0},
        {"1 000", &C, false, 0},
        {"1.2.3", &C, false, 0},
    };
    for (const ReadCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Text) + " in " + Case.Locale->name().toStdString());
        // A sentinel that no case expects, so any write on a refused text shows up as a change.
        long double Value = -777;
        EXPECT_EQ(StrToFloat(QString::fromUtf8(Case.Text), Value, *Case.Locale), Case.Ok);
        if (Case.Ok)
            EXPECT_EQ(Value, Case.Value);
        else
            EXPECT_EQ(Value, -777) << "a refused text must not write the value";
    }
}

TEST(StrToFloat, KeepsExtendedPrecision)
{
    long double Value = 0;
    // 0.1 has no exact binary form, so 0.1L and the double 0.1 widened to long double differ;
    // matching the first and not the second shows the text was read at extended precision.
    ASSERT_TRUE(StrToFloat(QStringLiteral("0.1"), Value, C));
    EXPECT_EQ(Value, 0.1L);
    EXPECT_NE(Value, (long double)0.1);
}

TEST(FloatToStr, WritesTheGeneralFormWithFifteenDigitsAtMost)
{
    struct Case {
        long double Value;
        const QLocale* Locale;
        const char* Text;
    };
    // 1234567890123456 has sixteen digits, so it is rounded to fifteen and written with an
    // exponent; 0.00001 likewise switches to E-5 while 0.0001 stays plain.
    const Case Cases[] = {
        {45, &C, "45"},
        {50 * 0.9L, &C, "45"},  // the extended product is not exactly 45
        {50 * 0.7L, &C, "35"},
        {-50 * 0.9L, &C, "-45"},
        {0, &C, "0"},
        {-0.0L, &C, "0"},
        {0.5L, &C, "0.5"},
        {0.5L, &German, "0,5"},
        {-12.25L, &German, "-12,25"},
        {1.0L / 3, &C, "0.333333333333333"},
        {2.0L / 3, &C, "0.666666666666667"},
        {123456789012345, &C, "123456789012345"},
        {1234567890123456, &C, "1.23456789012346E15"},
        {1e20L, &C, "1E20"},
        {0.0001L, &C, "0.0001"},
        {0.00001L, &C, "1E-5"},
        {-2.5e-7L, &German, "-2,5E-7"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(FloatToStr(Case.Value, *Case.Locale), QString::fromUtf8(Case.Text));
    }
}

TEST(FloatToStr, WhatItWritesReadsBack)
{
    for (const QLocale* Locale : {&C, &German})
        for (const long double Value : {45.0L, -0.125L, 1e20L, 3.5e-9L, 1.0L / 7, -98765.4321L}) {
            long double Back = 0;
            ASSERT_TRUE(StrToFloat(FloatToStr(Value, *Locale), Back, *Locale));
            // Fifteen written digits allow a relative error near 1e-15, so a relative tolerance of
            // 1e-14 on the double values is enough.
            EXPECT_NEAR(double(Back), double(Value), std::fabs(double(Value)) * 1e-14);
        }
}
