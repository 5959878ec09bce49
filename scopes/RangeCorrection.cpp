/*
 * Records what one range setter did to an indicator and turns a value that was not kept into a
 * Russian sentence. SetRangeField snapshots the zone bounds, calls the matching setter and
 * snapshots them again. AsAsked compares the asked value with the result, and CorrectionText picks
 * either the scale-end wording or the bound wording from the field. The wording helpers read only
 * the two snapshots and the asked value, so they can run after the fact.
 */
#include "scopes/RangeCorrection.h"

#include "scopes/CustomScope01.h"

namespace {

// The literals in this file are UTF-8, and QString::fromUtf8 decodes them.
QString Text(const char* Utf8)
{
    return QString::fromUtf8(Utf8);
}

// The zero rule, told where a scale without zero was asked for (a 180…260 V voltmeter).
const char* const NoZeroFreeScale = "шкала индикатора всегда содержит ноль, поэтому шкала без нуля (например, "
                                    "180…260 В) невозможна: возьмите 0…260 и отметьте рабочую часть границами "
                                    "контроля.";

// A scale end: the minimum (Low) or the maximum.
QString EndText(const TRangeCorrection& C, bool Low, const TRealText& Number)
{
    const long double Asked = C.Asked;
    const long double Kept = RangeFieldValue(C.After, C.Field);
    const QString Name = Low ? Text("Минимум шкалы") : Text("Максимум шкалы");
    // The minimum belongs at or below 0 and the maximum at or above it, so a minimum of 180 is on
    // the wrong side.
    const bool WrongSide = Low ? Asked > 0 : Asked < 0;
    // Reached only when the asked value was not kept. Asking 180 for the minimum, with the setter
    // leaving 0, gives the replaced-by-zero text followed by the zero rule.
    if (Kept == 0 && WrongSide)
        return Text("%1 %2 заменён на 0: ").arg(Name, Number(Asked))
             + Text(Low ? "минимум не может быть больше 0 — " : "максимум не может быть меньше 0 — ")
             + Text(NoZeroFreeScale);
    // Refused: both ends would be 0.
    QString Out =
        Text("%1 %2 не принят, остался %3: шкала 0…0 нулевой ширины невозможна").arg(Name, Number(Asked), Number(Kept));
    // A refused value that is also on the wrong side gets the side rule appended.
    if (WrongSide)
        Out += Text(Low ? ", а минимум не может быть больше 0" : ", а максимум не может быть меньше 0");
    return Out + Text(".");
}

// Why an end bound was refused (it is 0, not set, now).
QString EndBoundWhy(const TRangeCorrection& C, bool Positive, const TRealText& Number)
{
    // Before.Max is the scale maximum the positive end bound was judged against.
    if (Positive)
        return C.Asked <= 0 ? Text("она должна быть больше 0")
                            : Text("она не может быть больше максимума шкалы %1").arg(Number(C.Before.Max));
    return C.Asked >= 0 ? Text("она должна быть меньше 0")
                        : Text("она не может быть меньше минимума шкалы %1").arg(Number(C.Before.Min));
}

// Why a start bound was refused (it is 0, not set, now).
QString BegBoundWhy(const TRangeCorrection& C, bool Positive, const TRealText& Number)
{
    const long double End = Positive ? C.Before.EndPos : C.Before.EndNeg;
    // A negative start bound above 0 is reported before the end-bound and order checks.
    if (!Positive && C.Asked > 0)
        return Text("она не может быть больше 0");
    // With no end bound on that side, the reason given is the order: set the end bound first.
    if (End == 0)
        return Positive ? Text("сначала задайте конечную положительную границу")
                        : Text("сначала задайте конечную отрицательную границу");
    return Positive ? Text("она должна быть меньше конечной положительной границы %1").arg(Number(End))
                    : Text("она должна быть больше конечной отрицательной границы %1").arg(Number(End));
}

QString BoundName(TRangeField Field)
{
    // Only the four bound fields have names; Min and Max give an empty string, since EndText names
    // the ends itself.
    switch (Field) {
    case TRangeField::EndNeg: return Text("Конечная отрицательная граница");
    case TRangeField::BegNeg: return Text("Начальная отрицательная граница");
    case TRangeField::EndPos: return Text("Конечная положительная граница");
    case TRangeField::BegPos: return Text("Начальная положительная граница");
    default: return {};
    }
}

QString BoundText(const TRangeCorrection& C, const TRealText& Number)
{
    const bool Positive = C.Field == TRangeField::EndPos || C.Field == TRangeField::BegPos;
    const bool End = C.Field == TRangeField::EndPos || C.Field == TRangeField::EndNeg;
    QString Out;
    // The first sentence appears only when the asked value itself was not kept.
    if (RangeFieldValue(C.After, C.Field) != C.Asked)
        Out = Text("%1 %2 заменена на 0 (не задана): %3.")
                  .arg(BoundName(C.Field), Number(C.Asked),
                       End ? EndBoundWhy(C, Positive, Number) : BegBoundWhy(C, Positive, Number));
    const long double WasBeg = Positive ? C.Before.BegPos : C.Before.BegNeg;
    const long double NowBeg = Positive ? C.After.BegPos : C.After.BegNeg;
    // An end bound may keep its own value while its start bound changes; in that case only this
    // second sentence appears.
    if (End && C.TellCleared && WasBeg != NowBeg) {
        const TRangeField Beg = Positive ? TRangeField::BegPos : TRangeField::BegNeg;
        // The two sentences are joined by a space when both appear.
        Out += (Out.isEmpty() ? QString() : Text(" "))
             + Text("%1 %2 сброшена в 0 вместе с конечной.").arg(BoundName(Beg), Number(WasBeg));
    }
    return Out;
}

}  // namespace

long double RangeFieldValue(const TScopeRange& Range, TRangeField Field)
{
    switch (Field) {
    case TRangeField::Min: return Range.Min;
    case TRangeField::EndNeg: return Range.EndNeg;
    case TRangeField::BegNeg: return Range.BegNeg;
    case TRangeField::Max: return Range.Max;
    case TRangeField::EndPos: return Range.EndPos;
    case TRangeField::BegPos: return Range.BegPos;
    }
    // Reached only for a value outside the enum, which then reads as 0.
    return 0;
}

bool TRangeCorrection::AsAsked() const
{
    if (RangeFieldValue(After, Field) != Asked)
        return false;
    if (!TellCleared)
        return true;
    // For an end bound, a change to the same side's start bound also counts as not as asked while
    // TellCleared is set. Every other field needs only its own value kept.
    if (Field == TRangeField::EndPos)
        return After.BegPos == Before.BegPos;
    if (Field == TRangeField::EndNeg)
        return After.BegNeg == Before.BegNeg;
    return true;
}

TRangeCorrection SetRangeField(TCustomScope& Scope, TRangeField Field, long double Value)
{
    TRangeCorrection C;
    C.Field = Field;
    C.Asked = Value;
    // Both snapshots hold the whole range, so the text can also report a start bound changed as a
    // side effect.
    C.Before = Scope.ZoneBounds();
    switch (Field) {
    case TRangeField::Min: Scope.SetMinValue(Value); break;
    case TRangeField::EndNeg: Scope.SetEndNegBound(Value); break;
    case TRangeField::BegNeg: Scope.SetBegNegBound(Value); break;
    case TRangeField::Max: Scope.SetMaxValue(Value); break;
    case TRangeField::EndPos: Scope.SetEndPosBound(Value); break;
    case TRangeField::BegPos: Scope.SetBegPosBound(Value); break;
    }
    C.After = Scope.ZoneBounds();
    return C;
}

QString CorrectionText(const TRangeCorrection& C, const TRealText& Number)
{
    if (C.AsAsked())
        return {};
    // Min and Max are the scale ends; every other field is a control bound.
    if (C.Field == TRangeField::Min || C.Field == TRangeField::Max)
        return EndText(C, C.Field == TRangeField::Min, Number);
    return BoundText(C, Number);
}
