/*
 * Messages are kept as UTF-8 in std::runtime_error and converted back for Message(); Fail joins
 * the file name and the reason.
 */
#include "codecs/CodecError.h"

EPictureFileError::EPictureFileError(const QString& Message) : std::runtime_error(Message.toStdString()) {}

QString EPictureFileError::Message() const
{
    return QString::fromStdString(what());
}

void Fail(const QString& FileName, const QString& Reason)
{
    throw EPictureFileError(QStringLiteral("%1: %2").arg(FileName, Reason));
}
