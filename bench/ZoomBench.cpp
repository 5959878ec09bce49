// The zoomable view on large photos. A paint of the view at "fit" on a 108 MP picture must cost
// about what a paint at 100 % costs on a 1 MP one: the reduced copies, not the picture, are
// scaled. A value change at "fit" must cost about what it costs at 100 %: only the changed
// rectangle of each copy is brought up to date.
#include "bench/BenchCommon.h"

#include "scopes/RingScope03.h"
#include "pictureview/ImageView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <memory>

namespace {

// The view-port of a maximised window on a common screen. At "fit" a paint copies the frame the
// view keeps at that zoom; a zoom step makes it anew from the reduced copies (reported beside).
const QSize Room(1280, 800);

// The cost of paints and copies does not depend on what the pixels show; a quick pattern does.
QImage PatternPicture(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB888);
    for (int Y = 0; Y < Height; ++Y) {
        uchar* Line = Image.scanLine(Y);
        for (int X = 0; X < Width; ++X) {
            Line[X * 3] = uchar(X * 255 / Width);
            Line[X * 3 + 1] = uchar(Y * 255 / Height);
            Line[X * 3 + 2] = uchar((X ^ Y) & 255);
        }
    }
    return Image;
}

// 108 MP (a smaller one in a quick run), made once and copied into each rig.
const QImage& LargePicture()
{
    static const QImage Picture = Options().Quick ? PatternPicture(3000, 2250) : PatternPicture(12000, 9000);
    return Picture;
}

const QImage& MegapixelPicture()
{
    static const QImage Picture = PatternPicture(1152, 864);
    return Picture;
}

// Counts the view's paints, so a run that paints nothing shows.
class TPaintCounter : public QObject {
public:
    long long Pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            const QRect R = static_cast<QPaintEvent*>(Event)->rect();
            Pixels += (long long)R.width() * R.height();
        }
        return false;
    }
};

struct TViewRig {
    QScrollArea Area;
    TImageView* View = new TImageView;
    TPaintCounter Counter;

    TViewRig(const QImage& Picture, bool Fit)
    {
        Area.setFrameStyle(QFrame::NoFrame);
        Area.setWidgetResizable(false);
        Area.setWidget(View);
        Area.resize(Room);
        TImage* Image = View->Image();
        Image->Picture().AssignImage(Picture.copy());
        Image->SetWidth(Picture.width());
        Image->SetHeight(Picture.height());
        Area.show();
        if (Fit)
            View->ZoomToFit();  // makes the reduced copies
        Settle();
        View->installEventFilter(&Counter);
    }
    ~TViewRig() { View->removeEventFilter(&Counter); }

    static void Settle()
    {
        for (int I = 0; I < 5; ++I)
            QApplication::processEvents();
    }
};

// One paint of everything the view shows, the picture moved between paints where it can move.
void BM_PanPaint(benchmark::State& State, const QImage& Picture, bool Fit)
{
    TViewRig Rig(Picture, Fit);
    QScrollBar* Bar = Rig.Area.verticalScrollBar();
    long long Paints = 0;
    for (auto _ : State) {
        Bar->setValue(Paints % 2 ? 0 : Bar->maximum());
        Rig.View->repaint();
        QApplication::processEvents();
        ++Paints;
    }
    if (Rig.Counter.Pixels == 0)
        State.SkipWithError("the view painted nothing");
    State.counters["zoom"] = Rig.View->Zoom();
    State.counters["px_painted"] = benchmark::Counter(double(Rig.Counter.Pixels) / double(Paints));
}

// A frame made anew from the reduced copies, as after each zoom step: a little off "fit" and back.
void BM_ZoomPaint(benchmark::State& State)
{
    TViewRig Rig(LargePicture(), true);
    const double Fit = Rig.View->Zoom();
    long long Paints = 0;
    for (auto _ : State) {
        Rig.View->SetZoomAt(Paints % 2 ? Fit : Fit * 0.97, QPointF(0, 0));
        Rig.View->repaint();
        QApplication::processEvents();
        ++Paints;
    }
    if (Rig.Counter.Pixels == 0)
        State.SkipWithError("the view painted nothing");
    State.counters["px_painted"] = benchmark::Counter(double(Rig.Counter.Pixels) / double(Paints));
}

// A new value of a ring on the picture and the view's repaint of what it changed.
void BM_ValueChange(benchmark::State& State, bool Fit)
{
    TViewRig Rig(LargePicture(), Fit);
    TRingScope Ring(Rig.View->Image(), 170, 100);
    Ring.SetStyle(rsSector);
    TViewRig::Settle();
    Rig.Counter.Pixels = 0;
    long long N = 0;
    for (auto _ : State) {
        // Steps of an irrational fraction of the range never repeat a value.
        const long double F = ++N * 0.6180339887498948482L;
        Ring.SetValue(-95 + (F - std::floor(F)) * 190);
        QApplication::processEvents();
    }
    if (Rig.Counter.Pixels == 0)
        State.SkipWithError("the view painted nothing: the change never reached the screen");
    State.counters["zoom"] = Rig.View->Zoom();
    State.counters["px_painted"] = benchmark::Counter(double(Rig.Counter.Pixels) / double(N));
}

}  // namespace

void RegisterZoomBenchmarks()
{
    const auto Configure = [](benchmark::internal::Benchmark* B) {
        B->Unit(benchmark::kMicrosecond)->MinTime(Options().MinTime)->MeasureProcessCPUTime();
    };
    Figures().push_back({"View paint at fit, 108 MP vs 100 %, 1 MP", "Zoom/Paint/fit/108MP", "Zoom/Paint/100/1MP", "us",
                         1.5, [](benchmark::State& S) { BM_PanPaint(S, LargePicture(), true); },
                         [](benchmark::State& S) { BM_PanPaint(S, MegapixelPicture(), false); }, Configure});
    // What a zoom step costs: no goal, for the record.
    Figures().push_back({"Zoom step near fit, 108 MP vs 100 %, 1 MP", "Zoom/Step/fit/108MP", "Zoom/Step/100/1MP", "us",
                         0, [](benchmark::State& S) { BM_ZoomPaint(S); },
                         [](benchmark::State& S) { BM_PanPaint(S, MegapixelPicture(), false); }, Configure});
    Figures().push_back({"Value change at fit vs 100 %, 108 MP", "Zoom/Value/fit/108MP", "Zoom/Value/100/108MP", "us",
                         1.3, [](benchmark::State& S) { BM_ValueChange(S, true); },
                         [](benchmark::State& S) { BM_ValueChange(S, false); }, Configure});
}
