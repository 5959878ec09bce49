#pragma once

#include "soak/SoakJudge.h"

// The Modbus part of a soak run: a device killed and started again, another behind a proxy that
// stalls, and a steady one whose register holds the run's clock (ms since ClockBaseMs), which
// places the recording's rows on the panel's clock. Events: kill and restart of the first device
// (restart: the server listens again), stall of the proxy.
struct TModbusSoakInput {
    std::vector<TSoakRow> Rows;
    qint64 ClockBaseMs = 0;
    std::vector<TSoakEvent> Events;
    std::vector<TSoakSample> Samples;
};

struct TModbusSoakRules {
    std::string Killed = "killed", Stalled = "stalled", Clock = "clock";
    qint64 PeriodMs = 100;
    qint64 TimeoutMs = 300;
    qint64 SlackMs = 100;  // beside the timeout: the loss's handling and the recording's write
    qint64 FastRetryMs = 1000, FastWindowMs = 10'000, SlowRetryMs = 5000;
    double RssGrowthPercent = 10;
};

// The figures and every rule broken: offline within the timeout and the slack of a kill (a
// stall: of the first request after it, a period later at most), good values again within a
// period and the retry interval in force after a restart (after the stall's loss), the clock
// device never lost, and memory, descriptors and threads flat from "base" to "end".
TSoakVerdict JudgeModbusSoak(const TModbusSoakInput& Input, const TModbusSoakRules& Rules);
