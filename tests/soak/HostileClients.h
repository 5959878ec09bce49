#pragma once

#include <QTextStream>

// The attacks a panel on a plant network must hold against, on 127.0.0.1:Port for Seconds: 300
// clients sending a request head a byte a second and reopened when dropped, and 64 pages that
// open the live view and never read. Meanwhile /state.json is asked once a second. The rules: at
// least 95 % of those asks answered within 1 s; and, when the run is 40 s or longer, every
// silent page dropped by the server and a real page let in afterwards. Prints the figures; 0 when
// the rules hold, 1 otherwise.
int RunHostileClients(int Port, double Seconds, QTextStream& Out);
