// Loading and saving photo-like pictures through the picture service, each against the codec's
// own command-line tool, a plain write of the same bytes, and the peers a user might pick instead:
// Qt's own image reader and writer and ImageMagick's convert, on the same files and pixels. All
// are timed on the wall clock, from the call (or the tool's start) to the picture in memory or
// the file in place: the load uses both cores and the BMP save waits for the disk, and a
// tool's process start is part of what its user waits for.
#include "bench/BenchCommon.h"

#include "graphics/TImage.h"
#include "imaging/ImgLoadSave01.h"
#include "support/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// ImageMagick's own program; the one on the PATH may be a script in front of it.
std::string ConvertProgram()
{
    return ::access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
}

void BM_LoadOurs(benchmark::State& State, const TCodecFiles& (*Which)())
{
    Settle();
    const TCodecFiles& Files = Which();
    TScriptedPrompt Prompt;
    TLoadSaveImage Service(Prompt);
    TImage Image;
    for (auto _ : State) {
        const double Start = WallSeconds();
        const bool Loaded = Service.LoadImage(Files.Jpeg, &Image);
        State.SetIterationTime(WallSeconds() - Start);
        if (!Loaded || Image.Picture().Width() != Files.Width || Image.Picture().Height() != Files.Height) {
            State.SkipWithError("the picture did not load");
            break;
        }
    }
}

void BM_LoadDjpeg(benchmark::State& State, const TCodecFiles& (*Which)())
{
    Settle();
    const TCodecFiles& Files = Which();
    for (auto _ : State) {
        const double Seconds = RunChildWallSeconds("djpeg", {"-outfile", "/dev/null", Local(Files.Jpeg)});
        if (Seconds < 0) {
            State.SkipWithError("djpeg failed (is libjpeg-turbo-progs installed?)");
            break;
        }
        State.SetIterationTime(Seconds);
    }
}

void BM_LoadQt(benchmark::State& State)
{
    Settle();
    const TCodecFiles& Files = CodecFiles();
    QImage Image;
    for (auto _ : State) {
        Image = QImage();
        const double Start = WallSeconds();
        QImageReader Reader(Files.Jpeg);
        const bool Loaded = Reader.read(&Image);
        State.SetIterationTime(WallSeconds() - Start);
        if (!Loaded || Image.width() != Files.Width) {
            State.SkipWithError("QImageReader failed");
            break;
        }
    }
}

void BM_LoadConvert(benchmark::State& State)
{
    Settle();
    const TCodecFiles& Files = CodecFiles();
    for (auto _ : State) {
        // null: decodes and drops the pixels, as djpeg's /dev/null does.
        const double Seconds = RunChildWallSeconds(ConvertProgram(), {Local(Files.Jpeg), "null:"});
        if (Seconds < 0) {
            State.SkipWithError("convert failed (is imagemagick installed?)");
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
        const double Start = WallSeconds();
        const bool Saved = Service.SaveImage(Target, &Image);
        State.SetIterationTime(WallSeconds() - Start);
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
        const double Seconds = RunChildWallSeconds("cjpeg", {"-quality", "100", "-outfile", Target, Local(Files.Ppm)});
        if (Seconds < 0) {
            State.SkipWithError("cjpeg failed (is libjpeg-turbo-progs installed?)");
            break;
        }
        State.SetIterationTime(Seconds);
    }
    State.counters["file_MB"] = double(QFileInfo(QString::fromLocal8Bit(Target.c_str())).size()) / 1e6;
}

void BM_SaveQt(benchmark::State& State, const char* Format)
{
    const QImage& Image = LoadedPicture().Picture().Image();
    Settle();
    const QString Target = DataFile(QStringLiteral("saved-by-qt.") + QLatin1String(Format));
    for (auto _ : State) {
        const double Start = WallSeconds();
        QImageWriter Writer(Target, Format);
        Writer.setQuality(100);
        const bool Saved = Writer.write(Image);
        State.SetIterationTime(WallSeconds() - Start);
        if (!Saved) {
            State.SkipWithError("QImageWriter failed");
            break;
        }
    }
    State.counters["file_MB"] = double(QFileInfo(Target).size()) / 1e6;
}

void BM_SaveConvert(benchmark::State& State, const char* Target)
{
    Settle();
    const TCodecFiles& Files = CodecFiles();
    LoadedPicture();  // the PPM holds its pixels
    const std::string Out = Local(DataFile(QString::fromLatin1(Target)));
    std::vector<std::string> Args{Local(Files.Ppm)};
    if (std::strstr(Target, ".jpg"))
        Args.insert(Args.end(), {"-quality", "100"});
    // BMP3: the 24-bit file with the short header, as ours.
    Args.push_back(std::strstr(Target, ".bmp") ? "BMP3:" + Out : Out);
    for (auto _ : State) {
        const double Seconds = RunChildWallSeconds(ConvertProgram(), Args);
        if (Seconds < 0) {
            State.SkipWithError("convert failed (is imagemagick installed?)");
            break;
        }
        State.SetIterationTime(Seconds);
    }
    State.counters["file_MB"] = double(QFileInfo(QString::fromLocal8Bit(Out.c_str())).size()) / 1e6;
}

// As many bytes as our BMP file holds, written from memory as safely as our save writes them: a
// new temporary file beside the target, the bytes, a flush to the disk, the rename over the target.
void BM_DurableWrite(benchmark::State& State)
{
    Settle();
    const TImage& Image = LoadedPicture();
    const size_t RowBytes = (size_t(Image.Picture().Width()) * 3 + 3) & ~size_t(3);
    const std::vector<char> Bytes(54 + RowBytes * size_t(Image.Picture().Height()), 'x');
    const std::string Target = Local(DataFile(QStringLiteral("plain-write.bmp")));
    for (auto _ : State) {
        const double Start = WallSeconds();
        std::string Temporary = Target + ".XXXXXX";
        const int Fd = ::mkstemp(Temporary.data());
        size_t Done = 0;
        while (Fd >= 0 && Done < Bytes.size()) {
            const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
            if (N <= 0)
                break;
            Done += size_t(N);
        }
        const bool Written = Fd >= 0 && Done == Bytes.size() && ::fdatasync(Fd) == 0;
        const bool Closed = Fd >= 0 && ::close(Fd) == 0;
        const bool Renamed = Written && Closed && ::rename(Temporary.c_str(), Target.c_str()) == 0;
        State.SetIterationTime(WallSeconds() - Start);
        if (!Renamed) {
            ::unlink(Temporary.c_str());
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

namespace {

TCodecFiles MakeCodecFiles(int W, int H, bool WithPpm)
{
    QDir().mkpath(Options().DataDir);
    const QString Stem = QStringLiteral("photo-%1x%2").arg(W).arg(H);
    const QString Jpeg = DataFile(Stem + QStringLiteral("-q90.jpg"));
    const QString Ppm = WithPpm ? DataFile(Stem + QStringLiteral(".ppm")) : QString();
    if (!QFileInfo::exists(Jpeg) || (WithPpm && !QFileInfo::exists(Ppm))) {
        std::fprintf(stderr, "Making the %d x %d test picture in %s ...\n", W, H, Local(Options().DataDir).c_str());
        TImage Image;
        Image.Picture().AssignImage(MakePhotoPicture(W, H, 2024));
        TScriptedPrompt Prompt;
        TLoadSaveImage Service(Prompt);
        Service.JPEGQuality = 90;
        if (!Service.SaveJPEG(Jpeg, &Image))
            throw std::runtime_error("cannot write " + Local(Jpeg));
        if (WithPpm) {
            // The PPM holds the pixels the service reads back from that JPEG.
            TImage Loaded;
            if (!Service.LoadImage(Jpeg, &Loaded))
                throw std::runtime_error("cannot load " + Local(Jpeg));
            WritePpm(Loaded.Picture().Image(), Ppm);
        }
    }
    return {Jpeg, Ppm, W, H};
}

}  // namespace

const TCodecFiles& CodecFiles()
{
    static const TCodecFiles Files =
        Options().Quick ? MakeCodecFiles(1500, 1000, true) : MakeCodecFiles(6000, 4000, true);
    return Files;
}

const TCodecFiles& LargeCodecFiles()
{
    static const TCodecFiles Files =
        Options().Quick ? MakeCodecFiles(3000, 2250, false) : MakeCodecFiles(12000, 9000, false);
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
    auto LoadOurs = [](benchmark::State& S) { BM_LoadOurs(S, CodecFiles); };
    auto SaveJpeg = [](benchmark::State& S) { BM_SaveOurs(S, "jpg"); };
    auto SaveBmp = [](benchmark::State& S) { BM_SaveOurs(S, "bmp"); };
    RegisterPhotoSetBenchmarks();
    // Goal 1: ahead of the peer.
    std::vector<TFigure>& F = Figures();
    F.push_back({"Load JPEG 24 MP q90 vs djpeg", "Load/JPEG/ours", "Load/JPEG/djpeg", "ms", 0.75, LoadOurs,
                 [](benchmark::State& S) { BM_LoadDjpeg(S, CodecFiles); }, Configure, 2, 0});
    F.push_back({"Load JPEG 108 MP q90 vs djpeg", "Load/JPEG 108 MP/ours", "Load/JPEG 108 MP/djpeg", "ms", 0.75,
                 [](benchmark::State& S) { BM_LoadOurs(S, LargeCodecFiles); },
                 [](benchmark::State& S) { BM_LoadDjpeg(S, LargeCodecFiles); }, Configure, 1, 0});
    F.push_back({"Load JPEG 24 MP vs Qt QImageReader", "Load/JPEG/ours", "Load/JPEG/Qt", "ms", 1.0, LoadOurs, BM_LoadQt,
                 Configure, 1, 0});
    F.push_back({"Load JPEG 24 MP vs ImageMagick convert", "Load/JPEG/ours", "Load/JPEG/convert", "ms", 1.0, LoadOurs,
                 BM_LoadConvert, Configure, 1, 0});
    F.push_back({"Save JPEG q100 vs cjpeg", "Save/JPEG q100/ours", "Save/JPEG q100/cjpeg", "ms", 1.15, SaveJpeg,
                 BM_SaveCjpeg, Configure, 2, 0});
    F.push_back({"Save JPEG q100 vs Qt QImageWriter", "Save/JPEG q100/ours", "Save/JPEG q100/Qt", "ms", 1.0, SaveJpeg,
                 [](benchmark::State& S) { BM_SaveQt(S, "jpg"); }, Configure, 1, 0});
    F.push_back({"Save JPEG q100 vs ImageMagick convert", "Save/JPEG q100/ours", "Save/JPEG q100/convert", "ms", 1.0,
                 SaveJpeg, [](benchmark::State& S) { BM_SaveConvert(S, "saved-by-convert.jpg"); }, Configure, 1, 0});
    F.push_back({"Save BMP vs durable plain write", "Save/BMP/ours", "Save/BMP/durable write", "ms", 1.1, SaveBmp,
                 BM_DurableWrite, Configure, 2, 0});
    F.push_back({"Save BMP vs Qt QImageWriter", "Save/BMP/ours", "Save/BMP/Qt", "ms", 1.0, SaveBmp,
                 [](benchmark::State& S) { BM_SaveQt(S, "bmp"); }, Configure, 1, 0});
    F.push_back({"Save BMP vs ImageMagick convert", "Save/BMP/ours", "Save/BMP/convert", "ms", 1.0, SaveBmp,
                 [](benchmark::State& S) { BM_SaveConvert(S, "saved-by-convert.bmp"); }, Configure, 1, 0});
}
