#include "check/TimelineWriter.h"

#include "check/CheckNumbers.h"

#include <QFile>

#include <cerrno>
#include <charconv>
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
    if (FFile)
        std::fclose(FFile);
}

bool TTimelineWriter::Open(const QString& FileName, QString& Error)
{
    FName = FileName;
    FFile = std::fopen(QFile::encodeName(FileName).constData(), "wb");
    if (!FFile) {
        Error = QStringLiteral("Не удалось создать файл «%1»: %2.")
                    .arg(FileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    FBuffer.reserve(FlushAt + 256);
    FBuffer = Header;
    return true;
}

void TTimelineWriter::TRealText::Append(std::string& Out, long double V)
{
    // The same bits, so 0 and -0 keep their own texts.
    if (!Valid || std::memcmp(&V, &Value, 10) != 0) {
        Value = V;
        Text.clear();
        AppendReal(Text, V);
        Valid = true;
    }
    Out += Text;
}

void TTimelineWriter::Add(const TTickRecord& R)
{
    std::string& Out = FBuffer;
    AppendInt(Out, R.Tick);
    Out += ',';
    AppendInt(Out, R.Tick * TickMs);
    Out += ',';
    FInput.Append(Out, R.Input);
    Out += ',';
    FShown.Append(Out, R.Shown);
    Out += ',';
    Out += ZoneToken(R.Zone);
    Out += ',';
    AppendInt(Out, unsigned(R.Warnings));
    Out += ',';
    AppendInt(Out, unsigned(R.Alarms));
    Out += '\n';
    if (FBuffer.size() >= FlushAt)
        Flush();
}

bool TTimelineWriter::Flush()
{
    if (!FFile || FFailed)
        return false;
    if (!FBuffer.empty() && std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile) != FBuffer.size())
        FFailed = true;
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
    const bool Closed = std::fclose(FFile) == 0;
    FFile = nullptr;
    if (FFailed || !Closed) {
        Error = QStringLiteral("Не удалось записать файл «%1»: %2.")
                    .arg(FName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}
