#pragma once

#include <QString>

#include <string>
#include <vector>

// The Modbus figures' run: a panel of Devices × Registers indicators on a picture, in this
// process, each read by its device's source (one per device, as the panel program has them) from
// pymodbus servers in a child process, which changes one register of every device each period.
// Then the first device stops answering and the others go on. Only the panel's work is this
// process's, so its CPU time is the panel's.
struct TModbusRunPlan {
    int Devices = 10;
    int Registers = 100;  // per device, from address 0
    int PeriodMs = 100;
    int TimeoutMs = 300;
    int Width = 1224;
    int Height = 816;
    // Small indicators side by side (a plant panel's lamps and line scales); else every kind at its
    // default size in the live figures' grid.
    bool Plant = true;
    double NormalSeconds = 30;
    double StalledSeconds = 30;
    double WarmupSeconds = 3;  // the panel connects and paints its first values meanwhile
};

struct TModbusRunResult {
    // Value age: from the server's change to the moment the composed picture held it.
    std::vector<double> AgeMs;         // every device answering
    std::vector<double> OthersAgeMs;   // the same time, every device but the first
    std::vector<double> StalledAgeMs;  // the first device stalled: the others
    double CpuPercent = 0;             // of one core, while every device answers
    double ReadsPerCycle = 0;          // at the servers, the most of any answering device
    double PlannedPerCycle = 0;        // the reads of one cycle as the source planned them
    double Cycles = 0;                 // periods from the servers' start to their end
    long long Changes = 0, Shown = 0;  // changes made at the servers; of them, ages taken
    long long OthersLost = 0;          // links lost by the devices that are never stalled
    std::string Load;                  // load average at the start and the end
};

// False with the reason when the servers or a source failed.
bool RunModbus(const TModbusRunPlan& Plan, TModbusRunResult& Result, QString& Error);
