/*
 * Holds the checks that a design's reader and writer share, plus the choice of the version a
 * design is written as. Each check takes one value and returns a Russian reason, or an empty
 * string when the value passes, so callers test isEmpty and put the key's path in front
 * themselves. Nothing here keeps state, so the calls may come in any order.
 */
#include "design/DesignRules.h"

#include "design/DesignFile.h"

#include <QDir>

#include <cmath>

QString IdProblem(const QString& Id)
{
    if (IsIndicatorId(Id))
        return {};
    // The id shown is cut at one character past the limit, which is enough to show it is too long
    // without copying all of it.
    return QStringLiteral("id «%1» не годится: нужно от 1 до %2 знаков из A–Z, a–z, 0–9, «_», «-», «.»")
        .arg(Id.left(IndicatorIdMaxLength + 1))
        .arg(IndicatorIdMaxLength);
}

QString TopicProblem(const QString& Topic)
{
    if (Topic.isEmpty())
        return QStringLiteral("тема пуста");
    for (qsizetype I = 0; I < Topic.size(); ++I) {
        const QChar C = Topic[I];
        if (C == u'+' || C == u'#')
            return QStringLiteral("в теме «%1» знак «%2»: подстановки в теме источника не допускаются").arg(Topic, C);
        if (C.unicode() == 0)
            return QStringLiteral("в теме знак с кодом 0");
        // A surrogate without its partner has no UTF-8 form.
        if (C.isHighSurrogate() && I + 1 < Topic.size() && Topic[I + 1].isLowSurrogate())
            ++I;
        else if (C.isSurrogate())
            return QStringLiteral("тема не записывается в UTF-8 (одиночный суррогат)");
    }
    return {};
}

QString FieldProblem(const QString& Field)
{
    if (Field.isEmpty())
        return {};
    if (!Field.startsWith(u'/'))
        return QStringLiteral("поле «%1» — не указатель JSON: он начинается с «/» (или пуст для числа без полей)")
            .arg(Field);
    // A '~' is a JSON Pointer escape and must be followed by 0 or 1: "/a~1b" passes, while "/a~"
    // and "/a~2" are refused.
    for (qsizetype I = 0; I < Field.size(); ++I)
        if (Field[I] == u'~' && (I + 1 == Field.size() || (Field[I + 1] != u'0' && Field[I + 1] != u'1')))
            return QStringLiteral("в поле «%1» знак «~» без 0 или 1 за ним").arg(Field);
    return {};
}

QString StaleAfterProblem(long double Seconds)
{
    // NaN is tested on its own because every comparison with it is false, so Seconds < 0 alone
    // would let it through.
    if (std::isnan(Seconds) || Seconds < 0 || std::isinf(Seconds))
        return QStringLiteral("ожидается конечное число секунд не меньше 0");
    return {};
}

QString AlarmDelayProblem(long double Seconds)
{
    // No isinf test is needed: +inf fails the upper bound and -inf fails the lower one.
    if (std::isnan(Seconds) || Seconds < 0 || Seconds > DesignMaxAlarmDelay)
        return QStringLiteral("ожидается число секунд от 0 до %1").arg(DesignMaxAlarmDelay);
    return {};
}

QString DeadbandProblem(long double Band)
{
    if (std::isnan(Band) || Band < 0 || std::isinf(Band))
        return QStringLiteral("ожидается конечное число не меньше 0 в единицах индикатора");
    return {};
}

bool NeedsVersion3(const TIndicatorDesign& D)
{
    return D.Alarm.has_value()
        || (D.Source && (D.Source->Kind != TSourceProtocol::Mqtt || !D.Source->QualityField.isEmpty()));
}

int DesignWriteVersion(const TScopeDesign& Design)
{
    // Devices alone force version 3, even when no indicator names one.
    if (!Design.Devices.empty())
        return 3;
    for (const TIndicatorDesign& D : Design.Indicators)
        if (NeedsVersion3(D))
            return 3;
    return DesignBaseVersion;
}

QString ShownFileName(const QString& FileName)
{
    return QDir::toNativeSeparators(FileName);
}
