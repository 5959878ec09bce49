#pragma once

#include <QLocale>
#include <QString>

// Reads a finite number written with the locale's decimal separator: blanks around it,
// an optional sign, digits with at most one separator, an optional exponent ("1,5E-3").
// Refuses everything else, including "nan", "inf" and values too large for a long double.
bool StrToFloat(const QString& Text, long double& Value, const QLocale& Locale = QLocale());

// The general form: at most 15 significant digits, no trailing zeros ("45", "0,1", "1E20").
QString FloatToStr(long double Value, const QLocale& Locale = QLocale());
