/*
 * ParseCheckOptions fills a TCheckOptions from the argument list. On a fault it returns false and
 * puts a Russian message in Error. The tests cover both the spaced and the equals spelling of each
 * value option, the design as the only positional argument wherever it stands, repeats, defaults,
 * help and version, and the exact text of each refusal.
 */
#include "check/CheckOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckOptions, BothSpellingsOfAValueAndRepeatsInOrder)
{
    // The same options are given twice: with spaces and the design first, then with = and the
    // design last. Both must give one result.
    for (const QStringList& Args :
         {QStringList{"d.scope",  "--signal",   "ramp:0:1:0.5", "--noise",   "2,5",
                      "--seed",   "7",          "--ticks",      "9",         "--hold",
                      "3",        "--timeline", "t.csv",        "--sheet",   "s.png",
                      "--frames", "4",          "--expect",     "-90=alarm", "--expect",
                      "120=off"},
          QStringList{"--signal=ramp:0:1:0.5", "--noise=2,5", "--seed=7", "--ticks=9", "--hold=3", "--timeline=t.csv",
                      "--sheet=s.png", "--frames=4", "--expect=-90=alarm", "--expect=120=off", "d.scope"}}) {
        SCOPED_TRACE(Args.join(' ').toStdString());
        TCheckOptions O;
        QString Error;
        ASSERT_TRUE(ParseCheckOptions(Args, O, Error)) << Error.toStdString();
        EXPECT_EQ(O.Design, "d.scope");
        EXPECT_EQ(O.Signal, "ramp:0:1:0.5");
        EXPECT_TRUE(O.Noise);
        // 2,5 is read with a decimal comma and becomes 2.5.
        EXPECT_EQ(O.NoisePercent, 2.5L);
        EXPECT_EQ(O.Seed, 7u);
        EXPECT_EQ(O.Ticks, 9u);
        EXPECT_EQ(O.Hold, 3u);
        EXPECT_EQ(O.Timeline, "t.csv");
        EXPECT_EQ(O.Sheet, "s.png");
        EXPECT_EQ(O.Frames, 4u);
        ASSERT_EQ(O.Expectations.size(), 2u);
        EXPECT_EQ(O.Expectations[0].Text, "-90=alarm");
        EXPECT_EQ(O.Expectations[0].Value, -90);
        EXPECT_EQ(O.Expectations[0].Zone, vzAlarm);
        // An expectation for the zone off leaves Zone empty, while -90=alarm gives vzAlarm and the
        // value -90.
        EXPECT_EQ(O.Expectations[1].Zone, std::nullopt);
        EXPECT_FALSE(O.Help);
    }
}

TEST(CheckOptions, DefaultsValuesThatLookLikeOptionsAndHelp)
{
    TCheckOptions O;
    QString Error;
    // --signal takes --sheet as its value and --timeline takes -x, so a value is never taken for
    // an option. The final --signal= then empties Signal, and a lone - is taken as the design
    // name.
    ASSERT_TRUE(ParseCheckOptions({"-", "--signal", "--sheet", "--timeline", "-x", "--signal="}, O, Error))
        << Error.toStdString();
    EXPECT_EQ(O.Design, "-");
    EXPECT_EQ(O.Signal, "");  // the last one counts
    EXPECT_EQ(O.Timeline, "-x");
    EXPECT_FALSE(O.Noise);
    // Defaults when nothing is given: 10 per cent noise, hold 1, 24 frames, and no seed or tick
    // count.
    EXPECT_EQ(O.NoisePercent, 10);
    EXPECT_EQ(O.Hold, 1u);
    EXPECT_EQ(O.Frames, 24u);
    EXPECT_FALSE(O.Seed);
    EXPECT_FALSE(O.Ticks);

    // -h works as well as --help, and a design given beside it is allowed.
    for (const QStringList& Args : {QStringList{"--help"}, QStringList{"-h", "d.scope"}}) {
        TCheckOptions H;
        ASSERT_TRUE(ParseCheckOptions(Args, H, Error)) << Error.toStdString();
        EXPECT_TRUE(H.Help);
        EXPECT_FALSE(H.Version);
    }
    // The version needs no design either.
    TCheckOptions V;
    ASSERT_TRUE(ParseCheckOptions({"--version"}, V, Error)) << Error.toStdString();
    EXPECT_TRUE(V.Version);
    EXPECT_FALSE(V.Help);
}

// Each fault's message; the first fault on the line is the one named.
TEST(CheckOptions, EachFaultNamedInRussian)
{
    struct Row {
        QStringList Args;
        const char* Error;
    };
    // A missing design is found only after the whole line is read, so --seed 1 alone still gets
    // that message. -- on its own and --=x are unknown names, while -x=1 and -hh are reported
    // whole. --help=yes is named without its value, names are case-sensitive, and --help does not
    // stop parsing.
    const Row Rows[] = {
        {{}, "Не задан файл проекта (.scope)."},
        {{"--seed", "1"}, "Не задан файл проекта (.scope)."},
        {{"a.scope", "b.scope"}, "Лишний аргумент «b.scope»: проект уже задан («a.scope»)."},
        {{"a.scope", "--colour=red"}, "Неизвестный параметр «--colour»."},
        {{"a.scope", "--"}, "Неизвестный параметр «--»."},
        {{"--", "a.scope"}, "Неизвестный параметр «--»."},
        {{"a.scope", "--=x"}, "Неизвестный параметр «--»."},
        {{"a.scope", "-x=1"}, "Неизвестный параметр «-x=1»."},
        {{"a.scope", "-hh"}, "Неизвестный параметр «-hh»."},
        {{"a.scope", "-hx"}, "Неизвестный параметр «-hx»."},
        {{"a.scope", "-ticks", "5"}, "Неизвестный параметр «-ticks»."},
        {{"a.scope", "--help=yes"}, "Неизвестный параметр «--help»."},
        {{"a.scope", "--Ticks", "5"}, "Неизвестный параметр «--Ticks»."},
        {{"--help", "--colour"}, "Неизвестный параметр «--colour»."},
        {{"a.scope", "--ticks"}, "Параметру --ticks не хватает значения."},
        {{"a.scope", "--expect", "1=alarm", "--expect"}, "Параметру --expect не хватает значения."},
        {{"a.scope", "--ticks", "0"}, "Параметр --ticks: «0» — нужно целое число от 1 до 1000000000000."},
        {{"a.scope", "--seed=-1"}, "Параметр --seed: «-1» — нужно целое число от 0 до 4294967295."},
        {{"a.scope", "--hold", "1000000001"}, "Параметр --hold: «1000000001» — нужно целое число от 1 до 1000000000."},
        {{"a.scope", "--frames", "-3"}, "Параметр --frames: «-3» — нужно целое число от 1 до 10000."},
        {{"a.scope", "--noise", "200,5"}, "Параметр --noise: «200,5» — нужен процент от 0 до 200."},
        {{"a.scope", "--timeline", " "}, "Параметру --timeline нужно имя файла."},
        {{"a.scope", "--sheet="}, "Параметру --sheet нужно имя файла."},
        {{"a.scope", "--sheet", "out.gif"},
         "Параметр --sheet: «out.gif» — лист пишется в PNG, JPEG или BMP, и имя должно кончаться на .png, .jpg, .jpeg "
         "или .bmp."},
        {{"a.scope", "--sheet=sheet"},
         "Параметр --sheet: «sheet» — лист пишется в PNG, JPEG или BMP, и имя должно кончаться на .png, .jpg, .jpeg "
         "или .bmp."},
        {{"a.scope", "--version=1"}, "Неизвестный параметр «--version»."},
        {{"a.scope", "--expect", "=alarm"},
         "Параметр --expect: «=alarm» — нужно ЗНАЧЕНИЕ=ЗОНА, зона одна из positive, negative, warning, alarm, off."},
        // A repeated option's values are each checked, in order.
        {{"a.scope", "--ticks", "5", "--ticks", "x", "--hold", "y"},
         "Параметр --ticks: «x» — нужно целое число от 1 до 1000000000000."},
        {{"a.scope", "--hold", "y", "--ticks", "x"}, "Параметр --hold: «y» — нужно целое число от 1 до 1000000000."},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Args.join(' ').toStdString());
        TCheckOptions O;
        QString Error;
        EXPECT_FALSE(ParseCheckOptions(R.Args, O, Error));
        // Error is compared in full, so any change to wording or punctuation must be made here
        // too.
        EXPECT_EQ(Error, QString::fromUtf8(R.Error));
    }
}

}  // namespace
