#pragma once

#include "live/recording/RecordingFormat.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Reads a whole recording into memory, as TRecordingStream reads it (see there for the rules): for
// the checks and tools that need every row at once. A replay streams the file instead. nullopt
// with a Russian message naming the file and the line. A last line cut short is left out, and
// Torn, when given, says so.
std::optional<std::vector<TRecordingRow>> ReadRecording(const QString& FileName, QString& Error,
                                                        QString* Torn = nullptr);
std::optional<std::vector<TRecordingRow>> ReadRecordingBytes(const QByteArray& Bytes, const QString& FileName,
                                                             QString& Error, QString* Torn = nullptr);

// Larger recordings are refused unread by ReadRecording (a replay has no such limit).
inline constexpr qint64 RecordingMaxBytes = qint64(1) << 30;
