// Loading five 24 MP photos of different character (PhotoKinds.h) against djpeg on each: the load's
// cost depends on the compressed bits a pixel and on the file's layout, so one photo does not tell.
// For each photo the two are run in turns, a run of each per round; the figure per photo is the
// ratio of their medians, and the headline is the worst photo's.
#include "bench/BenchCommon.h"
#include "bench/PictureMemory.h"

#include "graphics/TImage.h"
#include "imaging/ImgLoadSave01.h"
#include "support/PhotoKinds.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TSetPhoto {
    std::string Name;
    QString Jpeg;
    double BitsPerPixel = 0;
    double Ours = 0;  // median seconds
    double Djpeg = 0;
};

// The photos' size: 24 MP, or a small one for a smoke run.
int SetWidth()
{
    return Options().Quick ? 1500 : 6000;
}
int SetHeight()
{
    return Options().Quick ? 1000 : 4000;
}

// The set's files, made once per data dir and size.
std::vector<TSetPhoto>& SetPhotos()
{
    static std::vector<TSetPhoto> Photos;
    if (!Photos.empty())
        return Photos;
    const int W = SetWidth(), H = SetHeight();
    QDir().mkpath(Options().DataDir);
    for (const TPhotoKindInfo& Kind : PhotoKinds()) {
        const QString Jpeg =
            QDir(Options().DataDir)
                .filePath(QStringLiteral("set-%1-%2x%3.jpg").arg(QLatin1String(Kind.Name)).arg(W).arg(H));
        if (!QFileInfo::exists(Jpeg)) {
            std::fprintf(stderr, "Making the %s photo, %d x %d ...\n", Kind.Name, W, H);
            if (!WriteBytes(Jpeg, EncodeJpeg(MakeKindPicture(Kind.Kind, W, H, 2024), KindEncodeOptions(Kind.Kind))))
                throw std::runtime_error("cannot write " + Jpeg.toStdString());
        }
        Photos.push_back({Kind.Name, Jpeg, double(QFileInfo(Jpeg).size()) * 8.0 / (double(W) * H)});
    }
    return Photos;
}

// The median seconds of the picture's memory alone, taken in the same rounds as the loads.
double MemoryAlone = 0;

double Median(std::vector<double> V)
{
    std::sort(V.begin(), V.end());
    const std::size_t N = V.size();
    return N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
}

double LoadAverage()
{
    double Load = -1;
    if (FILE* F = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(F, "%lf", &Load) != 1)
            Load = -1;
        std::fclose(F);
    }
    return Load;
}

// Seconds of one load through the picture service; negative when it failed.
double LoadOnce(TLoadSaveImage& Service, const QString& Jpeg)
{
    TImage Image;
    const double Start = WallSeconds();
    const bool Loaded = Service.LoadImage(Jpeg, &Image);
    const double Seconds = WallSeconds() - Start;
    return Loaded ? Seconds : -1;
}

// Every photo, ours and djpeg in turns, Rounds times after one warm-up of each (the file then
// comes from the page cache for both). False with Error when a run failed.
bool MeasureSet(int Rounds, std::string& Error)
{
    ::sync();
    std::vector<TSetPhoto>& Photos = SetPhotos();
    TScriptedPrompt Prompt;
    TLoadSaveImage Service(Prompt);
    std::map<std::string, std::vector<double>> Ours, Djpeg;
    std::vector<double> Memory;
    for (int Round = -1; Round < Rounds; ++Round) {
        const double Alone = PictureMemorySeconds(SetWidth(), SetHeight());
        if (Alone < 0) {
            Error = "no memory for the picture";
            return false;
        }
        if (Round >= 0)
            Memory.push_back(Alone);
        for (const TSetPhoto& P : Photos) {
            const double Mine = LoadOnce(Service, P.Jpeg);
            const double Theirs = RunChildWallSeconds("djpeg", {"-outfile", "/dev/null", P.Jpeg.toStdString()});
            if (Mine < 0 || Theirs < 0) {
                Error = Mine < 0 ? "the " + P.Name + " photo did not load" : "djpeg failed on the " + P.Name + " photo";
                return false;
            }
            if (Round >= 0) {
                Ours[P.Name].push_back(Mine);
                Djpeg[P.Name].push_back(Theirs);
            }
        }
    }
    MemoryAlone = Median(Memory);
    std::fprintf(stderr, "the picture's memory alone: %.1f ms\n", MemoryAlone * 1e3);
    for (TSetPhoto& P : Photos) {
        P.Ours = Median(Ours[P.Name]);
        P.Djpeg = Median(Djpeg[P.Name]);
        std::fprintf(stderr, "photo %-8s %5.2f bits/pixel: ours %.1f ms, djpeg %.1f ms, ratio %.3f\n", P.Name.c_str(),
                     P.BitsPerPixel, P.Ours * 1e3, P.Djpeg * 1e3, P.Ours / P.Djpeg);
    }
    return true;
}

const TSetPhoto* Worst()
{
    const std::vector<TSetPhoto>& Photos = SetPhotos();
    const auto It = std::max_element(Photos.begin(), Photos.end(), [](const TSetPhoto& A, const TSetPhoto& B) {
        return A.Ours / A.Djpeg < B.Ours / B.Djpeg;
    });
    return It == Photos.end() || It->Djpeg <= 0 ? nullptr : &*It;
}

// The measuring run: reports the worst photo's median load; its reference reports that photo's
// djpeg median. The rows of each photo report what it measured.
void BM_SetOurs(benchmark::State& State)
{
    const double LoadBefore = LoadAverage();
    std::string Error;
    for (auto _ : State) {
        if (!MeasureSet(Options().Quick ? 1 : 9, Error)) {
            State.SkipWithError(Error.c_str());
            return;
        }
        State.SetIterationTime(Worst()->Ours);
    }
    State.counters["load_before"] = LoadBefore;
    State.counters["load_after"] = LoadAverage();
    std::fprintf(stderr, "worst photo: %s; load average %.2f before, %.2f after\n", Worst()->Name.c_str(), LoadBefore,
                 LoadAverage());
}

void BM_Reported(benchmark::State& State, const std::string& Photo, bool OursSide)
{
    const TSetPhoto* P = Worst();
    for (const TSetPhoto& Q : SetPhotos())
        if (Q.Name == Photo)
            P = &Q;
    for (auto _ : State) {
        if (!P || P->Djpeg <= 0) {
            State.SkipWithError("the photo set was not measured");
            return;
        }
        State.SetIterationTime(OursSide ? P->Ours : P->Djpeg);
    }
}

void BM_MemoryAlone(benchmark::State& State)
{
    for (auto _ : State) {
        if (MemoryAlone <= 0) {
            State.SkipWithError("the photo set was not measured");
            return;
        }
        State.SetIterationTime(MemoryAlone);
    }
}

}  // namespace

void RegisterPhotoSetBenchmarks()
{
    auto Configure = [](benchmark::internal::Benchmark* B) {
        B->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    std::vector<TFigure>& F = Figures();
    TFigure Worst{"Load 24 MP JPEG, worst of five photos, vs djpeg (medians)",
                  "Load/JPEG set/worst/ours",
                  "Load/JPEG set/worst/djpeg",
                  "ms",
                  0.65,
                  BM_SetOurs,
                  [](benchmark::State& S) { BM_Reported(S, "", false); },
                  Configure,
                  1,
                  0};
    Worst.Once = true;
    F.push_back(Worst);
    for (const TPhotoKindInfo& Kind : PhotoKinds()) {
        const std::string Name = Kind.Name;
        TFigure Row{"  photo: " + Name,
                    "Load/JPEG set/" + Name + "/ours",
                    "Load/JPEG set/" + Name + "/djpeg",
                    "ms",
                    0,
                    [Name](benchmark::State& S) { BM_Reported(S, Name, true); },
                    [Name](benchmark::State& S) { BM_Reported(S, Name, false); },
                    Configure,
                    1,
                    0};
        Row.Once = true;
        F.push_back(Row);
    }
    // What every load pays before decoding, against the worst photo's djpeg, which holds no picture.
    TFigure Memory{"  the picture's memory alone (mapped, paged, rows written; no decoding)",
                   "Load/JPEG set/picture memory",
                   "Load/JPEG set/worst/djpeg",
                   "ms",
                   0,
                   BM_MemoryAlone,
                   nullptr,
                   Configure,
                   1,
                   0};
    Memory.Once = true;
    F.push_back(Memory);
}
