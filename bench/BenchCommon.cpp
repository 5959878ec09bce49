/*
 * Holds the benchmarks' shared helpers. Function-local statics keep the figure registries and the
 * options. Other helpers read Linux /proc for load and memory, read the CPU and monotonic clocks,
 * time a child process on the wall clock, and draw a seeded synthetic photo. RegisterFigureRuns
 * reads Figures() and Options(), so it must run after the figures are added and the options set.
 * It registers each figure's runs with Google Benchmark, ordered by RunOrder.
 */
#include "bench/BenchCommon.h"

#include <QColor>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

std::vector<TFigure>& Figures()
{
    static std::vector<TFigure> List;
    return List;
}

std::vector<TRunFigure>& RunFigures()
{
    static std::vector<TRunFigure> List;
    return List;
}

std::string LoadAverage()
{
    QFile File(QStringLiteral("/proc/loadavg"));
    if (!File.open(QIODevice::ReadOnly))
        return "?";
    // Returns the first field of /proc/loadavg, the one-minute load average. It returns "?" when
    // the file cannot be opened or the line is empty.
    return File.readLine().split(' ').value(0, "?").toStdString();
}

double ResidentMB()
{
    QFile File(QStringLiteral("/proc/self/statm"));
    if (!File.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> Fields = File.readLine().split(' ');
    // The second field of statm counts resident pages. With 25000 pages of 4096 bytes this gives
    // 102.4 MB, in decimal megabytes; a short line gives 0.
    return Fields.size() > 1 ? Fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

TBenchOptions& Options()
{
    static TBenchOptions Value;
    return Value;
}

double ProcessCpuSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

double RunChildWallSeconds(const std::string& Program, const std::vector<std::string>& Args)
{
    std::vector<char*> Argv;
    Argv.push_back(const_cast<char*>(Program.c_str()));
    for (const std::string& A : Args)
        Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    const double Start = WallSeconds();
    pid_t Pid = 0;
    // posix_spawnp searches PATH when Program has no slash. A spawn failure returns -1 before any
    // time is taken.
    if (posix_spawnp(&Pid, Program.c_str(), nullptr, nullptr, Argv.data(), environ) != 0)
        return -1;
    int Status = 0;
    if (waitpid(Pid, &Status, 0) != Pid)
        return -1;
    const double Seconds = WallSeconds() - Start;
    // A child that was killed or exited non-zero also yields -1. Callers therefore cannot mistake
    // a failed run for a time.
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        return -1;
    return Seconds;
}

QImage MakePhotoPicture(int Width, int Height, unsigned Seed)
{
    // The drawing depends only on Seed and the size. Repeated runs therefore encode the same
    // picture.
    std::mt19937 Random(Seed);
    auto Uniform = [&](double A, double B) { return std::uniform_real_distribution<double>(A, B)(Random); };
    auto AnyColor = [&] {
        return QColor::fromHsvF(float(Uniform(0, 1)), float(Uniform(0.2, 0.8)), float(Uniform(0.25, 0.95)));
    };

    QImage Image(Width, Height, QImage::Format_RGB32);
    {
        QPainter P(&Image);
        P.setRenderHint(QPainter::Antialiasing);
        // Sky-to-ground shading.
        QLinearGradient Back(0, 0, Width * 0.2, Height);
        Back.setColorAt(0, AnyColor());
        Back.setColorAt(0.55, AnyColor());
        Back.setColorAt(1, AnyColor());
        P.fillRect(Image.rect(), Back);
        // Objects with soft shading and hard edges, large ones first.
        P.setPen(Qt::NoPen);
        for (int I = 0; I < 220; ++I) {
            const double Scale = 0.45 / (1.0 + I * 0.05);
            const double W = Width * Uniform(0.2, 1.0) * Scale, H = Height * Uniform(0.2, 1.0) * Scale;
            const QPointF C(Uniform(0, Width), Uniform(0, Height));
            QRadialGradient Shade(C + QPointF(-W * 0.2, -H * 0.2), std::max(W, H));
            QColor A = AnyColor(), B = AnyColor().darker(160);
            A.setAlphaF(float(Uniform(0.6, 1.0)));
            // B takes A's opacity, so the radial shade changes colour across the shape but not
            // transparency.
            B.setAlphaF(A.alphaF());
            Shade.setColorAt(0, A);
            Shade.setColorAt(1, B);
            P.setBrush(Shade);
            switch (I % 3) {
            case 0: P.drawEllipse(C, W / 2, H / 2); break;
            case 1: P.drawRect(QRectF(C.x() - W / 2, C.y() - H / 2, W, H)); break;
            default: {
                QPolygonF Poly;
                for (int K = 0; K < 5; ++K)
                    Poly << C + QPointF(Uniform(-W, W) / 2, Uniform(-H, H) / 2);
                P.drawPolygon(Poly);
            }
            }
        }
    }
    // Fine texture and sensor grain, which keep the codec busy as a photo does.
    QImage Out(Width, Height, QImage::Format_RGB888);
    // This seeds a xorshift state for the grain. Seed 0 starts at 1, because a xorshift state of
    // zero would stay zero.
    std::uint32_t State = Seed * 2654435761u + 1u;
    auto Next = [&State] {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    };
    for (int Y = 0; Y < Height; ++Y) {
        const QRgb* Src = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
        uchar* Dst = Out.scanLine(Y);
        for (int X = 0; X < Width; ++X) {
            const std::uint32_t R = Next();
            // Texture lies in -8..7 and adds half of that. Grain adds -8..7 and three more bits
            // add -4..3 per channel. A channel of 250 with the maximum of each gives 250 + 3 + 7 +
            // 3 = 263, clamped to 255.
            const int Texture = int(((X * 7 + Y * 3) ^ (X * Y >> 6)) & 15) - 8;
            const int Grain = int(R & 15) - 8;
            const int Channel[3] = {qRed(Src[X]), qGreen(Src[X]), qBlue(Src[X])};
            for (int K = 0; K < 3; ++K) {
                const int V = Channel[K] + Texture / 2 + Grain + (int((R >> (8 + K * 4)) & 7) - 4);
                Dst[X * 3 + K] = uchar(std::clamp(V, 0, 255));
            }
        }
    }
    return Out;
}

void RegisterFigureRuns()
{
    std::vector<const TFigure*> InOrder;
    for (const TFigure& F : Figures())
        InOrder.push_back(&F);
    // stable_sort keeps figures with equal RunOrder in the order they were added.
    std::stable_sort(InOrder.begin(), InOrder.end(),
                     [](const TFigure* A, const TFigure* B) { return A->RunOrder < B->RunOrder; });
    for (const TFigure* P : InOrder)
        for (int Run = 0; Run < (P->Once ? 1 : Options().Repetitions * P->RunsPerRepetition); ++Run) {
            P->Configure(benchmark::RegisterBenchmark(P->Ours.c_str(), P->RunOurs));
            if (P->RunReference)  // else another figure runs it
                P->Configure(benchmark::RegisterBenchmark(P->Reference.c_str(), P->RunReference));
        }
}
