/*
 * Builds one CSV row with std::to_chars and appends it to the caller's buffer.
 */
#include "live/recording/RecordingFormat.h"

#include <charconv>

void AppendRecordingRow(std::string& Out, const TRecordingRow& Row)
{
    char Buffer[32];
    Out.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Row.TimeMs).ptr);
    Out += ',';
    const std::string Id = Row.Id.toStdString();
    // Inside a quoted id each quote is doubled, so a"b becomes "a""b".
    if (Id.find_first_of(",\"\r\n") == std::string::npos) {
        Out += Id;
    } else {
        Out += '"';
        for (const char C : Id) {
            if (C == '"')
                Out += '"';
            Out += C;
        }
        Out += '"';
    }
    Out += ',';
    // to_chars gives the shortest digits that read back exactly, with a point whatever the locale.
    if (Row.Value)
        Out.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, *Row.Value).ptr);
    Out += ',';
    Out += QualityToken(Row.Quality);
    Out += '\n';
}
