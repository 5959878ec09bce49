#pragma once

#include <QString>

// Blanks and control characters (U+0000…U+0020) off both ends, as names and captions are taken.
// Other spaces, such as U+00A0, stay: unlike QString::trimmed, which would change what a file
// name points at.
QString TrimBlanks(const QString& Text);
