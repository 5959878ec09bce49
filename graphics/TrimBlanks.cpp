/*
 * Moves two indices inward past code units up to U+0020 and returns what lies between them; a text
 * made only of blanks comes back empty.
 */
#include "graphics/TrimBlanks.h"

QString TrimBlanks(const QString& Text)
{
    qsizetype First = 0;
    qsizetype Last = Text.size();
    while (First < Last && Text.at(First).unicode() <= 0x20)
        ++First;
    while (Last > First && Text.at(Last - 1).unicode() <= 0x20)
        --Last;
    return Text.mid(First, Last - First);
}
