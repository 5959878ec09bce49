/*
 * Reads a recording one CSV row at a time from a file or from bytes in memory. Open or OpenBytes
 * installs the device, and Start resets all state and consumes the header. Each Next call then has
 * SplitRecord cut one record from the buffered chunk, calling Fill for more bytes while the record
 * is unended, and has ParseRow check its four fields. The time of the previous row, the line
 * count, the interned ids and any fault persist between calls. A fault is sticky, and a short
 * final line without a line end is set aside as torn instead.
 */
#include "live/recording/RecordingStream.h"

#include "graphics/Excerpt.h"
#include "live/payload/PayloadText.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// How much is read from the file at a time.
constexpr qsizetype ChunkBytes = 256 * 1024;

// Whole is a record that ended at a line end, Unended ran out of text first, and Fault is
// malformed, with Problem set.
enum class TSplit { Whole, Unended, Fault };

// One CSV record from At: its fields, and At moved past its line end. Unended when the text ends
// before the record does (the rest of the file may complete it).
TSplit SplitRecord(std::string_view Text, std::size_t& At, std::vector<std::string>& Fields, QString& Problem)
{
    // Starts with one empty field, so an empty line yields one field and fails ParseRow's count of
    // four.
    Fields.assign(1, std::string());
    // Quoted means inside quotes now; WasQuoted means the current field began with a quote, so
    // only a comma or a line end may follow its close.
    bool Quoted = false;
    bool WasQuoted = false;
    while (At < Text.size()) {
        const char C = Text[At++];
        if (Quoted) {
            if (C != '"')
                Fields.back() += C;
            else if (At < Text.size() && Text[At] == '"')
                Fields.back() += Text[At++];
            else if (At == Text.size())
                return TSplit::Unended;  // a closing quote or the first of a doubled one
            else
                Quoted = false;
        } else if (C == '"' && Fields.back().empty() && !WasQuoted) {
            // A quote opens a field only as its first character and only once; for example "a""b"
            // gives a"b.
            Quoted = WasQuoted = true;
        } else if (C == ',') {
            // Each comma starts a new field and clears WasQuoted for it.
            Fields.emplace_back();
            WasQuoted = false;
        } else if (C == '\r' && At == Text.size()) {
            return TSplit::Unended;
        } else if (C == '\n' || (C == '\r' && Text[At] == '\n')) {
            At += C == '\r' ? 1 : 0;
            return TSplit::Whole;
        } else if (WasQuoted || C == '"' || C == '\r') {
            Problem = WasQuoted ? QStringLiteral("после закрывающей кавычки ожидается запятая")
                                : QStringLiteral("кавычка или возврат каретки внутри поля без кавычек");
            return TSplit::Fault;
        } else {
            Fields.back() += C;
        }
    }
    // Also reached inside open quotes: a newline there is kept in the field, and the record runs
    // on.
    return TSplit::Unended;
}

bool ParseTime(const std::string& Text, qint64& TimeMs)
{
    // Only plain digits are accepted, with no sign or spaces. At most 15 digits stay below
    // qint64's limit, so from_chars cannot overflow and its result goes unchecked.
    if (Text.empty() || Text.size() > 15 || Text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::from_chars(Text.data(), Text.data() + Text.size(), TimeMs);
    return true;
}

// The row's fields checked and converted; an empty string, or the problem.
QString ParseRow(const std::vector<std::string>& Fields, qint64 PreviousMs, TRecordingRow& Row)
{
    // The checks run in field order, and the first failure is the only one reported.
    if (Fields.size() != 4)
        return QStringLiteral("ожидается 4 поля через запятую, а их %1").arg(Fields.size());
    if (!ParseTime(Fields[0], Row.TimeMs))
        return QStringLiteral("время «%1» — не целое число миллисекунд").arg(Excerpt(Fields[0]));
    if (Row.TimeMs < PreviousMs)
        return QStringLiteral("время идёт назад: %1 после %2").arg(Row.TimeMs).arg(PreviousMs);
    if (Fields[1].empty())
        return QStringLiteral("не указан индикатор");
    const std::optional<TValueQuality> Quality =
        Fields[3].size() > 16 ? std::nullopt : QualityFromToken(QString::fromStdString(Fields[3]));
    if (!Quality)
        return QStringLiteral("качество «%1» неизвестно (возможны good, stale, bad, offline)").arg(Excerpt(Fields[3]));
    Row.Quality = *Quality;
    const std::string& Value = Fields[2];
    // A value must be present exactly when the quality is good; either mismatch is reported
    // separately.
    if (Value.empty() != (Row.Quality != TValueQuality::Good))
        return Value.empty() ? QStringLiteral("при качестве good нужно значение")
                             : QStringLiteral("значение записывается только при качестве good");
    Row.Value.reset();
    if (!Value.empty()) {
        // The field is converted only when JsonNumberLength covers all of it; otherwise NaN fails
        // the finite check, so "1.5x" is refused.
        const double Number = JsonNumberLength(Value) == Value.size() ? TokenToDouble(Value) : NAN;
        if (!std::isfinite(Number))
            return QStringLiteral("значение «%1» — не конечное число с точкой").arg(Excerpt(Value));
        Row.Value = Number;
    }
    return QString();
}

}  // namespace

TRecordingStream::TRecordingStream() = default;
TRecordingStream::~TRecordingStream() = default;

QString TRecordingStream::Fail(int Line, const QString& Problem) const
{
    return QStringLiteral("Запись «%1» не прочитана: строка %2 — %3.").arg(FFileName).arg(Line).arg(Problem);
}

bool TRecordingStream::Open(const QString& FileName, QString& Error)
{
    auto File = std::make_unique<QFile>(FileName);
    // Set before opening, so the open failure's message can name the file.
    FFileName = FileName;
    if (!File->open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Запись «%1» не открыта: %2.").arg(FileName, File->errorString());
        return false;
    }
    FDevice = std::move(File);
    return Start(Error);
}

bool TRecordingStream::OpenBytes(const QByteArray& Bytes, const QString& FileName, QString& Error)
{
    auto Buffer = std::make_unique<QBuffer>();
    // The bytes are copied into the buffer, which then reads like the file would.
    Buffer->setData(Bytes);
    Buffer->open(QIODevice::ReadOnly);
    FDevice = std::move(Buffer);
    FFileName = FileName;
    return Start(Error);
}

bool TRecordingStream::Fill()
{
    if (FEnd)
        return false;
    // Drops the bytes already taken, so the chunk keeps only an unfinished record plus the new
    // read.
    FChunk.remove(0, FAt);
    FAt = 0;
    const qsizetype Had = FChunk.size();
    FChunk.resize(Had + ChunkBytes);
    const qint64 Got = FDevice->read(FChunk.data() + Had, ChunkBytes);
    // A read error (-1) adds nothing and is treated like the end of the data.
    FChunk.resize(Had + std::max<qint64>(Got, 0));
    if (Got <= 0)
        FEnd = true;
    return Got > 0;
}

bool TRecordingStream::Start(QString& Error)
{
    // All state is reset, so a stream can be opened again.
    FChunk.clear();
    FAt = 0;
    FEnd = false;
    FLine = 1;
    FPreviousMs = 0;
    FTorn.clear();
    FFault.clear();
    FIds.clear();
    const QByteArray Header = QByteArray(RecordingHeader);
    // The header and a byte-order mark before it, and its line end.
    while (FChunk.size() < Header.size() + 5 && Fill()) {}
    // A UTF-8 byte-order mark is skipped before the header is matched.
    if (FChunk.startsWith("\xEF\xBB\xBF"))
        FAt = 3;
    const std::string_view Text(FChunk.constData() + FAt, std::size_t(FChunk.size() - FAt));
    // Skip is 0 unless the header is followed by "\n" or "\r\n"; the header followed only by "\r"
    // is therefore refused.
    const std::size_t End = Text.starts_with(Header.constData()) ? std::size_t(Header.size()) : std::string_view::npos;
    const std::size_t Skip = End == std::string_view::npos ? 0
                                                           : (Text.substr(End, 1) == "\n"     ? 1
                                                              : Text.substr(End, 2) == "\r\n" ? 2
                                                                                              : 0);
    if (Skip == 0) {
        Error = Fail(1, QStringLiteral("ожидается заголовок «%1»").arg(QLatin1String(RecordingHeader)));
        // Stored as the fault, so every later Next returns this error.
        FFault = Error;
        return false;
    }
    FAt += qsizetype(End + Skip);
    FLine = 2;
    return true;
}

TRecordingStream::TNext TRecordingStream::Next(TRecordingRow& Row, QString& Error)
{
    if (!FFault.isEmpty()) {
        Error = FFault;
        return TNext::Fault;
    }
    for (;;) {
        const std::string_view Text(FChunk.constData() + FAt, std::size_t(FChunk.size() - FAt));
        // When nothing is buffered, Fill is tried; End when the device has no more.
        if (Text.empty() && !Fill())
            return TNext::End;
        if (Text.empty())
            continue;
        std::size_t At = 0;
        QString Problem;
        const TSplit Split = SplitRecord(Text, At, FFields, Problem);
        // An unended record is retried with more data, but only while it is within RowMaxBytes and
        // the device still has bytes.
        if (Split == TSplit::Unended && Text.size() <= std::size_t(RowMaxBytes) && Fill())
            continue;
        const std::string_view Record = Text.substr(0, At);
        // Only a file that stops short of a line end was cut: an open quote before a final line
        // end is a fault of the text.
        const bool Last = Split == TSplit::Unended && FEnd && !Text.ends_with('\n');
        // An unended record with data still to come has outgrown RowMaxBytes. A cut last line over
        // the limit is also too long, and is faulted instead of torn.
        const bool TooLong = (Split == TSplit::Unended && !FEnd) || (Last && Text.size() > std::size_t(RowMaxBytes));
        if (TooLong)
            Problem = QStringLiteral("строка длиннее %1 КиБ").arg(RowMaxBytes / 1024);
        else if (Split == TSplit::Unended && !Last)
            Problem = QStringLiteral("кавычки не закрыты до конца файла");
        else if (Split != TSplit::Fault && !IsUtf8(Record))
            Problem = QStringLiteral("текст не в UTF-8");
        else if (Split != TSplit::Fault)
            Problem = ParseRow(FFields, FPreviousMs, Row);
        // A problem in a short last line without a line end counts as torn, not a fault;
        // everything is consumed, so the next call returns End.
        if (Last && !Problem.isEmpty() && Text.size() <= std::size_t(RowMaxBytes)) {
            // Cut short by a crash or a full disk: what came before it stands.
            FTorn = QStringLiteral("Запись «%1»: последняя строка %2 оборвана и не воспроизводится.")
                        .arg(FFileName)
                        .arg(FLine);
            FAt = FChunk.size();
            return TNext::End;
        }
        if (!Problem.isEmpty()) {
            FFault = Error = Fail(FLine, Problem);
            return TNext::Fault;
        }
        // The hash interns ids: rows naming the same indicator share the stored QString instead of
        // each keeping its own.
        const QString Id = QString::fromStdString(FFields[1]);
        Row.Id = FIds.value(Id, Id);
        FIds.insert(Row.Id, Row.Id);
        FPreviousMs = Row.TimeMs;
        // Counts the newlines inside quoted fields. For example, 100,"a\nb",1,good\n holds two
        // newlines; the final one is excluded, so FLine advances by 2. A last line has no final
        // newline, so all of its newlines are counted.
        FLine += 1 + int(std::count(Record.begin(), Record.end() - (Last ? 0 : 1), '\n'));
        FAt += qsizetype(At);
        return TNext::Row;
    }
}
