#include "codecs/AtomicFile.h"

#include "codecs/SystemReason.h"

#include <algorithm>

TAtomicFile::TAtomicFile(const QString& FileName) : FFile(FileName) {}

bool TAtomicFile::Open()
{
    return FFile.open(QIODevice::WriteOnly);
}

bool TAtomicFile::Write(const char* Data, qint64 Size)
{
    // A short write says nothing of why; the next one fails with the system's reason.
    qint64 Done = 0;
    for (qint64 N = 1; Done < Size && N > 0; Done += std::max<qint64>(N, 0))
        N = FFile.write(Data + Done, Size - Done);
    if (Done == Size)
        return true;
    if (FWriteError.isEmpty())
        FWriteError = DeviceErrorText(FFile);
    return false;
}

bool TAtomicFile::Commit()
{
    return FFile.commit();
}

QString TAtomicFile::ErrorString() const
{
    return FWriteError.isEmpty() ? DeviceErrorText(FFile) : FWriteError;
}

bool CanReplaceFile(const QString& FileName, QString& Why)
{
    TAtomicFile File(FileName);
    if (File.Open())
        return true;  // the temporary file goes with File
    Why = File.ErrorString();
    return false;
}
