#pragma once

// The value of one hexadecimal digit, either case; -1 for any other character. JSON's \u escapes
// and a URL's %XX read their digits through it.
constexpr int HexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}
