#include "live/recording/RecordingWriter.h"

#include "live/LiveClock.h"
#include "live/recording/RecordingFormat.h"

#include <algorithm>

namespace {

// Rows are written sooner when this much is waiting, so memory stays small under a flood.
constexpr std::size_t FlushAt = 1 << 16;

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

bool TRecordingWriter::Open(const QString& FileName, QString& Error)
{
    return Open(FileName, Error, LiveNowMs());
}

bool TRecordingWriter::Open(const QString& FileName, QString& Error, qint64 StartMs)
{
    QString Ignored;
    Close(Ignored);
    FFile.setFileName(FileName);
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Error = QStringLiteral("Запись «%1» не создана: %2.").arg(FileName, FFile.errorString());
        return false;
    }
    FError.clear();
    FStartMs = StartMs;
    FBuffer = RecordingHeader;
    FBuffer += '\n';
    FTimer.start(FlushIntervalMs);
    Flush();
    return FError.isEmpty();
}

void TRecordingWriter::Add(const TLiveEvent& Event)
{
    if (!FFile.isOpen() || !FError.isEmpty() || (!Event.Value && !Event.QualityChanged))
        return;
    TRecordingRow Row;
    Row.TimeMs = std::max<qint64>(0, Event.TimeMs - FStartMs);
    Row.Id = Event.Id;
    Row.Value = Event.Value;
    Row.Quality = Event.Value ? TValueQuality::Good : Event.Quality;
    AppendRecordingRow(FBuffer, Row);
    if (FBuffer.size() >= FlushAt)
        Flush();
}

void TRecordingWriter::Flush()
{
    if (!FFile.isOpen() || !FError.isEmpty() || FBuffer.empty())
        return;
    const qint64 Written = FFile.write(FBuffer.data(), qint64(FBuffer.size()));
    FBuffer.clear();
    if (Written >= 0 && FFile.flush())
        return;
    FError = QStringLiteral("Запись «%1» прервана: %2.").arg(FFile.fileName(), FFile.errorString());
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
        FError = QStringLiteral("Запись «%1» не закрыта: %2.").arg(FFile.fileName(), FFile.errorString());
    Error = FError;
    return FError.isEmpty();
}
