/*
 * Parses the soak script's plain-text logs into the judge's input types. A shared reader splits
 * each non-blank line into whitespace-separated fields, and each reader checks the field count and
 * numbers, stopping at the first bad line with a message that quotes it. The list readers append
 * to the caller's vector, so entries parsed before a bad line remain; ReadSoakRecording instead
 * replaces Rows with the CSV parse.
 */
#include "soak/SoakFiles.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

bool ReadLines(const QString& FileName, QList<QList<QByteArray>>& Lines, QString& Error)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Файл «%1» не прочитан: %2.").arg(FileName, File.errorString());
        return false;
    }
    // simplified trims and collapses runs of spaces or tabs to one space, so "kill   5000" splits
    // into exactly two fields.
    for (const QByteArray& Line : File.readAll().split('\n'))
        if (!Line.trimmed().isEmpty())
            Lines.push_back(Line.simplified().split(' '));
    return true;
}

QString BadLine(const QString& FileName, const QList<QByteArray>& Fields)
{
    return QStringLiteral("Файл «%1»: строка «%2» не читается.").arg(FileName, QString::fromUtf8(Fields.join(' ')));
}

}  // namespace

bool ReadSoakEvents(const QString& FileName, std::vector<TSoakEvent>& Events, QString& Error)
{
    QList<QList<QByteArray>> Lines;
    if (!ReadLines(FileName, Lines, Error))
        return false;
    for (const QList<QByteArray>& F : Lines) {
        bool Ok = F.size() == 2;
        TSoakEvent E;
        // Each line is "<kind> <ms>", e.g. "stall 8000"; a missing or non-numeric time fails
        // before the kind is looked at.
        E.AtMs = Ok ? F[1].toLongLong(&Ok) : 0;
        if (Ok && F[0] == "kill")
            E.Kind = TSoakFault::Kill;
        else if (Ok && F[0] == "restart")
            E.Kind = TSoakFault::Restart;
        else if (Ok && F[0] == "stall")
            E.Kind = TSoakFault::Stall;
        else
            Ok = false;
        if (!Ok) {
            Error = BadLine(FileName, F);
            return false;
        }
        Events.push_back(E);
    }
    return true;
}

bool ReadSoakSamples(const QString& FileName, std::vector<TSoakSample>& Samples, QString& Error)
{
    QList<QList<QByteArray>> Lines;
    if (!ReadLines(FileName, Lines, Error))
        return false;
    for (const QList<QByteArray>& F : Lines) {
        bool Ok[4] = {false, false, false, false};
        TSoakSample S;
        // Four fields are time, RSS in KB, descriptors and threads; an optional fifth is the tag,
        // e.g. "12000 30100 17 2 end".
        if (F.size() == 4 || F.size() == 5) {
            S.AtMs = F[0].toLongLong(&Ok[0]);
            S.RssKb = F[1].toLongLong(&Ok[1]);
            S.Fds = F[2].toInt(&Ok[2]);
            S.Threads = F[3].toInt(&Ok[3]);
            S.Tag = F.size() == 5 ? F[4].toStdString() : std::string();
        }
        if (!std::all_of(std::begin(Ok), std::end(Ok), [](bool B) { return B; })) {
            Error = BadLine(FileName, F);
            return false;
        }
        Samples.push_back(S);
    }
    return true;
}

bool ReadSoakTimes(const QString& FileName, std::vector<qint64>& Times, QString& Error)
{
    QList<QList<QByteArray>> Lines;
    if (!ReadLines(FileName, Lines, Error))
        return false;
    for (const QList<QByteArray>& F : Lines) {
        // A line is one integer; ReadLines drops blank lines, so F always has a first field to
        // read.
        bool Ok = F.size() == 1;
        Times.push_back(F[0].toLongLong(&Ok));
        if (!Ok || F.size() != 1) {
            Error = BadLine(FileName, F);
            return false;
        }
    }
    // Sorted so a binary search over the times works.
    std::sort(Times.begin(), Times.end());
    return true;
}

bool ReadSoakWindows(const QString& FileName, std::vector<std::pair<qint64, qint64>>& Windows, QString& Error)
{
    QList<QList<QByteArray>> Lines;
    if (!ReadLines(FileName, Lines, Error))
        return false;
    qint64 Open = -1;
    for (const QList<QByteArray>& F : Lines) {
        bool Ok = F.size() == 2;
        const qint64 At = Ok ? F[1].toLongLong(&Ok) : 0;
        // on and off must alternate, starting with on: a second on before an off, or an off with
        // none open, is a bad line.
        if (Ok && F[0] == "on" && Open < 0)
            Open = At;
        else if (Ok && F[0] == "off" && Open >= 0)
            Windows.emplace_back(std::exchange(Open, -1), At);
        else
            Ok = false;
        if (!Ok) {
            Error = BadLine(FileName, F);
            return false;
        }
    }
    // A window left open at the end of the file runs to LLONG_MAX, covering every later time.
    if (Open >= 0)
        Windows.emplace_back(Open, LLONG_MAX);
    return true;
}

bool ReadSoakRecording(const QString& FileName, std::vector<TSoakRow>& Rows, QString& Error)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Запись «%1» не прочитана: %2.").arg(FileName, File.errorString());
        return false;
    }
    std::optional<std::vector<TSoakRow>> Read = ParseSoakRecording(File.readAll(), Error);
    if (!Read) {
        Error = QStringLiteral("Запись «%1»: %2.").arg(FileName, Error);
        return false;
    }
    Rows = std::move(*Read);
    return true;
}
