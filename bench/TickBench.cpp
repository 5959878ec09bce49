// One timer tick of the workbench with a changing value: the filter, the indicator's redraw and
// the view's repaint of what changed, on a small and on a huge picture. A tick must cost the
// same on both: only the indicator's rectangle may be touched.
#include "bench/BenchCommon.h"

#include "app/window/Main.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QPaintEvent>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

struct TTickKind {
    const char* Name;
    int Item;     // in the indicator selector
    bool Style3;  // the ring's second look
};

const TTickKind TickKinds[] = {
    {"Line", 0, false},
    {"Ring2", 1, false},
    {"Ring3", 1, true},
    {"Switch", 2, false},
};

struct TPictureSize {
    const char* Name;
    int Width;
    int Height;
};

const TPictureSize Small{"0.3MP", 640, 480};
const TPictureSize Big{"48MP", 8000, 6000};

// Counts what the view paints, so a tick that paints nothing (or everything) shows.
class TPaintCounter : public QObject {
public:
    long long Events = 0;
    long long Pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            const QRect R = static_cast<QPaintEvent*>(Event)->rect();
            ++Events;
            Pixels += (long long)R.width() * R.height();
        }
        return false;
    }
};

// A plain shaded picture, quick to make at any size.
QImage ShadedPicture(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB888);
    for (int Y = 0; Y < Height; ++Y) {
        uchar* Line = Image.scanLine(Y);
        for (int X = 0; X < Width; ++X) {
            Line[X * 3] = uchar(X * 255 / Width);
            Line[X * 3 + 1] = uchar(Y * 255 / Height);
            Line[X * 3 + 2] = uchar((X + Y) & 255);
        }
    }
    return Image;
}

// The window with the picture loaded, an indicator created as the user does it, a 4-point
// filter and the noisy test signal at 20, so every tick brings a new filtered value.
struct TTickRig {
    TScriptedPrompt Prompt;  // yes to every question, cancel in every dialog
    std::unique_ptr<TForm1> Form;
    TPaintCounter Counter;
    std::mt19937 Random{12345};

    TTickRig(const TTickKind& Kind, const TPictureSize& Size)
    {
        Prompt.Answer = true;
        Prompt.Accept = false;
        Form = std::make_unique<TForm1>(Prompt);
        Form->Timer1->stop();  // the benchmark calls the tick itself
        Form->show();
        // Through the window's panel, whose base the picture is.
        Form->Panel().SetBase(ShadedPicture(Size.Width, Size.Height));
        Form->CbBoxScopes->setCurrentIndex(Kind.Item);
        Form->bttCreateClick();
        if (!Scope)
            throw std::runtime_error("no indicator was created");
        if (Kind.Style3)
            Form->bttStyleClick();
        Form->trbarNumLPF->setValue(4);
        Form->trbarValue->setValue(20);
        Form->CheckBox1->setChecked(true);
        Form->RandExt = [this] { return std::uniform_real_distribution<long double>(0.0L, 1.0L)(Random); };
        Settle();
        Form->Image1->installEventFilter(&Counter);
    }

    ~TTickRig()
    {
        Form->Image1->removeEventFilter(&Counter);
        Form.reset();
    }

    static void Settle()
    {
        for (int I = 0; I < 5; ++I)
            QApplication::processEvents();
    }

    void Tick()
    {
        Form->Timer1Timer();
        QApplication::processEvents();
    }
};

void BM_Tick(benchmark::State& State, const TTickKind& Kind, const TPictureSize& Size)
{
    TTickRig Rig(Kind, Size);
    for (int I = 0; I < 20; ++I)
        Rig.Tick();
    Rig.Counter.Events = 0;
    Rig.Counter.Pixels = 0;
    long long Ticks = 0;
    for (auto _ : State) {
        Rig.Tick();
        ++Ticks;
    }
    if (Rig.Counter.Events == 0)
        State.SkipWithError("the view painted nothing: the tick's change never reached the screen");
    State.counters["paints"] = benchmark::Counter(double(Rig.Counter.Events) / double(Ticks));
    State.counters["px_painted"] = benchmark::Counter(double(Rig.Counter.Pixels) / double(Ticks));
}

}  // namespace

void RegisterTickBenchmarks()
{
    for (const TTickKind& Kind : TickKinds) {
        const std::string Name = std::string("Tick/") + Kind.Name + "/";
        Figures().push_back({std::string("Tick ") + Kind.Name + ", 48 MP vs 0.3 MP picture", Name + Big.Name,
                             Name + Small.Name, "us", 1.2, [&Kind](benchmark::State& S) { BM_Tick(S, Kind, Big); },
                             [&Kind](benchmark::State& S) { BM_Tick(S, Kind, Small); },
                             [](benchmark::internal::Benchmark* B) {
                                 B->Unit(benchmark::kMicrosecond)->MinTime(Options().MinTime)->MeasureProcessCPUTime();
                             }});
    }
}
