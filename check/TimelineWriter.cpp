#include "check/TimelineWriter.h"

#include "check/CheckNumbers.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t FlushAt = 1 << 16;

void AppendInt(std::string& Out, unsigned long long V)
{
    char Buffer[24];
    const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, V);
    Out.append(Buffer, R.ptr);
}

}  // namespace

TTimelineWriter::~TTimelineWriter()
{
    // Never closed: the run failed, and the file it was to replace stays as it was.
    if (FFile) {
        std::fclose(FFile);
        std::remove(QFile::encodeName(FTemporary).constData());
    }
}

bool TTimelineWriter::Open(const QString& FileName, QString& Error)
{
    FName = FileName;
    // Beside the file, so that the rename that replaces it stays on its file system.
    FTemporary = FileName + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    FFile = std::fopen(QFile::encodeName(FTemporary).constData(), "wbx");
    if (!FFile) {
        Error = QStringLiteral("Не удалось создать файл «%1»: %2.")
                    .arg(FileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    FBuffer.reserve(FlushAt + 256);
    FBuffer = Header;
    return true;
}

void TTimelineWriter::Add(const TTickRecord& R)
{
    std::string& Out = FBuffer;
    AppendInt(Out, R.Tick);
    Out += ',';
    AppendInt(Out, R.Tick * TickMs);
    // A held value's row differs from the one before only in its tick and time.
    if (!FTail.Valid || std::memcmp(&R.Input, &FTail.Input, 10) != 0 || std::memcmp(&R.Shown, &FTail.Shown, 10) != 0
        || R.Zone != FTail.Zone || R.Warnings != FTail.Warnings || R.Alarms != FTail.Alarms) {
        std::string& T = FTail.Text;
        T.clear();
        T += ',';
        AppendReal(T, R.Input);
        T += ',';
        AppendReal(T, R.Shown);
        T += ',';
        T += ZoneToken(R.Zone);
        T += ',';
        AppendInt(T, unsigned(R.Warnings));
        T += ',';
        AppendInt(T, unsigned(R.Alarms));
        T += '\n';
        FTail.Input = R.Input;
        FTail.Shown = R.Shown;
        FTail.Zone = R.Zone;
        FTail.Warnings = R.Warnings;
        FTail.Alarms = R.Alarms;
        FTail.Valid = true;
    }
    Out += FTail.Text;
    if (FBuffer.size() >= FlushAt)
        Flush();
}

bool TTimelineWriter::Flush()
{
    if (!FFile || FFailed)
        return false;
    if (!FBuffer.empty() && std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile) != FBuffer.size()) {
        FFailed = true;
        FErrno = errno ? errno : EIO;
    }
    FBuffer.clear();
    return !FFailed;
}

bool TTimelineWriter::Close(QString& Error)
{
    if (!FFile) {
        Error = QStringLiteral("Файл «%1» не открыт.").arg(FName);
        return false;
    }
    Flush();
    int Why = FFailed ? FErrno : 0;
    if (std::fclose(FFile) != 0 && !Why)
        Why = errno;
    FFile = nullptr;
    const QByteArray Temporary = QFile::encodeName(FTemporary);
    if (!Why && std::rename(Temporary.constData(), QFile::encodeName(FName).constData()) != 0)
        Why = errno;
    if (!Why)
        return true;
    std::remove(Temporary.constData());
    Error = QStringLiteral("Не удалось записать файл «%1»: %2.").arg(FName, QString::fromLocal8Bit(std::strerror(Why)));
    return false;
}
