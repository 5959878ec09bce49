#include "FuzzLoad.h"

#include "PictureLoadCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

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

}   // namespace

void FuzzInitialize(int* Argc, char*** Argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> App(new QGuiApplication(*Argc, *Argv));
    WorkFolder();
}

int FuzzLoad(const std::uint8_t* Data, std::size_t Size, const char* Extension)
{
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
