#pragma once

#include <QString>
#include <QTextStream>

// Publishes Rate values a second for Seconds, in turn to the plain and the JSON topic; each value
// is its publish time on the panel's clock in ms from BaseMs, so the recording tells each value's
// delay. Every half second the marker changes too; its publish times go to MarkerFile, one a line.
// Prints the counts at the end. 0 on success.
int RunValuePublisher(int Port, double Seconds, int Rate, qint64 BaseMs, const QString& MarkerFile, QTextStream& Out);
