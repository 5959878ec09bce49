// The Modbus figures' devices, run as a child of the benchmark so that their work is not the
// panel's: DEVICES pymodbus servers with REGISTERS holding registers each. Prints "port P" per
// device and "ready"; then, WARMUP_S later (the panel's first paint), in every PERIOD_MS for
// NORMAL_S and STALLED_S seconds, changes one register of every device, each at a random moment,
// to the cycle's number K (register K mod REGISTERS), printing "K D NS" with the time
// (CLOCK_MONOTONIC ns) just before device D's change. For the STALLED_S part the first device is
// stopped (it keeps its connections and answers nothing) and left unchanged; "stall NS" marks its
// start. Ends with "reads D N" per device: the reads its server served.
//
//   scopebench_bench --modbus-serve DEVICES REGISTERS PERIOD_MS NORMAL_S STALLED_S WARMUP_S
#include "bench/LiveStream.h"
#include "support/ModbusServer.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/prctl.h>

int ModbusServeChild(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "--modbus-serve DEVICES REGISTERS PERIOD_MS NORMAL_S STALLED_S WARMUP_S\n");
        return 2;
    }
    const int Devices = std::atoi(argv[2]), Registers = std::atoi(argv[3]), PeriodMs = std::atoi(argv[4]);
    const double NormalS = std::atof(argv[5]), StalledS = std::atof(argv[6]), WarmupS = std::atof(argv[7]);
    if (Devices <= 0 || Devices > 64 || Registers <= 0 || Registers > 1000 || PeriodMs <= 0)
        return 2;
    prctl(PR_SET_TIMERSLACK, 1UL);
    // A parent that dies takes its servers with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication App(argc, argv);
    std::vector<std::unique_ptr<TModbusServer>> Servers;
    for (int D = 0; D < Devices; ++D) {
        Servers.push_back(std::make_unique<TModbusServer>());
        QString Error;
        if (!Servers.back()->Start({}, Error)) {
            std::fprintf(stderr, "server %d: %s\n", D, qPrintable(Error));
            return 1;
        }
        std::printf("port %d\n", Servers.back()->Port());
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const long long NormalCycles = (long long)(NormalS * 1000 / PeriodMs);
    const long long Cycles = NormalCycles + (long long)(StalledS * 1000 / PeriodMs);
    const std::int64_t Start = livestream::NowNs() + std::int64_t(WarmupS * 1e9);
    QRandomGenerator Random(37);
    for (long long K = 1; K <= Cycles; ++K) {
        livestream::SleepUntilNs(Start + K * PeriodMs * 1'000'000LL);
        const bool Stalled = K > NormalCycles;
        if (K == NormalCycles + 1) {
            Servers[0]->Pause(true);
            std::printf("stall %lld\n", (long long)livestream::NowNs());
        }
        // Each change at a random moment of the cycle: its age then spans the whole period
        // whatever the phase of the device's polls, which would otherwise decide the figure.
        std::vector<std::int64_t> At(std::size_t(Devices), 0);
        for (std::int64_t& T : At)
            T = std::int64_t(Random.bounded(PeriodMs * 900)) * 1000;
        std::sort(At.begin(), At.end());
        for (int D = Stalled ? 1 : 0; D < Devices; ++D) {
            livestream::SleepUntilNs(Start + K * PeriodMs * 1'000'000LL + At[std::size_t(D)]);
            std::printf("%lld %d %lld\n", K, D, (long long)livestream::NowNs());
            if (!Servers[std::size_t(D)]->Set('h', int(K % Registers), {quint16(K & 0xFFFF)})) {
                std::fprintf(stderr, "server %d did not take a change\n", D);
                return 1;
            }
        }
        std::fflush(stdout);
    }
    Servers[0]->Pause(false);
    for (int D = 0; D < Devices; ++D)
        std::printf("reads %d %d\n", D, Servers[std::size_t(D)]->Reads());
    std::fflush(stdout);
    return 0;
}
