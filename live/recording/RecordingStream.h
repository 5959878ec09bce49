#pragma once

#include "live/recording/RecordingFormat.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <memory>
#include <string>
#include <vector>

// Reads a recording a row at a time, so that its size does not matter: the memory held is one
// chunk of the file and one copy of each indicator's id. Strict: the header, then rows of four
// fields with a whole number of milliseconds that never goes back, a non-empty id, a value exactly
// when the quality is good, and one of the four quality tokens; lines end in "\n" or "\r\n". A
// last line cut short (no line end, and not a whole row: a crash or a full disk) is no fault: the
// rows before it are read and Torn() says which line was left out.
class TRecordingStream {
public:
    enum class TNext { Row, End, Fault };

    TRecordingStream();
    ~TRecordingStream();
    TRecordingStream(const TRecordingStream&) = delete;
    TRecordingStream& operator=(const TRecordingStream&) = delete;

    // Opens the file and checks its header; false with a Russian reason naming the file.
    bool Open(const QString& FileName, QString& Error);
    // The same over bytes in memory; FileName only names them in messages.
    bool OpenBytes(const QByteArray& Bytes, const QString& FileName, QString& Error);

    // The next row; End after the last one; Fault with a Russian reason naming the file and the
    // line (the stream then stays at the fault).
    TNext Next(TRecordingRow& Row, QString& Error);

    // After End: the line left out because it was cut short, in Russian; empty when none was.
    const QString& Torn() const { return FTorn; }
    const QString& FileName() const { return FFileName; }

    // A row longer than this is refused as it is read: no row the program writes comes near it.
    static constexpr qsizetype RowMaxBytes = 64 * 1024;

private:
    bool Start(QString& Error);
    bool Fill();
    QString Fail(int Line, const QString& Problem) const;

    std::unique_ptr<QIODevice> FDevice;
    QString FFileName;
    QByteArray FChunk;  // what has been read and not yet taken
    qsizetype FAt = 0;
    bool FEnd = false;  // the device has nothing more
    int FLine = 1;
    qint64 FPreviousMs = 0;
    QString FTorn;
    QString FFault;
    std::vector<std::string> FFields;
    QHash<QString, QString> FIds;  // one copy of each id, however many rows name it
};
