// A file's stream from a row group on, for hostile files: walking the codes and coding the first
// MCUs anew stay inside the file, and whenever the whole file loads, the stream loads to the same
// rows below its first group (or is refused only for junk before the end marker). The splice walks
// the scan below as well (TSpliceBelow::Walked) and refuses a file whose codes there it cannot
// vouch for.
#include "codecs/bands/JpegBands.h"
#include "codecs/JpegFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QString WorkFile(const char* Name)
{
    static const QString Folder = [] {
        const QString Path =
            QDir::tempPath() + QStringLiteral("/scopebench-splice-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(Path);
        std::atexit([] {
            QDir(QDir::tempPath() + QStringLiteral("/scopebench-splice-%1").arg(QCoreApplication::applicationPid()))
                .removeRecursively();
        });
        return Path;
    }();
    return Folder + QLatin1Char('/') + QLatin1String(Name);
}

void Write(const QString& Path, const QByteArray& Bytes)
{
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Bytes) != Bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
        std::abort();
    }
}

// The picture, or a null one and the reason when the loader refuses the file.
QImage Load(const QString& Path, QString* Why = nullptr)
{
    try {
        return ReadJpegFile(Path, nullptr);
    } catch (const std::exception& Error) {
        if (Why)
            *Why = QString::fromUtf8(Error.what());
        return QImage();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> App(new QGuiApplication(*Argc, *Argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray File(reinterpret_cast<const char*>(Data), qsizetype(Size));
    // A turned picture would not compare row by row.
    const bool Turned = File.contains(QByteArrayLiteral("Exif"));
    bool Loaded = false;
    QImage Whole;
    for (int Row : {32, 64, 96, 160, 288}) {
        const std::optional<TJpegFileSplice> S = SpliceJpegFile(Data, Size, Row, nullptr);
        if (!S)
            continue;
        if (S->Splice.TailFrom > Size || S->FromRow + S->GroupRows > Row || S->FromRow % S->GroupRows != 0
            || S->Splice.Height != S->Height - S->FromRow) {
            std::fprintf(stderr, "splice out of bounds\n");
            std::abort();
        }
        if (Turned)
            continue;
        if (!Loaded) {
            Write(WorkFile("whole.jpg"), File);
            Whole = Load(WorkFile("whole.jpg"));
            Loaded = true;
        }
        if (Whole.isNull())
            return 0;
        QByteArray Part(reinterpret_cast<const char*>(S->Splice.Head.data()), qsizetype(S->Splice.Head.size()));
        Part.append(File.mid(qsizetype(S->Splice.TailFrom)));
        Write(WorkFile("part.jpg"), Part);
        QString Why;
        const QImage Rows = Load(WorkFile("part.jpg"), &Why);
        // Junk just before the end marker is seen or not depending on how far each decoder had
        // read ahead when its last row was done: the two may judge such a file differently.
        if (Rows.isNull() && Why.contains(QString::fromUtf8("лишних байтов перед меткой 0xd9")))
            continue;
        if (Rows.isNull() || Rows.width() != Whole.width() || Rows.height() != Whole.height() - S->FromRow
            || Rows.copy(0, Row - S->FromRow, Rows.width(), Rows.height() - (Row - S->FromRow))
                   != Whole.copy(0, Row, Whole.width(), Whole.height() - Row)) {
            std::fprintf(stderr, "the stream from row %d does not give the file's %d x %d rows: %d x %d %s\n", Row,
                         Whole.width(), Whole.height(), Rows.width(), Rows.height(), qPrintable(Why));
            std::abort();
        }
    }
    return 0;
}
