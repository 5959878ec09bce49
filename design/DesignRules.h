#pragma once

#include <QString>

// What a design file's reader and writer both refuse in an indicator's id and source; each answer
// is the Russian reason, empty when the value is good. Internal to the library.
QString IdProblem(const QString& Id);
QString TopicProblem(const QString& Topic);
QString FieldProblem(const QString& Field);
QString StaleAfterProblem(long double Seconds);
// An alarm's delayOn and delayOff (0 to DesignMaxAlarmDelay seconds) and its deadband (not negative).
QString AlarmDelayProblem(long double Seconds);
QString DeadbandProblem(long double Band);
// A file's name as messages show it.
QString ShownFileName(const QString& FileName);
