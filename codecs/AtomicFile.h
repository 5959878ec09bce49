#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file that replaces its namesake whole or not at all: the bytes go to a temporary file beside
// the target, and Commit flushes that to the disk and renames it over the target. Dropped without
// Commit, the temporary file goes and the target stays as it was. Every save goes through it, so
// that no save can leave a half-written file behind.
class TAtomicFile {
public:
    explicit TAtomicFile(const QString& FileName);
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Creates the temporary file; false when it cannot be made (ErrorString says why).
    bool Open();
    // Where the bytes go, for the codecs' writers; it is a file device, so early writeback
    // (EarlyWriteback.h) sees it as one.
    QIODevice& Device() { return FFile; }
    // All of the bytes or false.
    bool Write(const char* Data, qint64 Size);
    bool Write(const QByteArray& Bytes) { return Write(Bytes.constData(), Bytes.size()); }
    // Replaces the target; false, with the target as it was, when a write or the flush failed.
    bool Commit();

    // Whether a write has failed so far.
    bool Failed() const { return FFile.error() != QFileDevice::NoError; }
    // Why, in Russian.
    QString ErrorString() const;

private:
    QSaveFile FFile;
    QString FWriteError;  // why the first failed write failed: a failed commit forgets it
};

// Whether FileName could be replaced: its temporary file can be made beside it. Nothing is
// written and the file stays as it was; false with the reason in Why.
bool CanReplaceFile(const QString& FileName, QString& Why);
