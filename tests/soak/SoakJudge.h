#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <string>
#include <vector>

// What a soak run left behind, every time on the panel's clock (LiveNowMs) except the recording's,
// which counts from its own start.
struct TSoakRow {
    qint64 TimeMs = 0;  // from the recording's start
    std::string Id;
    std::optional<double> Value;  // the value publisher's publish time, from its base
    std::string Quality;
};

enum class TSoakFault { Kill, Restart, Stall };

struct TSoakEvent {
    TSoakFault Kind = TSoakFault::Kill;
    qint64 AtMs = 0;
};

struct TSoakSample {
    qint64 AtMs = 0;
    qint64 RssKb = 0;
    int Fds = 0;
    int Threads = 0;
    std::string Tag;  // "base": settled before the faults began; "end": settled after they ended
};

struct TSoakInput {
    std::vector<TSoakRow> Rows;
    qint64 ValueBaseMs = 0;  // what the values count from
    std::vector<TSoakEvent> Events;
    std::vector<TSoakSample> Samples;
    std::vector<qint64> MarkerPublished;             // when the marker was published
    std::vector<qint64> MarkerShown;                 // when the steady page got the marker's rectangles
    std::vector<std::pair<qint64, qint64>> Garbage;  // when garbage flowed, from and to
    std::vector<std::pair<qint64, qint64>> Pages;    // when the pages ran
};

struct TSoakRules {
    std::set<std::string> ValueIds{"plain", "json"};  // the indicators the values flow to
    qint64 OfflineWithinMs = 1000;
    qint64 BackWithinMs = 2000;
    int KeepAliveSeconds = 5;
    qint64 ReconnectWithinMs = 5000;  // after a stall is noticed
    qint64 WarmupMs = 60'000;         // memory grows freely until then
    double RssGrowthPercent = 5;
    double LatencyP95Ms = 20;
    double LatencyP99Ms = 50;
    double PageP95Ms = 150;      // publish to a steady page
    qint64 PageSettleMs = 3000;  // the pages' first whole pictures go out meanwhile
    // False: the steady page's marker delays while garbage flows are printed, not judged. A short
    // run holds a score of markers in the garbage windows, too few for a 95th percentile; the
    // values' delays there number thousands and are judged in every run.
    bool JudgeFloodedPage = true;
};

struct TSoakVerdict {
    QStringList Figures;
    QStringList Failures;
};

// The run's figures and every rule it broke, in Russian.
TSoakVerdict JudgeSoak(const TSoakInput& Input, const TSoakRules& Rules);

// The rows of a recording's text; nullopt on a line that is not a row.
std::optional<std::vector<TSoakRow>> ParseSoakRecording(const QByteArray& Text, QString& Error);

// The value of Percent (0–100) among Values, nearest rank; 0 for none.
double SoakPercentile(std::vector<double> Values, double Percent);
