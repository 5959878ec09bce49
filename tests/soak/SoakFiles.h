#pragma once

#include "soak/SoakJudge.h"

#include <QString>

// The soak script's logs, read for the judge. False with a Russian reason naming the file.
bool ReadSoakEvents(const QString& FileName, std::vector<TSoakEvent>& Events, QString& Error);
bool ReadSoakSamples(const QString& FileName, std::vector<TSoakSample>& Samples, QString& Error);
// Times one a line, sorted.
bool ReadSoakTimes(const QString& FileName, std::vector<qint64>& Times, QString& Error);
// "on <ms>" and "off <ms>" lines; a window still open ends at the last line's time.
bool ReadSoakWindows(const QString& FileName, std::vector<std::pair<qint64, qint64>>& Windows, QString& Error);
bool ReadSoakRecording(const QString& FileName, std::vector<TSoakRow>& Rows, QString& Error);
