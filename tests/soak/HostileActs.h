#pragma once

#include <QString>
#include <QTextStream>

// Hostile acknowledgements and shelvings against a panel on 127.0.0.1:Port that has the
// acknowledge key Key, alarms, and its journal in Journal. Once its alarm Id is raised: one valid
// acknowledgement and one valid shelving of it; then, for Seconds, at up to Rate requests a second
// from many connections, bodies too large, nested deep, of wrong types, with unknown ids, missing or
// unknown keys, and wrong or missing keys. The rules: every hostile request refused (4xx; a repeated
// acknowledgement may be answered as done), the
// journal's operator rows exactly those the valid requests made, /state.json answered afterwards,
// and the panel's (Pid's) resident memory grown by at most 32 MB. Prints the figures (the rate
// reached among them); 0 when the rules hold, 1 otherwise.
int RunHostileActs(int Port, const QString& Key, const QString& Id, const QString& Journal, double Seconds, int Rate,
                   qint64 Pid, QTextStream& Out);
