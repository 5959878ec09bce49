/*
 * Writes the timeline CSV. Open creates an atomic file and starts the buffer with the header; Add
 * (time is tick times TickMs) or AddRow (panel row with id and given time) append rows; Close
 * flushes and commits. Rows collect in FBuffer and go out in one write whenever it reaches FlushAt
 * bytes. The first failed write sets FFailed, which stops later writes and makes Close report the
 * file's error. The part of a row after its time is kept in FTail and reused while the values
 * repeat.
 */
#include "check/TimelineWriter.h"

#include "check/CheckNumbers.h"
#include "check/SameBits.h"
#include "codecs/AtomicFile.h"
#include "codecs/EarlyWriteback.h"

#include <charconv>

namespace {

// 65536 bytes; rows are appended until the buffer reaches this and then written as one block.
constexpr std::size_t FlushAt = 1 << 16;

void AppendInt(std::string& Out, unsigned long long V)
{
    // The largest unsigned long long has 20 digits, so to_chars always fits and R.ptr marks the
    // end.
    char Buffer[24];
    const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, V);
    Out.append(Buffer, R.ptr);
}

}  // namespace

TTimelineWriter::TTimelineWriter() = default;

// Never closed: the run failed, and the timeline's temporary file goes with FFile.
TTimelineWriter::~TTimelineWriter() = default;

bool TTimelineWriter::Open(const QString& FileName, QString& Error, bool WithIndicator)
{
    FName = FileName;
    FFile = std::make_unique<TAtomicFile>(FileName);
    if (!FFile->Open()) {
        Error = QStringLiteral("Не удалось создать файл «%1»: %2.").arg(FileName, FFile->ErrorString());
        FFile.reset();
        return false;
    }
    // A long run's rows are on their way to the disk before Close waits for them.
    FWriteback = std::make_unique<TEarlyWriteback>(FFile->Device());
    FBuffer.reserve(FlushAt + 256);
    FBuffer = WithIndicator ? PanelHeader : Header;
    return true;
}

void TTimelineWriter::Add(const TTickRecord& R)
{
    std::string& Out = FBuffer;
    AppendInt(Out, R.Tick);
    Out += ',';
    // For example, tick 7 gives 7 * 200 = 1400 ms.
    AppendInt(Out, R.Tick * TickMs);
    AddTail(R);
}

void TTimelineWriter::AddRow(const TTickRecord& R, const std::string& Id, std::uint64_t TimeMs)
{
    AppendInt(FBuffer, R.Tick);
    FBuffer += ',';
    AppendInt(FBuffer, TimeMs);
    FBuffer += ',';
    FBuffer += Id;
    AddTail(R);
}

void TTimelineWriter::AddTail(const TTickRecord& R)
{
    std::string& Out = FBuffer;
    // A held value's row differs from the one before only in its tick and time.
    if (!FTail.Valid || !SameBits(R.Input, FTail.Input) || !SameBits(R.Shown, FTail.Shown) || R.Zone != FTail.Zone
        || R.Warnings != FTail.Warnings || R.Alarms != FTail.Alarms) {
        // Compared by bits, not ==: 0 followed by -0 must rebuild since they print differently,
        // while a repeated NaN reuses its text.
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
    // The cached tail carries its leading comma and the row's newline.
    Out += FTail.Text;
    if (FBuffer.size() >= FlushAt)
        Flush();
}

bool TTimelineWriter::Flush()
{
    if (!FFile || FFailed)
        return false;
    if (!FBuffer.empty()) {
        FFailed = !FFile->Write(FBuffer.data(), qint64(FBuffer.size()));
        if (!FFailed)
            FWriteback->Written(qint64(FBuffer.size()));
    }
    // Cleared even when this write failed; FFailed then blocks every later write.
    FBuffer.clear();
    return !FFailed;
}

bool TTimelineWriter::Close(QString& Error)
{
    if (!FFile) {
        Error = QStringLiteral("Файл «%1» не открыт.").arg(FName);
        return false;
    }
    // A failed flush skips Commit, so dropping FFile discards the temporary file and leaves the
    // earlier timeline as it was.
    const bool Done = Flush() && FFile->Commit();
    if (!Done)
        Error = QStringLiteral("Не удалось записать файл «%1»: %2.").arg(FName, FFile->ErrorString());
    // The writeback refers to the file's device, so it goes first.
    FWriteback.reset();
    FFile.reset();
    return Done;
}
