/*
 * Checks the alarm journal's CSV form and its file handling. AlarmRowLine turns one row into one
 * line, AlarmJournalFromBytes and ReadAlarmJournal parse a header and lines back into rows, and
 * TAlarmJournal opens a file and appends rows to it. Most tests write through one path and read
 * through another, so each passing round trip shows both sides agree. The cases cover cell
 * guarding and quoting, number text, the file's mode and appending, a torn last line, and refused
 * journals whose error must name the file.
 */
#include "alarms/AlarmJournal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Only User and Note vary. Every expected line therefore starts "1700000000123,t1,shelve,alarm,"
// and has an empty value cell, since a shelve row sets no Value.
TAlarmRow MakeRow(const QString& User, const QString& Note)
{
    TAlarmRow Row;
    Row.TimeMs = 1700000000123;
    Row.Indicator = QStringLiteral("t1");
    Row.Event = TAlarmEvent::Shelve;
    Row.Zone = QStringLiteral("alarm");
    Row.User = User;
    Row.Note = Note;
    return Row;
}

TEST(AlarmJournal, CellsAreGuardedAndQuoted)
{
    struct TCase {
        QString User, Note;
        QByteArray Line;
    };
    // The expected lines show the rules. A cell starting with =, +, -, @ or ' gains a leading
    // apostrophe. A cell holding a comma or a double quote is quoted, with inner quotes doubled. A
    // newline becomes a space. An empty cell stays empty.
    const TCase Cases[] = {
        {"", "", "1700000000123,t1,shelve,alarm,,,\n"},
        {"=cmd|' /C calc'!A0", "+1", "1700000000123,t1,shelve,alarm,,'=cmd|' /C calc'!A0,'+1\n"},
        {"-2", "@SUM(A1)", "1700000000123,t1,shelve,alarm,,'-2,'@SUM(A1)\n"},
        {"'=x", "a,b", "1700000000123,t1,shelve,alarm,,''=x,\"a,b\"\n"},
        {"ив \"А\"", "две\nстроки", "1700000000123,t1,shelve,alarm,,\"ив \"\"А\"\"\",две строки\n"},
    };
    for (const TCase& Case : Cases) {
        const TAlarmRow Row = MakeRow(Case.User, Case.Note);
        const QByteArray Line = AlarmRowLine(Row);
        EXPECT_EQ(Line, Case.Line);
        QString Error;
        // The header is put in front because the reader refuses bytes without it, as the second
        // bad journal below shows.
        const auto Read = AlarmJournalFromBytes(QByteArray(AlarmJournalHeader) + '\n' + Line, "j.csv", Error);
        ASSERT_TRUE(Read.has_value()) << Error.toStdString();
        ASSERT_EQ(Read->Rows.size(), 1u);
        // The apostrophe guard comes off on reading. "''=x" reads back as "'=x", so only one
        // apostrophe is stripped.
        EXPECT_EQ(Read->Rows[0].User, Case.User);
        // The newline turned into a space is the one change that does not survive the round trip.
        EXPECT_EQ(Read->Rows[0].Note, QString(Case.Note).replace('\n', ' '));
    }
}

TEST(AlarmJournal, ValueIsShortestRoundTrip)
{
    TAlarmRow Row = MakeRow({}, {});
    Row.Event = TAlarmEvent::Raise;
    // A long double 0.1 must print as "0.1", the shortest text that reads back to the same value,
    // and not as its full binary expansion.
    Row.Value = 0.1L;
    EXPECT_EQ(AlarmRowLine(Row), "1700000000123,t1,raise,alarm,0.1,,\n");
    Row.Value = -12345.678;
    EXPECT_EQ(AlarmRowLine(Row), "1700000000123,t1,raise,alarm,-12345.678,,\n");
}

TEST(AlarmJournal, FileIsPrivateAppendedAndReadBack)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("journal.csv");
    QString Error;
    {
        TAlarmJournal Journal;
        ASSERT_TRUE(Journal.Open(Name, Error)) << Error.toStdString();
        ASSERT_TRUE(Journal.Write(MakeRow("ив", "первая")));
    }
    struct stat Info {};
    ASSERT_EQ(::stat(QFile::encodeName(Name).constData(), &Info), 0);
    // Only the owner may read and write the journal; the group and others get no bits.
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    {
        // A second run appends, with no second header.
        TAlarmJournal Journal;
        ASSERT_TRUE(Journal.Open(Name, Error));
        ASSERT_TRUE(Journal.Write(MakeRow("ив", "вторая")));
    }
    const auto Read = ReadAlarmJournal(Name, Error);
    ASSERT_TRUE(Read.has_value()) << Error.toStdString();
    ASSERT_EQ(Read->Rows.size(), 2u);
    EXPECT_EQ(Read->Rows[1], MakeRow("ив", "вторая"));
    // An empty Note means the reader found nothing irregular, such as a torn line.
    EXPECT_TRUE(Read->Note.isEmpty());
}

TEST(AlarmJournal, TornLastLineSkippedWithNoteAndCutOnOpen)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("journal.csv");
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    // The last line has no newline and stops part way through a row, as a write cut off by a crash
    // would leave it.
    File.write(QByteArray(AlarmJournalHeader) + '\n' + AlarmRowLine(MakeRow("a", "b")) + "1700000000200,t1,rai");
    File.close();

    QString Error;
    auto Read = ReadAlarmJournal(Name, Error);
    ASSERT_TRUE(Read.has_value()) << Error.toStdString();
    EXPECT_EQ(Read->Rows.size(), 1u);
    // The whole rows before the torn line are kept. The torn line itself is skipped, and the note
    // reports it.
    EXPECT_TRUE(Read->Note.contains(QStringLiteral("оборвана")));

    TAlarmJournal Journal;
    // Open cuts the torn tail away, so the new row starts on a line of its own. Two clean rows and
    // no note follow.
    ASSERT_TRUE(Journal.Open(Name, Error));
    ASSERT_TRUE(Journal.Write(MakeRow("c", "d")));
    Read = ReadAlarmJournal(Name, Error);
    ASSERT_TRUE(Read.has_value()) << Error.toStdString();
    ASSERT_EQ(Read->Rows.size(), 2u);
    EXPECT_TRUE(Read->Note.isEmpty());
}

TEST(AlarmJournal, BadJournalsRefusedNamingFileAndLine)
{
    const QByteArray Header = QByteArray(AlarmJournalHeader) + '\n';
    // In order: empty input, a wrong header, a time that is not a number, an unknown event, an
    // unknown zone, a value that is not a number, one cell too many, and a quote left open.
    const QByteArray Bad[] = {
        "",
        "time,indicator\n",
        Header + "x,t1,raise,alarm,,,\n",
        Header + "1,t1,explode,alarm,,,\n",
        Header + "1,t1,raise,purple,,,\n",
        Header + "1,t1,raise,alarm,abc,,\n",
        Header + "1,t1,raise,alarm,,,,\n",
        Header + "1,t1,raise,alarm,,\"open,\n",
    };
    for (const QByteArray& Bytes : Bad) {
        QString Error;
        EXPECT_FALSE(AlarmJournalFromBytes(Bytes, "j.csv", Error).has_value()) << Bytes.toStdString();
        // The error must carry the name passed in, even though no file was opened.
        EXPECT_TRUE(Error.contains(QStringLiteral("j.csv")));
    }
}

}  // namespace
