/*
 * Writes one alarm-journal row as a CSV line onto a growing std::string. Numbers go through
 * std::to_chars and text cells through AppendCell, which quotes a cell when it must and, for the
 * user and note cells, guards a leading formula character.
 */
#include "historytool/JournalCsv.h"

#include <charconv>

namespace {

void AppendCell(std::string& Out, const QString& Text, bool Guard)
{
    std::string Cell = Text.toStdString();
    if (Guard && !Cell.empty() && std::string_view("=+-@").find(Cell.front()) != std::string_view::npos)
        Cell.insert(Cell.begin(), '\'');
    // A cell with no comma, quote, CR or LF is copied as is; any other cell is wrapped in quotes.
    if (Cell.find_first_of(",\"\r\n") == std::string::npos) {
        Out += Cell;
        return;
    }
    Out += '"';
    for (const char C : Cell) {
        // An inner quote is doubled, so a"b becomes "a""b".
        if (C == '"')
            Out += '"';
        Out += C;
    }
    Out += '"';
}

}  // namespace

void AppendJournalRow(std::string& Out, const THistoryJournalRow& Row)
{
    char Buffer[32];
    Out.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Row.TimeMs).ptr);
    Out += ',';
    AppendCell(Out, Row.Indicator, false);
    Out += ',';
    AppendCell(Out, Row.Event, false);
    Out += ',';
    AppendCell(Out, Row.Zone, false);
    Out += ',';
    // A row without a value leaves an empty cell between two commas.
    if (Row.Value)
        Out.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, *Row.Value).ptr);
    Out += ',';
    AppendCell(Out, Row.User, true);
    Out += ',';
    AppendCell(Out, Row.Note, true);
    Out += '\n';
}
