// What an indicator did to a typed range or bound, said in words: the rule's outcome is the
// setter's own, the text names the value asked for, what it became and the rule.
#include "ScopeTestSupport.h"

#include "scopes/RangeCorrection.h"

#include <gtest/gtest.h>

#include <memory>

using namespace scopetest;

namespace {

// The formatter passed to CorrectionText. It goes through double and QString::number, so 260
// prints as "260" and -45 as "-45".
QString Plain(long double V)
{
    return QString::number(double(V));
}

struct RangeCorrectionTest : ::testing::Test {
    TImage Img{120, 80};
    std::unique_ptr<TProbeScope> Scope;

    void SetUp() override
    {
        Img.Picture().SetSize(120, 80);
        FillSolid(Img, clWhite);
        // Each test gets a fresh white picture and a new probe scope.
        Scope = std::make_unique<TProbeScope>(&Img, 10, 10, 20, 10);
        // A scale of -50…260 with every bound set.
        Scope->SetMaxValue(260);
        // The maximum is set before the minimum, and each end bound before its start bound. So 220
        // lands below an already set 240, and -35 above -45.
        Scope->SetMinValue(-50);
        Scope->SetEndPosBound(240);
        Scope->SetBegPosBound(220);
        Scope->SetEndNegBound(-45);
        Scope->SetBegNegBound(-35);
    }
};

TEST_F(RangeCorrectionTest, EachRuleSaysWhatTheValueBecameAndWhy)
{
    // A row with empty Words expects no text. A row whose Kept equals Asked expects the value
    // stored unchanged.
    const struct {
        TRangeField Field;
        long double Asked;
        long double Kept;
        const char* Words;  // a part of the text; empty: nothing said
    } Cases[] = {
        {TRangeField::Min, 180, 0, "Минимум шкалы 180 заменён на 0: минимум не может быть больше 0"},
        {TRangeField::Min, 180, 0, "180…260 В) невозможна"},
        {TRangeField::Max, -5, 0, "Максимум шкалы -5 заменён на 0: максимум не может быть меньше 0"},
        {TRangeField::EndPos, 300, 0,
         "Конечная положительная граница 300 заменена на 0 (не задана): она не может "
         "быть больше максимума шкалы 260."},
        {TRangeField::EndPos, 300, 0, "Начальная положительная граница 220 сброшена в 0 вместе с конечной."},
        {TRangeField::EndPos, -1, 0, "она должна быть больше 0"},
        {TRangeField::EndPos, 0, 0, "Начальная положительная граница 220 сброшена в 0 вместе с конечной."},
        {TRangeField::BegPos, 250, 0,
         "Начальная положительная граница 250 заменена на 0 (не задана): она должна "
         "быть меньше конечной положительной границы 240."},
        {TRangeField::EndNeg, -60, 0,
         "Конечная отрицательная граница -60 заменена на 0 (не задана): она не может "
         "быть меньше минимума шкалы -50."},
        {TRangeField::EndNeg, 5, 0, "она должна быть меньше 0"},
        {TRangeField::BegNeg, -45, 0, "она должна быть больше конечной отрицательной границы -45"},
        {TRangeField::BegNeg, 3, 0,
         "Начальная отрицательная граница 3 заменена на 0 (не задана): она не может "
         "быть больше 0."},
        {TRangeField::Min, -100, -100, ""},
        {TRangeField::Max, 300, 300, ""},
        {TRangeField::EndPos, 250, 250, ""},
        {TRangeField::BegPos, -7, -7, ""},  // kept as typed: not set, but not corrected
        {TRangeField::BegNeg, -40, -40, ""},
    };
    for (const auto& C : Cases) {
        // The fixture is rebuilt for every row, which replaces the scope, so each row starts from
        // the same bounds rather than the previous row's outcome.
        SetUp();
        // The outcome comes from the setter's own call. The stored value is then read back
        // separately through ZoneBounds.
        const TRangeCorrection Outcome = SetRangeField(*Scope, C.Field, C.Asked);
        EXPECT_EQ(RangeFieldValue(Scope->ZoneBounds(), C.Field), C.Kept) << int(C.Field) << " " << double(C.Asked);
        const QString Said = CorrectionText(Outcome, Plain);
        // The empty-string check looks only at the first character.
        if (*C.Words == 0)
            EXPECT_TRUE(Said.isEmpty()) << Said.toStdString();
        else
            EXPECT_NE(Said.indexOf(QString::fromUtf8(C.Words)), -1) << Said.toStdString();
    }
}

TEST_F(RangeCorrectionTest, ARefusedEndIsToldWithTheValueThatStayed)
{
    // A maximum of 0 leaves no room for a minimum of 0: the scale would have no width.
    Scope->SetMinValue(0);
    // Setting the minimum to 0 is accepted, because the maximum is still 260.
    ASSERT_EQ(Scope->MinValue(), 0);
    // Under the maximum rule, -20 would become 0. With a minimum of 0 that leaves a zero-width
    // scale, so the maximum stays 260.
    const TRangeCorrection Outcome = SetRangeField(*Scope, TRangeField::Max, -20);
    EXPECT_EQ(Scope->MaxValue(), 260);
    EXPECT_EQ(CorrectionText(Outcome, Plain),
              QString::fromUtf8("Максимум шкалы -20 не принят, остался 260: шкала 0…0 нулевой ширины невозможна, "
                                "а максимум не может быть меньше 0."));
}

TEST_F(RangeCorrectionTest, ADesignsClearedStartBoundIsLeftToItsOwnEntry)
{
    // Clearing EndPos also clears BegPos, which was 220. With TellCleared off, the outcome counts
    // as done as asked and produces no text.
    TRangeCorrection Outcome = SetRangeField(*Scope, TRangeField::EndPos, 0);
    Outcome.TellCleared = false;
    EXPECT_TRUE(Outcome.AsAsked());
    EXPECT_TRUE(CorrectionText(Outcome, Plain).isEmpty());
}

}  // namespace
