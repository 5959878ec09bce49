#pragma once

#include <QIODevice>

class QFileDevice;

// A file that is flushed to the disk when complete (a safe save) gets its bytes on their way to
// the disk while the rest are still being made: the final flush then waits for the last few
// megabytes only, not for the whole picture. Devices other than files are left alone.
class TEarlyWriteback {
public:
    explicit TEarlyWriteback(QIODevice& Device, qint64 Chunk = qint64(8) << 20);
    // Bytes more were written to the device.
    void Written(qint64 Bytes);

private:
    QFileDevice* FFile;
    qint64 FChunk;
    qint64 FWritten = 0;  // since construction
    qint64 FStarted = 0;  // of those, the ones sent on their way
};
