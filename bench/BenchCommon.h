#pragma once

#include <benchmark/benchmark.h>

#include <QImage>
#include <QString>

#include <functional>

#include <string>
#include <vector>

// A figure of the final table: our benchmark against its reference. Both are run in turns,
// ours then the reference, several times over, so that a burst of load from elsewhere falls
// on both; the best run of each counts.
struct TFigure {
    std::string Title;
    std::string Ours;       // benchmark name of our measurement
    std::string Reference;  // benchmark name of the reference
    std::string Unit;       // "us" or "ms"
    double Goal = 0;        // largest acceptable ratio; 0: report only
    std::function<void(benchmark::State&)> RunOurs;
    std::function<void(benchmark::State&)> RunReference;  // empty: another figure runs it
    // Unit, iterations or time, manual timing: the same for both.
    std::function<void(benchmark::internal::Benchmark*)> Configure;
    int RunsPerRepetition = 1;  // short single-shot figures take more samples
    // Lower runs earlier. The codec figures run first, in a process that has not yet painted
    // thousands of frames: afterwards the same load measures some 10 % slower.
    int RunOrder = 1;
    // Measured in one run, not Options().Repetitions of them: a figure that takes its own medians.
    bool Once = false;
};

// Figures registered by the benchmark files, in table order.
std::vector<TFigure>& Figures();

// Settings given on the command line.
struct TBenchOptions {
    QString DataDir;       // where the generated pictures and saved files go
    double MinTime = 0.5;  // seconds per repetition of the cheap benchmarks
    int Repetitions = 5;   // the best repetition counts
    bool Quick = false;    // smaller codec pictures, for a smoke run
};
TBenchOptions& Options();

// CPU seconds used so far by this process, all its threads (Qt hands some work to a pool).
double ProcessCpuSeconds();

// Seconds on a steady clock, for the figures that use both cores or wait for the disk.
double WallSeconds();

// Runs Program with Args and waits; returns the seconds from its start to its exit, or a
// negative number when it could not run or failed.
double RunChildWallSeconds(const std::string& Program, const std::vector<std::string>& Args);

// A picture with the statistics of a photograph: smooth shading, edges, texture and grain.
// The same Seed always gives the same pixels.
QImage MakePhotoPicture(int Width, int Height, unsigned Seed);

// The codec figures' pictures, made once per data dir: 24 MP as JPEG (quality 90) and as PPM,
// and a 108 MP one (12000 x 9000) as JPEG (quality 90).
struct TCodecFiles {
    QString Jpeg;
    QString Ppm;
    int Width = 0;
    int Height = 0;
};
const TCodecFiles& CodecFiles();
const TCodecFiles& LargeCodecFiles();

// Child mode: loads FileName into a fresh picture and prints "peak-kb <n>", the growth of the
// resident set's high-water mark during the load. Returns the exit code.
int PeakLoadChild(const QString& FileName);

// Resident-set peak of the load, run in a fresh process of this program; negative on failure.
double MeasurePeakLoadMB(const QString& Program, const QString& FileName);

// A figure one long run gives, rather than the best of two benchmarks taken in turns: a percentile
// against its limit, or a ratio of two quantities measured in the same run. Printed after the
// table, each with the machine's load during its run.
struct TRunFigure {
    std::string Title;
    std::string Ours;
    std::string Reference;  // what it is held against: a limit or the run's own reference
    double Ratio = -1;      // -1: no ratio (a percentile or a count against its limit)
    std::string Goal;
    bool Met = false;
    std::string Load;  // the load average at the run's start and end
};
std::vector<TRunFigure>& RunFigures();

// The one-minute load average now, as /proc/loadavg gives it ("?" when unreadable).
std::string LoadAverage();

// Resident set of this process now, in megabytes.
double ResidentMB();

// Registers every figure's two benchmarks, in turns, Options().Repetitions times.
void RegisterFigureRuns();

void RegisterTickBenchmarks();
void RegisterRedrawBenchmarks();
void RegisterPanelBenchmarks();
void RegisterCodecBenchmarks();
void RegisterPhotoSetBenchmarks();  // called by RegisterCodecBenchmarks
void RegisterCheckBenchmarks();
void RegisterStartupBenchmarks();
void RegisterZoomBenchmarks();
void RegisterLiveBenchmarks();
void RegisterModbusBenchmarks();
void RegisterAlarmFloodBenchmark();
void RegisterAlarmLatencyBenchmark();
void RegisterHistoryWritingBenchmark();
void RegisterLiveFloodBenchmark();
void RegisterDeepOverlapBenchmark();
void RegisterPanelStartBenchmarks();
void RegisterUndoBenchmarks();

// Child mode of the live figures: the publisher, a process of its own (see LivePublisher.cpp).
int LivePublisherChild(int argc, char** argv);
int ModbusServeChild(int argc, char** argv);
// The same for the alarm figure (see AlarmLatencyBench.cpp).
int AlarmPublisherChild(int argc, char** argv);
int HistoryPublisherChild(int argc, char** argv);
void RegisterBrowserBenchmarks();

// The browser view's figures, after the table; false when they could not be measured.
bool PrintBrowserFigures();
