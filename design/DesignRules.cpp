#include "design/DesignRules.h"

#include "design/DesignFile.h"

#include <QDir>

#include <cmath>

QString IdProblem(const QString& Id)
{
    if (IsIndicatorId(Id))
        return {};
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
    for (qsizetype I = 0; I < Field.size(); ++I)
        if (Field[I] == u'~' && (I + 1 == Field.size() || (Field[I + 1] != u'0' && Field[I + 1] != u'1')))
            return QStringLiteral("в поле «%1» знак «~» без 0 или 1 за ним").arg(Field);
    return {};
}

QString StaleAfterProblem(long double Seconds)
{
    if (std::isnan(Seconds) || Seconds < 0 || std::isinf(Seconds))
        return QStringLiteral("ожидается конечное число секунд не меньше 0");
    return {};
}

QString ShownFileName(const QString& FileName)
{
    return QDir::toNativeSeparators(FileName);
}
