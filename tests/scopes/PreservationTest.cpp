// Whatever is done to an indicator, the user's picture comes back bit for bit once the indicator
// is hidden or destroyed. Random operation sequences over every indicator kind.

#include "ScopeTestSupport.h"

#include "scopes/LineScope03.h"
#include "scopes/RingScope03.h"
#include "scopes/SwitchScope03.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace scopetest;

namespace {

// One row of the parameter table: a name for test names and traces, a factory that builds the
// indicator on the given image with its left and top, and an optional Tick that the sequence may
// call.
struct IndicatorKind {
    const char* Name;
    std::function<std::unique_ptr<TCustomScope>(TImage*, int, int)> Create;
    // A kind's own event, such as a timer tick, called directly; none for most kinds.
    std::function<void(TCustomScope&)> Tick = nullptr;
};

// A long Cyrillic name. LineWideName starts with it, and Dice::Text can also pick it, so long
// non-ASCII text reaches every kind.
const char* const WideName = "Давление в магистрали подачи теплоносителя, контур №2";

// The cast is unchecked, so BlinkTick may only be paired with rows whose factory builds a
// TSwitchScope. The blink handler then runs synchronously, inside the operation sequence.
void BlinkTick(TCustomScope& S)
{
    static_cast<TSwitchScope&>(S).BlinkTimerTimer();
}

// INSTANTIATE_TEST_SUITE_P below crosses every row with every seed, so a new row is tested with no
// other change.
const IndicatorKind Kinds[] = {
    {"Ring", [](TImage* I, int L, int T) { return std::unique_ptr<TCustomScope>(new TRingScope(I, L, T)); }},
    {"Line", [](TImage* I, int L, int T) { return std::unique_ptr<TCustomScope>(new TLineScope(I, L, T)); }},
    {"LineCompact",
     [](TImage* I, int L, int T) {
         auto S = std::make_unique<TLineScope>(I, L, T);
         // Starting compact means the sequence also begins from the compact layout, and does not
         // only reach it through a random SetCompact.
         S->SetCompact(true);
         return std::unique_ptr<TCustomScope>(std::move(S));
     }},
    {"LineWideName",
     [](TImage* I, int L, int T) {
         auto S = std::make_unique<TLineScope>(I, L, T);
         S->SetName(QString::fromUtf8(WideName));
         S->SetUnits(QStringLiteral("kgf/cm2"));
         // A very large negative value, so the first drawing already carries the long name and
         // units together with an out-of-range reading.
         S->SetValue(-1e9L);
         return std::unique_ptr<TCustomScope>(std::move(S));
     }},
    {"Switch", [](TImage* I, int L, int T) { return std::unique_ptr<TCustomScope>(new TSwitchScope(I, L, T)); },
     BlinkTick},
    {"SwitchBlinking",
     [](TImage* I, int L, int T) {
         auto S = std::make_unique<TSwitchScope>(I, L, T);
         S->SetValue(-3);  // ERROR: the timer runs from the start
         return std::unique_ptr<TCustomScope>(std::move(S));
     },
     BlinkTick},
    // Further indicator kinds join here, one row each.
};

constexpr int PW = 220, PH = 160;
// Each run applies this many random operations before the indicator is destroyed.
constexpr int OpsPerRun = 300;
// Each seed gives its own picture and its own operation sequence. A failure message names the
// seed, so that run can be replayed.
const std::uint32_t Seeds[] = {1, 2, 3, 20261212, 0xC0FFEE, 77, 4242, 31337};

// Parameters: an index into Kinds and a seed.
class PreservationTest : public ::testing::TestWithParam<std::tuple<int, std::uint32_t>> {};

// Draws a random argument from a mix of ordinary values, edges and garbage.
struct Dice {
    std::mt19937 Gen;
    explicit Dice(std::uint32_t Seed) : Gen(Seed) {}

    // Both ends are inclusive, as uniform_int_distribution defines them.
    int Int(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Gen); }
    bool Bool() { return Int(0, 1) == 1; }
    long double Real(long double Lo, long double Hi)
    {
        // The draw is a double in [0, 1) scaled into [Lo, Hi).
        return Lo + (Hi - Lo) * std::uniform_real_distribution<double>(0, 1)(Gen);
    }

    // Ten equally likely outcomes. NaN, infinity of either sign, zero, the current maximum and the
    // current minimum each have 1 in 10. A value within ±1e6 has 1 in 10, and cases 6 to 9 give a
    // value within ±150. The range is read from S at draw time, so the edge values follow earlier
    // SetMaxValue and SetMinValue calls.
    long double Value(const TCustomScope& S)
    {
        switch (Int(0, 9)) {
        case 0: return std::numeric_limits<long double>::quiet_NaN();
        case 1:
            return Bool() ? std::numeric_limits<long double>::infinity()
                          : -std::numeric_limits<long double>::infinity();
        case 2: return 0;
        case 3: return S.MaxValue();
        case 4: return S.MinValue();
        case 5: return Real(-1e6L, 1e6L);
        default: return Real(-150, 150);
        }
    }

    // Eight equally likely outcomes: 0, exactly Limit, 1 to 50 past it, 1 to 50 below zero, an int
    // extreme, or (3 in 8) anywhere in 0..Limit.
    int Coordinate(int Limit)
    {
        switch (Int(0, 7)) {
        case 0: return 0;
        case 1: return Limit;  // on the far edge: accepted
        case 2: return Limit + Int(1, 50);
        case 3: return -Int(1, 50);
        case 4: return Bool() ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        default: return Int(0, Limit);
        }
    }

    QString Text()
    {
        static const char* const Texts[] = {"",        "Ring",           "RING",     "  padded  ",
                                            "\tctl\n", "ABCDEFGHIJKLMN", "Давление", "Температура воды",
                                            "(mV)",    "123456789",      " ",        WideName};
        // The count comes from the array itself, so new texts need no other edit.
        return QString::fromUtf8(Texts[Int(0, int(std::size(Texts)) - 1)]);
    }
};

TEST_P(PreservationTest, PictureSurvivesAnySequence)
{
    const IndicatorKind& Kind = Kinds[std::get<0>(GetParam())];
    const std::uint32_t Seed = std::get<1>(GetParam());
    // Every failure in this test is tagged with the kind and the seed.
    SCOPED_TRACE(std::string(Kind.Name) + ", seed " + std::to_string(Seed));

    TImage Img{PW, PH};
    // The size is set explicitly. The final checks confirm that the indicator never resized the
    // picture.
    Img.Picture().SetSize(PW, PH);
    // The product wraps in unsigned 32-bit arithmetic. The background still depends only on the
    // seed, so a replayed seed paints the same picture.
    FillRandom(Img, Seed * 2654435761u);
    // copy() detaches the snapshot from the picture, so later drawing cannot change Original.
    const QImage Original = Img.Picture().Image().copy();

    Dice D(Seed);
    std::vector<std::string> Log;
    // The message gives the seed, the step and at most the last 12 logged operations. With 300
    // entries, for example, it starts at index 288. A pixel difference against Original follows.
    auto Failed = [&](int Step) {
        std::string Tail;
        for (std::size_t I = Log.size() > 12 ? Log.size() - 12 : 0; I < Log.size(); ++I)
            Tail += "  " + Log[I] + "\n";
        return "seed " + std::to_string(Seed) + ", after step " + std::to_string(Step) + "; last operations:\n" + Tail
             + DescribeDifference(Img.Picture().Image(), Original);
    };

    {
        // Half the time the left edge may lie up to 40 px off the picture or at its right edge.
        // Otherwise L stays in 0..110, so a 110-wide indicator fits inside the 220-wide picture. T
        // follows the same rule with 50.
        const int L = D.Bool() ? D.Int(-40, PW) : D.Int(0, PW - 110);
        const int T = D.Bool() ? D.Int(-40, PH) : D.Int(0, PH - 50);
        Log.push_back("create at " + std::to_string(L) + "," + std::to_string(T));
        // S lives only in this block. Its destructor runs at the closing brace, before the final
        // comparison, so that comparison checks what destruction leaves behind.
        std::unique_ptr<TCustomScope> S = Kind.Create(&Img, L, T);

        for (int Step = 0; Step < OpsPerRun; ++Step) {
            std::string Op;
            // Twenty equally likely draws. SetPosition takes 2 of them, SetValue 3, and the
            // handler swap only draw 19.
            switch (D.Int(0, 19)) {
            case 0: {
                // Shown with a probability of 3 in 4.
                const bool V = D.Int(0, 3) != 0;  // shown most of the time
                Op = "SetVisible " + std::to_string(V);
                S->SetVisible(V);
                break;
            }
            case 1: {
                const bool V = D.Bool();
                Op = "SetTransparent";
                S->SetTransparent(V);
                break;
            }
            case 2: {
                const bool V = D.Bool();
                Op = "SetCompact";
                S->SetCompact(V);
                break;
            }
            case 3: {
                // One draw in five uses any byte 0..255. The rest use styles 0..4.
                const int V = D.Int(0, 4) == 0 ? D.Int(0, 255) : D.Int(0, 4);
                Op = "SetStyle " + std::to_string(V);
                S->SetStyle(std::uint8_t(V));
                break;
            }
            case 4: {
                Op = "SetName";
                S->SetName(D.Text());
                break;
            }
            case 5: {
                Op = "SetUnits";
                S->SetUnits(D.Text());
                break;
            }
            case 6: {
                // A quarter of the time the size is in -5..1, near zero or negative. Otherwise it
                // is anywhere in -200..200.
                const int W = D.Int(0, 3) == 0 ? D.Int(-5, 1) : D.Int(-200, 200);
                const int H = D.Int(0, 3) == 0 ? D.Int(-5, 1) : D.Int(-200, 200);
                Op = "SetSize " + std::to_string(W) + "," + std::to_string(H);
                S->SetSize(W, H);
                break;
            }
            case 7:
            case 8: {
                const int X = D.Coordinate(PW), Y = D.Coordinate(PH);
                Op = "SetPosition " + std::to_string(X) + "," + std::to_string(Y);
                S->SetPosition(X, Y);
                break;
            }
            case 9: {
                // The argument is drawn from the indicator's current range before the setter
                // changes it.
                const long double V = D.Value(*S);
                Op = "SetMaxValue " + std::to_string(double(V));
                S->SetMaxValue(V);
                break;
            }
            case 10: {
                const long double V = D.Value(*S);
                Op = "SetMinValue " + std::to_string(double(V));
                S->SetMinValue(V);
                break;
            }
            case 11: {
                const long double V = D.Value(*S);
                Op = "bound " + std::to_string(double(V));
                // Each of the four bounds is chosen with a probability of 1 in 4.
                switch (D.Int(0, 3)) {
                case 0: S->SetEndPosBound(V); break;
                case 1: S->SetBegPosBound(V); break;
                case 2: S->SetBegNegBound(V); break;
                default: S->SetEndNegBound(V); break;
                }
                break;
            }
            case 12: {
                const int M = D.Int(0, 3);
                Op = "SetControlMode " + std::to_string(M);
                S->SetControlMode(TValueControl(M));
                break;
            }
            case 13: {
                // Lengths run from -3 to 25, which includes zero and negatives.
                const int N = D.Int(-3, 25);
                Op = "SetFilterLength " + std::to_string(N);
                S->SetFilterLength(N);
                break;
            }
            case 14:
            case 15:
            case 16: {
                const long double V = D.Value(*S);
                Op = "SetValue " + std::to_string(double(V));
                S->SetValue(V);
                break;
            }
            case 17: {
                // Kinds without a Tick, and half the draws for kinds that have one, redraw
                // instead.
                if (Kind.Tick && D.Bool()) {
                    Op = "Tick";
                    Kind.Tick(*S);
                } else {
                    Op = "Redraw";
                    S->Redraw();
                }
                break;
            }
            case 18: {
                Op = "RestoreBackground";
                S->RestoreBackground();
                break;
            }
            // Only draw 19 lands here. It either installs handlers that throw two different
            // exception types, or a null warning handler with a no-op alarm. Any exception
            // escaping a later call fails the run.
            default: {
                Op = "handlers";
                if (D.Bool()) {
                    S->SetOnWarning([](TCustomScope*, long double) { throw std::runtime_error("warning"); });
                    S->SetOnAlarm([](TCustomScope*, long double) { throw 1; });
                } else {
                    S->SetOnWarning(nullptr);
                    S->SetOnAlarm([](TCustomScope*, long double) {});
                }
                break;
            }
            }
            // The operation is logged before the check, so the failure tail includes the step that
            // broke the picture.
            Log.push_back(Op);
            // A hidden indicator leaves no trace.
            if (!S->Visible()) {
                // The check runs after every step while the indicator is hidden. ASSERT stops at
                // the first step that breaks it, and Failed reports that step.
                ASSERT_TRUE(Img.Picture().Image() == Original) << Failed(Step);
            }
        }
        // The final visibility is recorded, so a failure shows whether destruction had to erase a
        // shown indicator.
        Log.push_back(std::string("destroy, visible ") + (S->Visible() ? "yes" : "no"));
    }

    // Whether the indicator ended shown or hidden, the picture must be identical after
    // destruction.
    EXPECT_TRUE(Img.Picture().Image() == Original) << Failed(OpsPerRun);
    EXPECT_EQ(Img.Picture().Width(), PW);
    EXPECT_EQ(Img.Picture().Height(), PH);
}

// Each run is named from the row and seed, for example Ring_seed1.
INSTANTIATE_TEST_SUITE_P(AllKinds, PreservationTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(Kinds))), ::testing::ValuesIn(Seeds)),
                         [](const auto& Info) {
                             return std::string(Kinds[std::get<0>(Info.param)].Name) + "_seed"
                                  + std::to_string(std::get<1>(Info.param));
                         });

}  // namespace
