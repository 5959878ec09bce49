#pragma once

#include <QByteArray>

#include <random>

// The payloads an indicator must refuse without harm, in turn: text, empty, NaN, 1e999, deep
// nesting, 1 MB, bad UTF-8, a number at the wrong field, and random bytes every other time.
class TGarbagePayloads {
public:
    explicit TGarbagePayloads(unsigned Seed) : FRandom(Seed) {}
    QByteArray Next();

private:
    QByteArray RandomBytes();

    std::mt19937 FRandom;
    int FTurn = 0;
};
