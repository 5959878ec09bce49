#pragma once

#include <QString>
#include <QTextStream>

// Publishes garbage to the soak design's junk topics for Seconds, as fast as the socket takes it,
// ten seconds on and ten off, so that the values' delay is seen with and without it. Each window's
// start and end go to WindowFile ("on <ms>", "off <ms>"). Prints the counts at the end. 0 on success.
int RunGarbagePublisher(int Port, double Seconds, const QString& WindowFile, QTextStream& Out);
