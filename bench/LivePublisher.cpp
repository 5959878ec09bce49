// The live figures' publisher, run as a child of the benchmark so that its work is not the
// panel's: every topic's values in turn, spread evenly over the run at the rate asked, each
// posted at QoS 1 without waiting, then every one acknowledged by the broker.
//
//   scopebench_bench --live-publish PORT TOPICS PER_SECOND SECONDS
#include "bench/BenchCommon.h"
#include "bench/LiveStream.h"
#include "support/TestPublisher.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <sys/prctl.h>

int LivePublisherChild(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "--live-publish PORT TOPICS PER_SECOND SECONDS\n");
        return 2;
    }
    const int Port = std::atoi(argv[2]), Topics = std::atoi(argv[3]);
    const double PerSecond = std::atof(argv[4]), Seconds = std::atof(argv[5]);
    const long long Rounds = std::llround(PerSecond * Seconds);
    // Sleeps end when asked, not up to 50 us later: at 20,000 values a second that is the gap.
    prctl(PR_SET_TIMERSLACK, 1UL);
    TTestPublisher Publisher;
    QString Error;
    if (Topics <= 0 || Rounds <= 0 || !Publisher.Connect(Port, Error)) {
        std::fprintf(stderr, "publisher: %s\n", qPrintable(Error));
        return 1;
    }
    const double StepNs = 1e9 / (PerSecond * Topics);
    const std::int64_t Start = livestream::NowNs() + 1000000;
    for (long long N = 0; N < Rounds * Topics; ++N) {
        // Behind time (a busy machine), the values due go out at once, none skipped.
        livestream::SleepUntilNs(Start + std::int64_t(double(N) * StepNs));
        const int J = int(N % Topics);
        const double V = livestream::Value(J, N / Topics);
        if (!Publisher.Post(livestream::Topic(J), livestream::Payload(V, livestream::NowNs()), 1)) {
            std::fprintf(stderr, "publisher: the client library refused value %lld\n", N);
            return 1;
        }
    }
    if (!Publisher.WaitPosted(60)) {
        std::fprintf(stderr, "publisher: the broker did not acknowledge every value\n");
        return 1;
    }
    return 0;
}
