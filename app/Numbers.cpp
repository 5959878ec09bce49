/*
 * Converts numbers between long double and text in the given locale. StrToFloat rebuilds the text
 * in plain C form, checking each character, then parses it with std::from_chars. FloatToStr prints
 * 15 significant digits and swaps in the locale's decimal point and minus sign, with an upper-case
 * E exponent.
 */
#include "app/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

bool StrToFloat(const QString& Text, long double& Value, const QLocale& Locale)
{
    const QString Trimmed = Text.trimmed();
    const QString Point = Locale.decimalPoint();
    const QString Minus = Locale.negativeSign();
    const QString Plus = Locale.positiveSign();

    // Rebuild the text in the plain "C" form, character class by character class.
    std::string Plain;
    bool Digits = false, Separator = false, Exponent = false, ExponentDigits = false;
    bool Signed = false;
    for (qsizetype I = 0; I < Trimmed.size();) {
        const QChar C = Trimmed[I];
        // A sign may appear once, either at the very start or right after the 'e'.
        const bool SignAllowed = !Signed && (Exponent ? Plain.back() == 'e' : Plain.empty());
        if (C.isDigit() && C.unicode() < 128) {
            Plain += char(C.unicode());
            (Exponent ? ExponentDigits : Digits) = true;
            ++I;
        } else if (!Exponent && !Separator && Trimmed.mid(I).startsWith(Point)) {
            Plain += '.';
            Separator = true;
            I += Point.size();
        } else if (!Exponent && Digits && (C == u'e' || C == u'E')) {
            Plain += 'e';
            Exponent = true;
            Signed = false;
            ++I;
        } else if (SignAllowed && (C == u'-' || Trimmed.mid(I).startsWith(Minus))) {
            Plain += '-';
            Signed = true;
            I += C == u'-' ? 1 : Minus.size();
        } else if (SignAllowed && (C == u'+' || Trimmed.mid(I).startsWith(Plus))) {
            // A plus sign in the mantissa is dropped; in the exponent it is kept.
            I += C == u'+' ? 1 : Plus.size();
            Signed = true;
            if (Exponent)
                Plain += '+';
        } else {
            return false;
        }
    }
    // Rejects texts such as "." or "1e", and an empty text.
    if (!Digits || (Exponent && !ExponentDigits))
        return false;

    const char* First = Plain.data();
    const char* Last = First + Plain.size();
    long double Result = 0;
    const auto [End, Error] = std::from_chars(First, Last, Result, std::chars_format::general);
    // Out-of-range values come back as an error and are rejected, as are results that are not
    // finite.
    if (Error != std::errc() || End != Last || !std::isfinite(Result))
        return false;
    Value = Result;
    return true;
}

QString FloatToStr(long double Value, const QLocale& Locale)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (Value == 0)
        return QStringLiteral("0");  // no "-0"

    char Buffer[64];
    // %g picks fixed or exponent form and drops trailing zeros.
    std::snprintf(Buffer, sizeof Buffer, "%.15Lg", Value);
    QString Mantissa = QString::fromLatin1(Buffer);
    QString ExponentPart;
    if (const qsizetype E = Mantissa.indexOf(u'e'); E >= 0) {
        // "1e+20" -> "1E20", "1e-05" -> "1E-5"
        const QString Exp = Mantissa.mid(E + 1);
        Mantissa.truncate(E);
        const bool Negative = Exp.startsWith(u'-');
        ExponentPart =
            QStringLiteral("E") + (Negative ? Locale.negativeSign() : QString()) + QString::number(Exp.mid(1).toInt());
    }
    // Only the mantissa gets the locale's decimal point and minus sign.
    Mantissa.replace(u'.', Locale.decimalPoint());
    if (Mantissa.startsWith(u'-'))
        Mantissa = Locale.negativeSign() + Mantissa.mid(1);
    return Mantissa + ExponentPart;
}
