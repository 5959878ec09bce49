#pragma once

#include <QTextStream>

// A TCP proxy on 127.0.0.1 in front of a broker that can go silent: on SIGUSR1 every connection
// open then stops passing anything either way while it stays open, as a hung broker or a stalled
// middlebox would; connections made afterwards pass as before. A broker that closes a connection
// closes its client's too (unless it is stalled). Logs "stall <ms> <connections>" on the panel's
// clock.
//
// Each direction of each connection is a thread of its own that passes bytes on as soon as they
// come, with blocking writes: the proxy adds no buffering of its own and no wait for an event
// loop, so a flood through it reaches the panel as it would straight from the broker.
//
// Runs the proxy until Seconds have passed. 0 on success.
int RunStallProxy(int ListenPort, int TargetPort, double Seconds, QTextStream& Out);
