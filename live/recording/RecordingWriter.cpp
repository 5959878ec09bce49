#include "live/recording/RecordingWriter.h"

#include "codecs/SystemReason.h"
#include "live/LiveClock.h"
#include "live/recording/RecordingFormat.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <unistd.h>

namespace {

// Rows are written sooner when this much is waiting, so memory stays small under a flood.
constexpr std::size_t FlushAt = 1 << 16;
// How much of an existing recording's end is read to find its last row.
constexpr qint64 TailBytes = 64 * 1024;

// The time of the last row of an existing recording, 0 when it has none; nullopt with the problem
// when it is no recording or its last row was cut short.
std::optional<qint64> LastRowMs(QFile& File, QString& Problem)
{
    const QByteArray Header = QByteArray(RecordingHeader) + '\n';
    const QByteArray Head = File.read(Header.size() + 3);
    if (!Head.startsWith(Header) && !Head.startsWith("\xEF\xBB\xBF" + Header)
        && !Head.startsWith(QByteArray(RecordingHeader) + "\r\n")) {
        Problem = QStringLiteral("это не запись: нет заголовка «%1»").arg(QLatin1String(RecordingHeader));
        return std::nullopt;
    }
    File.seek(std::max<qint64>(0, File.size() - TailBytes));
    QByteArray Tail = File.read(TailBytes);
    if (!Tail.endsWith('\n')) {
        Problem = QStringLiteral("её последняя строка оборвана");
        return std::nullopt;
    }
    Tail.chop(1);
    const QByteArray Line = Tail.mid(Tail.lastIndexOf('\n') + 1);
    const qsizetype Comma = Line.indexOf(',');
    qint64 Ms = 0;
    if (Line.startsWith(RecordingHeader))
        return 0;
    if (Comma <= 0 || std::from_chars(Line.constData(), Line.constData() + Comma, Ms).ptr != Line.constData() + Comma) {
        Problem = QStringLiteral("время её последней строки не прочитано");
        return std::nullopt;
    }
    return Ms;
}

}  // namespace

TRecordingWriter::TRecordingWriter()
{
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Flush(); });
}

TRecordingWriter::~TRecordingWriter()
{
    QString Ignored;
    Close(Ignored);
}

bool TRecordingWriter::Check(const QString& FileName, TMode Mode, QString& Error)
{
    const QFileInfo Info(FileName);
    // A device or a pipe (/dev/stdout, a FIFO) holds no recording to lose.
    if (!Info.exists() || Mode == TMode::Replace || (!Info.isFile() && !Info.isDir()))
        return true;
    if (Mode == TMode::Create) {
        Error = QStringLiteral("Запись «%1» уже есть и не будет заменена: задайте другой файл или --append, чтобы "
                               "дописать в неё.")
                    .arg(FileName);
        return false;
    }
    QFile File(FileName);
    QString Problem;
    if (!File.open(QIODevice::ReadOnly))
        Problem = SystemReasonText(File.errorString());
    else
        LastRowMs(File, Problem);
    if (Problem.isEmpty())
        return true;
    Error = QStringLiteral("Запись «%1» не дополнена: %2.").arg(FileName, Problem);
    return false;
}

bool TRecordingWriter::Open(const QString& FileName, QString& Error, TMode Mode)
{
    return Open(FileName, Error, LiveNowMs(), Mode);
}

bool TRecordingWriter::Open(const QString& FileName, QString& Error, qint64 StartMs, TMode Mode)
{
    QString Ignored;
    Close(Ignored);
    if (!Check(FileName, Mode, Error))
        return false;
    const QFileInfo Info(FileName);
    const bool Append = Mode == TMode::Append && Info.isFile();
    FFile.setFileName(FileName);
    // Unbuffered: each write reaches the file at once, so a failed one is known to the byte.
    const QIODevice::OpenMode How = Mode == TMode::Create && !Info.exists() ? QIODevice::NewOnly
                                  : Append                                  ? QIODevice::ReadWrite
                                                                            : QIODevice::Truncate;
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered | How)) {
        Error = QStringLiteral("Запись «%1» не создана: %2.").arg(FileName, SystemReasonText(FFile.errorString()));
        return false;
    }
    FError.clear();
    FBuffer.clear();
    FFloorMs = 0;
    FReason.clear();
    if (Append) {
        QString Problem;
        const std::optional<qint64> Last = LastRowMs(FFile, Problem);
        if (!Last) {
            FFile.close();
            Error = QStringLiteral("Запись «%1» не дополнена: %2.").arg(FileName, Problem);
            return false;
        }
        FFloorMs = *Last;
        FSize = FFile.size();
        FFile.seek(FSize);
    } else {
        FSize = 0;
        FBuffer = RecordingHeader;
        FBuffer += '\n';
    }
    FStartMs = StartMs - FFloorMs;
    FTimer.start(FlushIntervalMs);
    Flush();
    if (!FError.isEmpty())
        Error = QStringLiteral("Запись «%1» не создана: %2.").arg(FileName, FReason);
    return FError.isEmpty();
}

void TRecordingWriter::Add(const TLiveEvent& Event)
{
    if (!FFile.isOpen() || !FError.isEmpty() || (!Event.Value && !Event.QualityChanged))
        return;
    TRecordingRow Row;
    Row.TimeMs = std::max<qint64>(FFloorMs, Event.TimeMs - FStartMs);
    Row.Id = Event.Id;
    Row.Value = Event.Value;
    Row.Quality = Event.Value ? TValueQuality::Good : Event.Quality;
    AppendRecordingRow(FBuffer, Row);
    if (FBuffer.size() >= FlushAt)
        Flush();
}

// Writes the buffer; on a failure the file is cut back to its last whole row. False with the
// reason.
bool TRecordingWriter::WriteWhole(QString& Reason)
{
    const int Fd = FFile.handle();
    std::size_t Done = 0;
    while (Done < FBuffer.size()) {
        const ssize_t N = ::write(Fd, FBuffer.data() + Done, FBuffer.size() - Done);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0) {
            Reason = SystemErrorText(N < 0 ? errno : ENOSPC);
            break;
        }
        Done += std::size_t(N);
    }
    if (Done == FBuffer.size()) {
        FSize += qint64(Done);
        return true;
    }
    // A row written in part would make the file unreadable at its end: it goes.
    const std::size_t Whole = FBuffer.rfind('\n', Done == 0 ? 0 : Done - 1);
    const qint64 Kept = Done == 0 || Whole == std::string::npos ? 0 : qint64(Whole) + 1;
    if (::ftruncate(Fd, FSize + Kept) == 0)
        FSize += Kept;
    return false;
}

void TRecordingWriter::Flush()
{
    if (!FFile.isOpen() || !FError.isEmpty() || FBuffer.empty())
        return;
    QString Reason;
    const bool Written = WriteWhole(Reason);
    FBuffer.clear();
    if (Written)
        return;
    FReason = Reason;
    FError = QStringLiteral("Запись «%1» остановлена: %2. Файл цел до последней записанной строки.")
                 .arg(FFile.fileName(), Reason);
    if (OnError)
        OnError(FError);
}

bool TRecordingWriter::Close(QString& Error)
{
    if (!FFile.isOpen())
        return true;
    Flush();
    FTimer.stop();
    FFile.close();
    if (FError.isEmpty() && FFile.error() != QFileDevice::NoError)
        FError =
            QStringLiteral("Запись «%1» не закрыта: %2.").arg(FFile.fileName(), SystemReasonText(FFile.errorString()));
    Error = FError;
    return FError.isEmpty();
}
