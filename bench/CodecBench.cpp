// Loading and saving a 24 MP photo-like picture through the picture service, each against the
// codec's own command-line tool (or a plain write) on the same file and pixels. Both sides are
// timed in CPU seconds of the work itself: ours as this process's, the tool's as its process's
// user and system time.
#include "bench/BenchCommon.h"

#include "graphics/TImage.h"
#include "imaging/ImgLoadSave01.h"
#include "support/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Local(const QString& S)
{
    return S.toLocal8Bit().toStdString();
}

// Every codec run starts with no dirty pages left by an earlier save: their writing back would
// otherwise compete with the run for the memory bus and the two cores.
void Settle()
{
    ::sync();
}

QString DataFile(const QString& Name)
{
    return QDir(Options().DataDir).filePath(Name);
}

void WritePpm(const QImage& Image, const QString& FileName)
{
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + Local(FileName));
    File.write(QStringLiteral("P6\n%1 %2\n255\n").arg(Image.width()).arg(Image.height()).toLatin1());
    for (int Y = 0; Y < Image.height(); ++Y)
        File.write(reinterpret_cast<const char*>(Image.constScanLine(Y)), qint64(Image.width()) * 3);
    if (!File.commit())
        throw std::runtime_error("cannot write " + Local(FileName));
}

// The picture everything below loads or saves: as the service loaded it from the JPEG.
TImage& LoadedPicture()
{
    static TImage Image;
    if (Image.Picture().Width() == 0) {
        const TCodecFiles& Files = CodecFiles();
        TScriptedPrompt Prompt;
        TLoadSaveImage Service(Prompt);
        if (!Service.LoadImage(Files.Jpeg, &Image))
            throw std::runtime_error("cannot load " + Local(Files.Jpeg) + ": "
                                     + Local(Prompt.Errors().join(QStringLiteral("; "))));
        Image.SetWidth(Image.Picture().Width());
        Image.SetHeight(Image.Picture().Height());
    }
    return Image;
}

void BM_LoadOurs(benchmark::State& State)
{
    Settle();
    const TCodecFiles& Files = CodecFiles();
    TScriptedPrompt Prompt;
    TLoadSaveImage Service(Prompt);
    TImage Image;
    for (auto _ : State) {
        const double Start = ProcessCpuSeconds();
        const bool Loaded = Service.LoadImage(Files.Jpeg, &Image);
        State.SetIterationTime(ProcessCpuSeconds() - Start);
        if (!Loaded || Image.Picture().Width() != Files.Width || Image.Picture().Height() != Files.Height) {
            State.SkipWithError("the picture did not load");
            break;
        }
    }
}

void BM_LoadDjpeg(benchmark::State& State)
{
    Settle();
    const TCodecFiles& Files = CodecFiles();
    for (auto _ : State) {
        const double Seconds = RunChildCpuSeconds("djpeg", {"-outfile", "/dev/null", Local(Files.Jpeg)});
        if (Seconds < 0) {
            State.SkipWithError("djpeg failed (is libjpeg-turbo-progs installed?)");
            break;
        }
        State.SetIterationTime(Seconds);
    }
}

void BM_SaveOurs(benchmark::State& State, const char* Extension)
{
    TImage& Image = LoadedPicture();
    Settle();
    TScriptedPrompt Prompt;
    Prompt.Answer = true;  // yes to replacing the last run's file
    TLoadSaveImage Service(Prompt);
    Service.JPEGQuality = 100;
    const QString Target = DataFile(QStringLiteral("saved-by-us.") + QLatin1String(Extension));
    for (auto _ : State) {
        const double Start = ProcessCpuSeconds();
        const bool Saved = Service.SaveImage(Target, &Image);
        State.SetIterationTime(ProcessCpuSeconds() - Start);
        if (!Saved) {
            State.SkipWithError("the picture was not saved");
            break;
        }
    }
    State.counters["file_MB"] = double(QFileInfo(Target).size()) / 1e6;
}

void BM_SaveCjpeg(benchmark::State& State)
{
    Settle();
    const TCodecFiles& Files = CodecFiles();
    LoadedPicture();  // the PPM holds its pixels
    const std::string Target = Local(DataFile(QStringLiteral("saved-by-cjpeg.jpg")));
    for (auto _ : State) {
        const double Seconds = RunChildCpuSeconds("cjpeg", {"-quality", "100", "-outfile", Target, Local(Files.Ppm)});
        if (Seconds < 0) {
            State.SkipWithError("cjpeg failed (is libjpeg-turbo-progs installed?)");
            break;
        }
        State.SetIterationTime(Seconds);
    }
    State.counters["file_MB"] = double(QFileInfo(QString::fromLocal8Bit(Target.c_str())).size()) / 1e6;
}

// As many bytes as our BMP file holds, written in one go from memory.
void BM_PlainWrite(benchmark::State& State)
{
    Settle();
    const TImage& Image = LoadedPicture();
    const size_t RowBytes = (size_t(Image.Picture().Width()) * 3 + 3) & ~size_t(3);
    const std::vector<char> Bytes(54 + RowBytes * size_t(Image.Picture().Height()), 'x');
    const std::string Target = Local(DataFile(QStringLiteral("plain-write.bin")));
    for (auto _ : State) {
        const double Start = ProcessCpuSeconds();
        const int Fd = ::open(Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        size_t Done = 0;
        while (Fd >= 0 && Done < Bytes.size()) {
            const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
            if (N <= 0)
                break;
            Done += size_t(N);
        }
        const bool Closed = Fd >= 0 && ::close(Fd) == 0;
        State.SetIterationTime(ProcessCpuSeconds() - Start);
        if (!Closed || Done != Bytes.size()) {
            State.SkipWithError("the plain write failed");
            break;
        }
    }
}

long StatusKb(const char* Field)
{
    FILE* F = std::fopen("/proc/self/status", "r");
    if (!F)
        return -1;
    char Line[256];
    long Value = -1;
    const size_t Len = std::strlen(Field);
    while (std::fgets(Line, sizeof Line, F))
        if (std::strncmp(Line, Field, Len) == 0 && Line[Len] == ':') {
            Value = std::atol(Line + Len + 1);
            break;
        }
    std::fclose(F);
    return Value;
}

}  // namespace

const TCodecFiles& CodecFiles()
{
    static TCodecFiles Files;
    if (!Files.Jpeg.isEmpty())
        return Files;
    const int W = Options().Quick ? 1500 : 6000, H = Options().Quick ? 1000 : 4000;
    QDir().mkpath(Options().DataDir);
    const QString Stem = QStringLiteral("photo-%1x%2").arg(W).arg(H);
    const QString Jpeg = DataFile(Stem + QStringLiteral("-q90.jpg"));
    const QString Ppm = DataFile(Stem + QStringLiteral(".ppm"));
    if (!QFileInfo::exists(Jpeg) || !QFileInfo::exists(Ppm)) {
        std::fprintf(stderr, "Making the %d x %d test picture in %s ...\n", W, H, Local(Options().DataDir).c_str());
        TImage Image;
        Image.Picture().AssignImage(MakePhotoPicture(W, H, 2024));
        TScriptedPrompt Prompt;
        TLoadSaveImage Service(Prompt);
        Service.JPEGQuality = 90;
        if (!Service.SaveJPEG(Jpeg, &Image))
            throw std::runtime_error("cannot write " + Local(Jpeg));
        // The PPM holds the pixels the service reads back from that JPEG.
        TImage Loaded;
        if (!Service.LoadImage(Jpeg, &Loaded))
            throw std::runtime_error("cannot load " + Local(Jpeg));
        WritePpm(Loaded.Picture().Image(), Ppm);
    }
    Files = {Jpeg, Ppm, W, H};
    return Files;
}

int PeakLoadChild(const QString& FileName)
{
    TScriptedPrompt Prompt;
    TLoadSaveImage Service(Prompt);
    TImage Image;
    // Resets the high-water mark to the present resident set; without it, count from the
    // present resident set (an overestimate only if start-up peaked higher than the load).
    bool Reset = false;
    if (FILE* F = std::fopen("/proc/self/clear_refs", "w")) {
        Reset = std::fputs("5", F) >= 0;
        Reset = (std::fclose(F) == 0) && Reset;
    }
    const long Before = Reset ? StatusKb("VmHWM") : StatusKb("VmRSS");
    if (!Service.LoadImage(FileName, &Image)) {
        std::fprintf(stderr, "cannot load %s: %s\n", Local(FileName).c_str(),
                     Local(Prompt.Errors().join(QStringLiteral("; "))).c_str());
        return 1;
    }
    const long After = StatusKb("VmHWM");
    if (Before < 0 || After < 0)
        return 1;
    std::printf("peak-kb %ld\n", After - Before);
    return 0;
}

double MeasurePeakLoadMB(const QString& Program, const QString& FileName)
{
    QProcess Child;
    Child.start(Program, {QStringLiteral("--peak-load"), FileName});
    if (!Child.waitForFinished(120000) || Child.exitStatus() != QProcess::NormalExit || Child.exitCode() != 0)
        return -1;
    const QString Out = QString::fromLocal8Bit(Child.readAllStandardOutput()).trimmed();
    if (!Out.startsWith(QLatin1String("peak-kb ")))
        return -1;
    return Out.mid(8).toDouble() * 1024.0 / 1e6;
}

void RegisterCodecBenchmarks()
{
    // One operation per run and twice the runs: the best single load or save is the figure.
    auto Configure = [](benchmark::internal::Benchmark* B) {
        B->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    Figures().push_back({"Load JPEG 24 MP q90 vs djpeg", "Load/JPEG/ours", "Load/JPEG/djpeg", "ms", 1.15, BM_LoadOurs,
                         BM_LoadDjpeg, Configure, 2, 0});
    Figures().push_back({"Save JPEG q100 vs cjpeg", "Save/JPEG q100/ours", "Save/JPEG q100/cjpeg", "ms", 1.15,
                         [](benchmark::State& S) { BM_SaveOurs(S, "jpg"); }, BM_SaveCjpeg, Configure, 2, 0});
    Figures().push_back({"Save BMP vs plain write", "Save/BMP/ours", "Save/BMP/plain write", "ms", 1.5,
                         [](benchmark::State& S) { BM_SaveOurs(S, "bmp"); }, BM_PlainWrite, Configure, 2, 0});
}
