#pragma once

#include <QString>

#include <functional>

#include <string>
#include <vector>

// One run of the live path as a user has it: a panel of indicators of every kind on a picture,
// in this process, driven through the MQTT link (its own network thread, the throttled driver)
// by Debian's mosquitto on 127.0.0.1 and a publisher in a child process. Only the panel's work
// is this process's, so its CPU time is the panel's.
struct TLiveRunPlan {
    int Indicators = 100;
    int Width = 6000;
    int Height = 4000;
    double PerSecond = 10;  // values a second on each indicator's topic
    double Seconds = 60;
    int Qos = 0;        // the panel's subscription; the publisher always sends at QoS 1
    bool Floor = true;  // also take the floor: the same values through SetValue alone
};

struct TLiveRunResult {
    // Per value published: from its publish time to the moment the composed picture held it, or
    // a later value of the same indicator that the paint throttle let win.
    std::vector<double> LatencyMs;
    // Per value that arrived: from its publish time to its arrival on the panel's thread, the
    // part of the latency the broker and the link's handoff take.
    std::vector<double> ArrivalMs;
    long long Published = 0;
    long long Applied = 0;        // values that reached the driver, and with it the filter
    long long Shown = 0;          // paints
    unsigned long long Lost = 0;  // values the link's queue coalesced or dropped
    double CpuSeconds = 0;        // this process, publisher to the last paint
    // The same values through SetValue and the composition alone, at the publisher's pace: what
    // the values cost the panel at the least, arriving as they do.
    double FloorCpuSeconds = 0;
    // The same again back to back, with nothing between them to take the caches: a lower bound
    // that no value arriving on its own reaches.
    double BackToBackCpuSeconds = 0;
    double MaxPaintGapMs = 0;       // longest time without a paint, first paint to last
    double MemoryGrowthMB = 0;      // highest resident set seen during the run, above its start
    bool Complete = false;          // every value came or was replaced within the run's time and a minute
    bool FinalValuesShown = false;  // every indicator shows its topic's last value
    std::string Load;               // load average at the start and the end
};

// Runs the event loop until Done holds or Seconds pass; Tick runs every 50 ms meanwhile. It waits
// on a timer: processEvents with a time limit never waits, and looping on it would spin the thread.
bool RunUntil(const std::function<bool()>& Done, double Seconds, const std::function<void()>& Tick = {});

// False with the reason when the broker, the publisher or the link failed. A panel too slow to
// take every value within a minute after the publisher's end is a result (Complete false).
bool RunLive(const TLiveRunPlan& Plan, TLiveRunResult& Result, QString& Error);

// The P-th percentile (0..100) of Values, nearest rank; 0 for none.
double Percentile(std::vector<double> Values, double P);
