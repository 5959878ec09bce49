#pragma once

#include <QTextStream>

// The attacks a panel on a plant network must hold against, on 127.0.0.1:Port for Seconds: Slow
// clients each sending a request head a byte every ByteMs and reopened as soon as they are
// dropped, and Silent pages that open the live view and never read. Meanwhile /state.json is asked
// once a second. The rules: at least 95 % of those asks answered within 1 s; and, when the run is
// 40 s or longer and there are silent pages, every one of them dropped by the server and a real
// page let in afterwards. Prints the figures (how long the asks took, and how many waited for their
// connection, the sign of a full listen queue); 0 when the rules hold, 1 otherwise.
struct THostileAttack {
    int Slow = 300;
    int ByteMs = 1000;
    int Silent = 64;
};
int RunHostileClients(int Port, double Seconds, const THostileAttack& Attack, QTextStream& Out);
