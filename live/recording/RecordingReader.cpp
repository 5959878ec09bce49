/*
 * Reads a whole recording into rows. ReadRecording and ReadRecordingBytes open a TRecordingStream
 * from a file or from bytes, and ReadAll drains it, passing on the stream's own error.
 */
#include "live/recording/RecordingReader.h"

#include "live/recording/RecordingStream.h"

#include <QFileInfo>

namespace {

std::optional<std::vector<TRecordingRow>> ReadAll(TRecordingStream& Stream, QString& Error, QString* Torn)
{
    std::vector<TRecordingRow> Rows;
    // A single Row is filled by each Next and copied into Rows.
    for (TRecordingRow Row;;) {
        switch (Stream.Next(Row, Error)) {
        case TRecordingStream::TNext::Row: Rows.push_back(Row); break;
        case TRecordingStream::TNext::Fault: return std::nullopt;
        case TRecordingStream::TNext::End:
            // Torn is reported only when the read completes and the caller asked for it.
            if (Torn)
                *Torn = Stream.Torn();
            return Rows;
        }
    }
}

}  // namespace

std::optional<std::vector<TRecordingRow>> ReadRecordingBytes(const QByteArray& Bytes, const QString& FileName,
                                                             QString& Error, QString* Torn)
{
    TRecordingStream Stream;
    if (!Stream.OpenBytes(Bytes, FileName, Error))
        return std::nullopt;
    return ReadAll(Stream, Error, Torn);
}

std::optional<std::vector<TRecordingRow>> ReadRecording(const QString& FileName, QString& Error, QString* Torn)
{
    // The size is checked before opening, so an oversized file is never read; RecordingMaxBytes >>
    // 20 gives the limit in megabytes.
    if (QFileInfo(FileName).size() > RecordingMaxBytes) {
        Error =
            QStringLiteral("Запись «%1» не прочитана: файл больше %2 МБ.").arg(FileName).arg(RecordingMaxBytes >> 20);
        return std::nullopt;
    }
    TRecordingStream Stream;
    if (!Stream.Open(FileName, Error))
        return std::nullopt;
    return ReadAll(Stream, Error, Torn);
}
