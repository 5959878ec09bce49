#pragma once

#include <QString>

// A text the window shows, written in the source as UTF-8 (its Russian words), as Qt takes it.
inline QString Text(const char* Utf8)
{
    return QString::fromUtf8(Utf8);
}
