/*
 * Writes the alarm journal: AlarmRowLine turns a row into one CSV line, and TAlarmJournal appends
 * such lines to a descriptor opened with O_APPEND. Open must come first; it cuts any torn tail and
 * writes the header into an empty file. Write sends each line through WriteAll. On the first
 * failure it records the reason and closes, so later writes return false without a new message.
 */
#include "alarms/AlarmJournal.h"

#include "codecs/SystemReason.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray TextCell(const QString& Text)
{
    QString Cell = Text;
    for (QChar& C : Cell)
        if (C.category() == QChar::Other_Control)
            C = QLatin1Char(' ');
    if (!Cell.isEmpty() && QStringLiteral("=+-@'").contains(Cell.front()))
        Cell.prepend(QLatin1Char('\''));
    QByteArray Bytes = Cell.toUtf8();
    // Control characters are already spaces, so only a comma or a quote needs quoting: a"b,c
    // becomes "a""b,c".
    if (Bytes.contains(',') || Bytes.contains('"')) {
        Bytes.replace("\"", "\"\"");
        Bytes = '"' + Bytes + '"';
    }
    return Bytes;
}
}  // namespace

QByteArray AlarmRowLine(const TAlarmRow& Row)
{
    QByteArray Line = QByteArray::number(Row.TimeMs);
    Line += ',' + TextCell(Row.Indicator);
    Line += ',' + QByteArray(AlarmEventToken(Row.Event));
    Line += ',' + TextCell(Row.Zone);
    Line += ',' + (Row.Value ? AlarmValueText(*Row.Value).toLatin1() : QByteArray());
    Line += ',' + TextCell(Row.User);
    Line += ',' + TextCell(Row.Note);
    return Line + '\n';
}

TAlarmJournal::~TAlarmJournal()
{
    Close();
}

void TAlarmJournal::Close()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

namespace {
// Cuts a torn last row off, so that the rows appended after it stay whole lines.
bool CutTornTail(int Fd, off_t& Size)
{
    off_t End = Size;
    char C = 0;
    // Walks back to the last '\n'; a file that ends in one, or an empty file, keeps its size. For
    // "h\nab" (size 4) End stops at 2 and the file is cut to "h\n".
    while (End > 0 && ::pread(Fd, &C, 1, End - 1) == 1 && C != '\n')
        --End;
    if (End == Size)
        return true;
    Size = End;
    return ::ftruncate(Fd, End) == 0;
}
}  // namespace

bool TAlarmJournal::Open(const QString& FileName, QString& Error, bool Fresh)
{
    Close();
    FFileName = FileName;
    FError.clear();
    const QByteArray Path = QFile::encodeName(FileName);
    const int Fd = ::open(Path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | (Fresh ? O_TRUNC : 0), 0600);
    struct stat Info {};
    if (Fd < 0 || ::fstat(Fd, &Info) != 0) {
        Error = QStringLiteral("Журнал аварий %1 не открыть: %2").arg(FileName, SystemErrorText(errno));
        if (Fd >= 0)
            ::close(Fd);
        return false;
    }
    off_t Size = Info.st_size;
    FFd = Fd;
    // The header goes only into a file that is empty after the cut, so a file that held just a
    // torn piece gets it too.
    if (!CutTornTail(Fd, Size) || (Size == 0 && !WriteAll(QByteArray(AlarmJournalHeader) + '\n'))) {
        Error = QStringLiteral("Журнал аварий %1 не записать: %2").arg(FileName, SystemErrorText(errno));
        Close();
        return false;
    }
    return true;
}

bool TAlarmJournal::WriteAll(const QByteArray& Bytes)
{
    qsizetype Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t N = ::write(FFd, Bytes.constData() + Done, size_t(Bytes.size() - Done));
        if (N < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin.
        if (N <= 0)
            return false;
        Done += N;
    }
    return true;
}

bool TAlarmJournal::Write(const TAlarmRow& Row)
{
    if (FFd < 0)
        return false;
    if (WriteAll(AlarmRowLine(Row)))
        return true;
    FError = QStringLiteral("Журнал аварий %1 не записать: %2").arg(FFileName, SystemErrorText(errno));
    Close();
    return false;
}
