#pragma once

#include "live/recording/RecordingFormat.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Reads a recording for replay, strictly: the header, then rows of four fields with a whole
// number of milliseconds that never goes back, a non-empty id, a value exactly when the quality is
// good, and one of the four quality tokens. Lines end in "\n" or "\r\n". nullopt with a Russian
// message naming the file and the line.
std::optional<std::vector<TRecordingRow>> ReadRecording(const QString& FileName, QString& Error);
std::optional<std::vector<TRecordingRow>> ReadRecordingBytes(const QByteArray& Bytes, const QString& FileName,
                                                             QString& Error);

// Larger recordings are refused unread.
inline constexpr qint64 RecordingMaxBytes = qint64(1) << 30;
