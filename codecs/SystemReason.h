#pragma once

#include <QString>

#include <exception>

class QIODevice;
class QImageReader;
class QImageWriter;

// The system's reasons for a failed file operation in Russian words of our own: Qt and the C
// library give them in English, whatever language the program speaks.

// The reason for an errno code; an unknown code is named by its number.
QString SystemErrorText(int Code);

// A reason as Qt words it (QFileDevice::errorString(), qt_error_string()) in Russian. A text that
// matches none of Qt's keeps its own words in brackets after a Russian one.
QString SystemReasonText(const QString& QtReason);

// Why the last operation on Device failed.
QString DeviceErrorText(const QIODevice& Device);

// Why Qt's picture reader or writer failed.
QString ImageReaderErrorText(const QImageReader& Reader);
QString ImageWriterErrorText(const QImageWriter& Writer);

// What an exception that reached the user says: our own messages as they are, the library's
// in Russian.
QString ExceptionText(const std::exception& Error);
