#include "codecs/EarlyWriteback.h"

#include <QFileDevice>

#include <fcntl.h>

TEarlyWriteback::TEarlyWriteback(QIODevice& Device, qint64 Chunk)
    : FFile(qobject_cast<QFileDevice*>(&Device)),
      FChunk(Chunk)
{}

void TEarlyWriteback::Written(qint64 Bytes)
{
#ifdef SYNC_FILE_RANGE_WRITE
    FWritten += Bytes;
    if (!FFile || FWritten - FStarted < FChunk || !FFile->flush())
        return;
    const int Fd = FFile->handle();
    // Only a hint: where it fails the final flush does all the work.
    if (Fd >= 0)
        sync_file_range(Fd, FStarted + FFile->pos() - FWritten, FWritten - FStarted, SYNC_FILE_RANGE_WRITE);
    FStarted = FWritten;
#else
    (void)Bytes;
#endif
}
