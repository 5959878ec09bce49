#include "codecs/AtomicFile.h"

#include "codecs/SystemReason.h"

TAtomicFile::TAtomicFile(const QString& FileName) : FFile(FileName) {}

bool TAtomicFile::Open()
{
    return FFile.open(QIODevice::WriteOnly);
}

bool TAtomicFile::Write(const char* Data, qint64 Size)
{
    return FFile.write(Data, Size) == Size;
}

bool TAtomicFile::Commit()
{
    return FFile.commit();
}

QString TAtomicFile::ErrorString() const
{
    return DeviceErrorText(FFile);
}

bool CanReplaceFile(const QString& FileName, QString& Why)
{
    TAtomicFile File(FileName);
    if (File.Open())
        return true;  // the temporary file goes with File
    Why = File.ErrorString();
    return false;
}
