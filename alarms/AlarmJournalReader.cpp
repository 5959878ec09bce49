/*
 * Reads the journal back. The bytes are split on '\n' and the first line must be the header. Each
 * whole line after it goes through SplitCells into seven cells, which RowOf checks and converts.
 * QuotedCell handles a cell in quotes, where a doubled quote stands for one, and TextOf undoes the
 * leading ' that the writer adds. The first bad whole line refuses the whole file.
 */
#include "alarms/AlarmJournal.h"

#include "alarms/AlarmZone.h"
#include "codecs/SystemReason.h"

#include <QFile>

namespace {
// One quoted cell from I (at its opening quote) up to its closing quote; false when left open.
bool QuotedCell(const QByteArray& Line, qsizetype& I, QByteArray& Cell)
{
    for (++I; I < Line.size(); ++I) {
        if (Line[I] != '"') {
            Cell += Line[I];
            continue;
        }
        if (I + 1 < Line.size() && Line[I + 1] == '"') {
            Cell += Line[++I];
            continue;
        }
        ++I;
        return I >= Line.size() || Line[I] == ',';
    }
    return false;
}

// Splits one line into cells; false on a quote left open or text after a closing quote.
bool SplitCells(const QByteArray& Line, QList<QByteArray>& Cells)
{
    Cells.clear();
    qsizetype I = 0;
    while (true) {
        QByteArray Cell;
        if (I < Line.size() && Line[I] == '"') {
            if (!QuotedCell(Line, I, Cell))
                return false;
        } else {
            const qsizetype Comma = Line.indexOf(',', I);
            const qsizetype End = Comma < 0 ? Line.size() : Comma;
            // An unquoted cell keeps any quote inside it; "a,,b" gives three cells, and a trailing
            // comma gives a last empty one.
            Cell = Line.mid(I, End - I);
            I = End;
        }
        Cells.push_back(Cell);
        if (I >= Line.size())
            return true;
        ++I;  // the comma
    }
}

QString TextOf(const QByteArray& Cell)
{
    QString Text = QString::fromUtf8(Cell);
    // Only a ' the writer could have added is removed: "'=x" becomes "=x", "''x" becomes "'x", and
    // "'ab" stays as it is.
    if (Text.size() >= 2 && Text.front() == QLatin1Char('\'') && QStringLiteral("=+-@'").contains(Text[1]))
        Text.remove(0, 1);
    return Text;
}

std::optional<TAlarmRow> RowOf(const QByteArray& Line)
{
    QList<QByteArray> Cells;
    if (!SplitCells(Line, Cells) || Cells.size() != 7)
        return std::nullopt;
    TAlarmRow Row;
    bool Ok = false;
    Row.TimeMs = Cells[0].toLongLong(&Ok);
    const auto Event = AlarmEventFromToken(QString::fromLatin1(Cells[2]));
    Row.Indicator = TextOf(Cells[1]);
    Row.Zone = TextOf(Cells[3]);
    // The zone is checked as a token but kept as text; the indicator may not be empty, while user
    // and note may.
    if (!Ok || !Event || Row.Indicator.isEmpty() || !ZoneFromToken(Row.Zone))
        return std::nullopt;
    Row.Event = *Event;
    if (!Cells[4].isEmpty()) {
        const double Value = Cells[4].toDouble(&Ok);
        if (!Ok)
            return std::nullopt;
        Row.Value = Value;
    }
    Row.User = TextOf(Cells[5]);
    Row.Note = TextOf(Cells[6]);
    return Row;
}
}  // namespace

std::optional<TAlarmJournalRead> AlarmJournalFromBytes(const QByteArray& Bytes, const QString& FileName, QString& Error)
{
    TAlarmJournalRead Read;
    const QList<QByteArray> Lines = Bytes.split('\n');
    // A file that ends in '\n' splits into an empty last piece; any other last piece is torn.
    const qsizetype Whole = Lines.size() - 1;
    // An empty file, or one that holds only a header with no '\n', has no whole line and is
    // refused.
    if (Whole < 1 || Lines[0] != AlarmJournalHeader) {
        Error = QStringLiteral("%1 не журнал аварий: первая строка не «%2»").arg(FileName, AlarmJournalHeader);
        return std::nullopt;
    }
    for (qsizetype I = 1; I < Whole; ++I) {
        std::optional<TAlarmRow> Row = RowOf(Lines[I]);
        if (!Row) {
            Error = QStringLiteral("Журнал аварий %1, строка %2: строка не читается").arg(FileName).arg(I + 1);
            return std::nullopt;
        }
        Read.Rows.push_back(*Row);
    }
    if (!Lines.back().isEmpty())
        Read.Note = QStringLiteral("Журнал аварий %1: последняя строка (%2) оборвана и пропущена")
                        .arg(FileName)
                        .arg(Lines.size());
    return Read;
}

std::optional<TAlarmJournalRead> ReadAlarmJournal(const QString& FileName, QString& Error)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Журнал аварий %1 не прочитать: %2").arg(FileName, DeviceErrorText(File));
        return std::nullopt;
    }
    return AlarmJournalFromBytes(File.readAll(), FileName, Error);
}
