// The panel's picture after any sequence of operations on overlapping indicators equals the base
// with every shown indicator drawn over it in order, as if drawn from scratch.
#include "PanelTestSupport.h"
#include "ScopeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

using namespace paneltest;

namespace {

// The picture is small, so random placements overlap often. Create places lefts from -20 to 240
// and tops from -20 to 160, so some indicators poke past the edges.
constexpr int PictureWidth = 260;
constexpr int PictureHeight = 170;
// Once the panel holds this many indicators, Step turns any create into a delete.
constexpr int MaxIndicators = 7;

// The order matters. Pick(0, opQuality) draws each kind with equal odds, and Changer's default
// case is reached only by opVisible.
enum TOperation {
    opCreate,
    opMove,
    opLook,
    opRange,
    opBounds,
    opMode,
    opValue,
    opVisible,
    opOrder,
    opDelete,
    opBlink,
    opQuality
};

// Runs a seeded, reproducible sequence of random operations on a panel over a noise picture. It
// keeps the rectangles the panel reports during the current step, the picture from before that
// step, and a log of the last 12 operations.
class TRandomRun {
public:
    explicit TRandomRun(unsigned Seed) : FGen(Seed)
    {
        // The noise picture uses the same seed as the operation generator, so a given seed replays
        // the same run.
        FillNoise(FImage, PictureWidth, PictureHeight, Seed);
        FPanel = std::make_unique<TPanel>(FImage);
        // FReported collects every rectangle; Step clears it before each operation.
        FPanel->OnPictureChange = [this](const TRect& R) { FReported.push_back(R); };
    }

    TPanel& Panel() { return *FPanel; }
    TScopeMaker& Maker() { return FMaker; }
    const std::deque<std::string>& Log() const { return FLog; }

    // One operation of a random kind on a random indicator; its description goes to the log.
    void Step()
    {
        FReported.clear();
        // copy() takes a deep snapshot, so ChangesReported can compare against it after the panel
        // has written over the image.
        FBefore = FImage.Picture().Image().copy();
        const int N = FPanel->Count();
        TOperation Op = TOperation(Pick(0, opQuality));
        // With fewer than two indicators, every draw becomes a create. With two, a delete becomes
        // a create on a coin flip. Other operations therefore only ever see at least two
        // indicators, and a delete never leaves the panel empty.
        if (N < 2 || (Op == opDelete && N < 3 && Pick(0, 1)))
            Op = opCreate;
        if (Op == opCreate && N >= MaxIndicators)
            Op = opDelete;
        if (Op == opCreate)
            Create();
        else if (Op == opOrder)
            Reorder();
        else if (Op == opDelete)
            Delete();
        else if (Op == opBlink)
            Blink();
        else if (Op == opQuality)
            Quality();
        else
            Change(Op);
        // Each operation logs exactly one line, so this keeps the last 12.
        if (FLog.size() > 12)
            FLog.pop_front();
    }

    // Every pixel that changed lies in a rectangle the panel reported.
    bool ChangesReported() const
    {
        const QImage& Now = FImage.Picture().Image();
        for (int Y = 0; Y < Now.height(); ++Y) {
            // Each pixel is taken as three bytes, so a row is width×3 bytes. Rows equal as a whole
            // are skipped before the per-pixel check.
            if (std::memcmp(Now.constScanLine(Y), FBefore.constScanLine(Y), std::size_t(Now.width()) * 3) == 0)
                continue;
            for (int X = 0; X < Now.width(); ++X) {
                if (std::memcmp(Now.constScanLine(Y) + X * 3, FBefore.constScanLine(Y) + X * 3, 3) == 0)
                    continue;
                const bool Covered = std::any_of(FReported.begin(), FReported.end(), [&](const TRect& R) {
                    // Rectangles are half-open, with Right and Bottom excluded. Rect 0,0,10,10
                    // covers X 0..9.
                    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
                });
                if (!Covered)
                    return false;
            }
        }
        return true;
    }

private:
    // uniform_int_distribution includes both ends, so Pick(0, 1) is a fair coin.
    int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FGen); }
    // Gives quarter steps. Real(-1, 1) picks from -4..4 and divides by 4, yielding -1, -0.75, …,
    // 1.
    long double Real(int Low, int High) { return Pick(Low * 4, High * 4) / 4.0L; }
    // The caller must ensure Count() ≥ 1, which Step's create rule guarantees.
    QString RandomId() { return FPanel->IdAt(Pick(0, FPanel->Count() - 1)); }
    void Say(const std::string& Text) { FLog.push_back(Text); }

    void Create()
    {
        // FNextId only grows, so ids are never reused after a delete.
        const QString Id = QStringLiteral("s%1").arg(FNextId++);
        // Kinds are drawn inclusively from kLine to kSwitch.
        const TKind Kind = TKind(Pick(kLine, kSwitch));
        const int Left = Pick(-20, PictureWidth - 20), Top = Pick(-20, PictureHeight - 10);
        FPanel->Add(Id, FMaker.Make(Kind, FImage, Left, Top));
        Say("create " + Id.toStdString() + " kind " + std::to_string(Kind) + " at " + std::to_string(Left) + ","
            + std::to_string(Top));
    }

    void Reorder()
    {
        const QString Id = RandomId();
        // The target place is drawn within the current count.
        const int To = Pick(0, FPanel->Count() - 1);
        FPanel->Reorder(Id, To);
        Say("order " + Id.toStdString() + " to " + std::to_string(To));
    }

    void Delete()
    {
        const QString Id = RandomId();
        FPanel->Remove(Id);
        Say("delete " + Id.toStdString());
    }

    void Blink()
    {
        FPanel->BlinkTick();
        Say(std::string("blink, shown half ") + (FPanel->BlinkShownHalf() ? "yes" : "no"));
    }

    // Good half the time, so that indicators go back to their own look as often as they leave it.
    void Quality()
    {
        const QString Id = RandomId();
        // Picks -2, -1 and 0 give Good (three of six). Picks 1 to 3 are cast straight to a
        // quality.
        const int Which = Pick(-2, 3);
        const TValueQuality Q = Which <= 0 ? TValueQuality::Good : TValueQuality(Which);
        FPanel->SetQuality(Id, Q);
        Say(Id.toStdString() + " quality " + QualityToken(Q));
    }

    // The change itself, described; made through the panel or directly and then reported.
    void Change(TOperation Op)
    {
        const QString Id = RandomId();
        std::string What;
        // Changer runs before the branch, so its random draws happen even when an opValue goes
        // through Feed or Show. In that case What is overwritten afterwards.
        std::function<void(TCustomScope&)> Apply = Changer(Op, What);
        // One change in three goes straight to the scope. Changed then tells the panel to
        // recompose it.
        const bool Direct = Pick(0, 2) == 0;
        // Half of all value operations bypass Changer. Feed passes the value through the
        // indicator's filter, and Show sets it past the filter.
        if (Op == opValue && Pick(0, 1)) {
            const long double V = Real(-130, 130);
            if (Pick(0, 1))
                FPanel->Feed(Id, V);
            else
                FPanel->Show(Id, V);
            What = "value " + std::to_string(double(V));
        } else if (Direct) {
            TCustomScope* Scope = FPanel->Find(Id);
            Apply(*Scope);
            FPanel->Changed(Scope);
        } else {
            // Edit applies the change through the panel itself.
            FPanel->Edit(Id, Apply);
        }
        Say(Id.toStdString() + (Direct ? " direct " : " ") + What);
    }

    std::function<void(TCustomScope&)> Changer(TOperation Op, std::string& What)
    {
        switch (Op) {
        case opMove: {
            // Moves may go up to 5 pixels past any edge.
            const int X = Pick(-5, PictureWidth + 5), Y = Pick(-5, PictureHeight + 5);
            What = "move " + std::to_string(X) + "," + std::to_string(Y);
            return [X, Y](TCustomScope& S) { S.SetPosition(X, Y); };
        }
        case opLook: return Look(What);
        case opRange: {
            // Min is drawn at or below 0 and Max at or above it, so Min never exceeds Max.
            const long double Min = Real(-120, 0), Max = Real(0, 120);
            What = "range " + std::to_string(double(Min)) + ".." + std::to_string(double(Max));
            return [Min, Max](TCustomScope& S) {
                S.SetMinValue(Min);
                S.SetMaxValue(Max);
            };
        }
        case opBounds: {
            // One of the four bounds is drawn, and its value may fall outside the range.
            const int Which = Pick(0, 3);
            const long double V = Real(-110, 110);
            What = "bound " + std::to_string(Which) + " " + std::to_string(double(V));
            return [Which, V](TCustomScope& S) {
                switch (Which) {
                case 0: S.SetEndNegBound(V); break;
                case 1: S.SetBegNegBound(V); break;
                case 2: S.SetEndPosBound(V); break;
                default: S.SetBegPosBound(V); break;
                }
            };
        }
        case opMode: {
            const TValueControl Mode = TValueControl(Pick(vcOff, vcTolerance));
            What = "mode " + std::to_string(Mode);
            return [Mode](TCustomScope& S) { S.SetControlMode(Mode); };
        }
        case opValue: {
            // A filter length from 0 to 4 is set, then the value goes through it.
            const int Length = Pick(0, 4);
            const long double V = Real(-130, 130);
            What = "filter " + std::to_string(Length) + " value " + std::to_string(double(V));
            return [Length, V](TCustomScope& S) {
                S.SetFilterLength(Length);
                S.SetValue(V);
            };
        }
        default: What = "visibility"; return [](TCustomScope& S) { S.SetVisible(!S.Visible()); };
        }
    }

    std::function<void(TCustomScope&)> Look(std::string& What)
    {
        // Names includes an empty string and a one-letter name, so empty and very short labels are
        // composed as well.
        static const QString Names[] = {QString(), QStringLiteral("Давление"), QStringLiteral("Температура котла №2"),
                                        QStringLiteral("T")};
        const int Which = Pick(0, 4);
        const int N = Pick(0, 3);
        What = "look " + std::to_string(Which) + " " + std::to_string(N);
        switch (Which) {
        // Style numbers run from 1 to 4. For units, left(4) keeps at most the first four
        // characters of a name.
        case 0: return [N](TCustomScope& S) { S.SetStyle(std::uint8_t(N + 1)); };
        case 1: return [](TCustomScope& S) { S.SetCompact(!S.Compact()); };
        case 2: return [](TCustomScope& S) { S.SetTransparent(!S.Transparent()); };
        case 3: return [N](TCustomScope& S) { S.SetName(Names[N]); };
        default: return [N](TCustomScope& S) { S.SetUnits(Names[N].left(4)); };
        }
    }

    // FGen feeds every random choice, so a seed fixes the whole run.
    std::mt19937 FGen;
    TImage FImage;
    TScopeMaker FMaker;
    std::unique_ptr<TPanel> FPanel;
    // Rectangles the panel reported during the current step.
    std::vector<TRect> FReported;
    // The picture as it was before the current step.
    QImage FBefore;
    std::deque<std::string> FLog;
    int FNextId = 0;
};

// Indents each log line for a failure message.
std::string Join(const std::deque<std::string>& Lines)
{
    std::string Out;
    for (const std::string& L : Lines)
        Out += "  " + L + "\n";
    return Out;
}

}  // namespace

TEST(PanelComposition, TenThousandRandomOperationsStayExactAndDeletingAllGivesTheBaseBack)
{
    constexpr int Steps = 10000;
    // The fixed seed keeps any failure reproducible, with the step number and last operations in
    // the message.
    TRandomRun Run(20240611);
    // The base is captured before any indicator exists and is compared bit for bit at the end.
    const QImage Base = Run.Panel().Base().Image().copy();
    for (int Step = 0; Step < Steps; ++Step) {
        Run.Step();
        // Compose draws the base and every shown indicator from scratch. The incrementally kept
        // picture must match it after every step.
        const QImage Expected = Run.Maker().Compose(Run.Panel());
        ASSERT_TRUE(Run.Panel().Image().Picture().Image() == Expected)
            << "step " << Step << ", " << scopetest::DescribeDifference(Run.Panel().Image().Picture().Image(), Expected)
            << ", the last operations:\n"
            << Join(Run.Log());
        ASSERT_TRUE(Run.ChangesReported()) << "step " << Step << ", a change went unreported after:\n"
                                           << Join(Run.Log());
    }
    // In an order of their own, not the painting order.
    std::mt19937 Gen(7);
    // Removing at random indexes from a separately seeded generator exercises removals from the
    // middle and the bottom of the stack.
    while (Run.Panel().Count() > 0)
        Run.Panel().Remove(Run.Panel().IdAt(std::uniform_int_distribution<int>(0, Run.Panel().Count() - 1)(Gen)));
    EXPECT_TRUE(Run.Panel().Image().Picture().Image() == Base);
}
