#include "live/mqtt/RetryPolicy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The times of the attempts after a loss at 0, when every attempt fails at once.
std::vector<qint64> Attempts(const TRetryPolicy& Policy, bool Refused, qint64 Until)
{
    TRetrySchedule S(Policy);
    std::vector<qint64> Out;
    for (qint64 Now = 0; (Now = S.Failed(Now, Refused)) <= Until;)
        Out.push_back(Now);
    return Out;
}

TEST(RetryPolicy, EverySecondForTenSecondsThenEveryFive)
{
    const std::vector<qint64> Expected = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 15000, 20000};
    EXPECT_EQ(Attempts(TRetryPolicy{}, false, 20000), Expected);
}

TEST(RetryPolicy, ARefusedLoginIsNeverRetriedFasterThanEveryThirtySeconds)
{
    const std::vector<qint64> Expected = {30000, 60000, 90000};
    EXPECT_EQ(Attempts(TRetryPolicy{}, true, 90000), Expected);
}

TEST(RetryPolicy, ASessionThatCameUpStartsAFreshFastWindow)
{
    TRetrySchedule S{TRetryPolicy{}};
    qint64 Now = 0;
    for (int I = 0; I < 12; ++I)
        Now = S.Failed(Now, false);
    EXPECT_EQ(S.Failed(Now, false) - Now, 5000);  // deep in the slow part
    S.Connected();
    EXPECT_EQ(S.Failed(500000, false), 501000);
}

TEST(RetryPolicy, DelayIsAPureFunctionOfTheTimeSinceTheLoss)
{
    const TRetryPolicy P{200, 1000, 5000, 7000};
    struct TCase {
        qint64 Since;
        bool Refused;
        int Delay;
    };
    for (const TCase& C : {TCase{0, false, 200}, TCase{999, false, 200}, TCase{1000, false, 5000}, TCase{0, true, 7000},
                           TCase{100000, true, 7000}})
        EXPECT_EQ(P.DelayMs(C.Since, C.Refused), C.Delay) << C.Since << (C.Refused ? " refused" : "");
}

}  // namespace
