#include "FuzzLoad.h"

#include "support/PictureLoadCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Inputs are written to a file because the service reads files; tmpfs keeps that off the disk.
QString WorkFolder()
{
    // Kept alive for the exit handler, which runs after static objects are gone.
    static const QString* const Folder = [] {
        QString Base = qEnvironmentVariable("SCOPEBENCH_FUZZ_TMP");
        if (Base.isEmpty())
            Base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto* Path = new QString(Base + QStringLiteral("/scopebench-fuzz-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(*Path);
        std::atexit([] { QDir(WorkFolder()).removeRecursively(); });
        return Path;
    }();
    return *Folder;
}

// Run-length BMP data may end the picture early, so a file of a few bytes can be a sound picture of
// up to the 2^28-pixel cap, which takes some 20 s to load under the sanitizers: longer than the
// hang limit. Those above 2^24 pixels are left out rather than counted as hangs.
bool SlowButSound(const std::uint8_t* Data, std::size_t Size, const char* Extension)
{
    if (QLatin1String(Extension) != QLatin1String(".bmp") || Size < 54)
        return false;
    const QByteArray Bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const std::optional<QSize> Stated = StatedBmpSize(Bytes);
    const std::uint32_t Compression = qFromLittleEndian<std::uint32_t>(Data + 30);
    return Stated && (Compression == 1 || Compression == 2)
        && std::int64_t(Stated->width()) * Stated->height() > (std::int64_t(1) << 24);
}

}  // namespace

void FuzzInitialize(int* Argc, char*** Argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> App(new QGuiApplication(*Argc, *Argv));
    WorkFolder();
}

int FuzzLoad(const std::uint8_t* Data, std::size_t Size, const char* Extension)
{
    if (SlowButSound(Data, Size, Extension))
        return -1;  // not added to the corpus
    const QString Path = WorkFolder() + QStringLiteral("/input") + QLatin1String(Extension);
    {
        QFile File(Path);
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || File.write(reinterpret_cast<const char*>(Data), qint64(Size)) != qint64(Size)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
            std::abort();
        }
    }
    const TLoadVerdict Verdict = LoadAndJudge(Path);
    if (!Verdict.Fault.isEmpty()) {
        std::fprintf(stderr, "unsound load: %s\n", Verdict.Fault.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
