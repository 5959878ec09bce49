#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

struct TJsonMember;

// A strict JSON reader for the design files. Numbers keep their text, so a caller reads them at
// whatever precision it needs instead of through double. Internal to the library.
struct TJsonValue {
    enum TKind { jkNull, jkBool, jkNumber, jkString, jkArray, jkObject };

    TKind Kind = jkNull;
    bool Bool = false;
    std::string Number;  // the token as written
    QString String;
    std::vector<TJsonValue> Items;     // an array's
    std::vector<TJsonMember> Members;  // an object's, in file order

    const TJsonValue* Member(const QString& Key) const;
};

struct TJsonMember {
    QString Key;
    TJsonValue Value;
};

// What the reader refused: where, and in which key (dotted path with array indices,
// "indicators[2].source"; empty at the top level).
struct TJsonSyntaxError {
    QString Key;
    int Line = 0;
    int Column = 0;
    QString Problem;  // Russian
};

// Limits that keep a hostile file from taking the reader down.
inline constexpr int JsonMaxDepth = 64;
inline constexpr std::size_t JsonMaxNumberLength = 1000;

// Reads one JSON value spanning the whole text (blanks around it allowed, a UTF-8 byte order mark
// skipped). The text must be valid UTF-8; an object's keys must be unique. Strings keep lone
// surrogates written as \u escapes, so any QString survives a write and a read.
bool ParseJson(const char* Data, std::size_t Size, TJsonValue& Value, TJsonSyntaxError& Error);

// The Russian name of a value's type, for messages ("строка", "число", ...).
QString JsonKindName(TJsonValue::TKind Kind);
