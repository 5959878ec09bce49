/*
 * Yields payloads in a repeating order from a seeded generator and a turn counter: fixed malformed
 * ones on even turns, random bytes on odd ones.
 */
#include "soak/GarbagePayloads.h"

namespace {

QByteArray Fixed(int Index)
{
    switch (Index) {
    case 0: return QByteArrayLiteral("высокое");
    case 1: return QByteArray();
    case 2: return QByteArrayLiteral("NaN");
    case 3: return QByteArrayLiteral("1e999");
    case 4: return QByteArray(100'000, '[') + QByteArray(100'000, ']');
    case 5: return QByteArray(1 << 20, '7');
    case 6: return QByteArrayLiteral("\xff\xfe\x31\x32\xc3");
    default: return QByteArrayLiteral("{\"w\": 5}");
    }
}

constexpr int FixedCount = 8;

}  // namespace

QByteArray TGarbagePayloads::RandomBytes()
{
    std::uniform_int_distribution<int> Length(0, 4096);
    std::uniform_int_distribution<int> Byte(0, 255);
    // Lengths run from 0 to 4096, so an empty payload can come up here too.
    QByteArray Out(Length(FRandom), Qt::Uninitialized);
    for (char& C : Out)
        C = char(Byte(FRandom));
    return Out;
}

QByteArray TGarbagePayloads::Next()
{
    const int Turn = FTurn++;
    if (Turn % 2 == 1)
        return RandomBytes();
    // Turn 0 gives fixed index 0, turn 2 gives index 1, and turn 16 gives index 0 again.
    return Fixed((Turn / 2) % FixedCount);
}
