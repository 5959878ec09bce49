#pragma once

#include <QTimer>

// Gives the memory freed since the last turn back to the system every ten seconds. Payloads of
// up to a few hundred kilobytes come and go all day; after a burst of them the allocator keeps
// the freed blocks in its heap, and a panel that runs for weeks would keep the burst's high-water
// mark for good. Asking every ten seconds costs a fraction of a millisecond; asking for every
// block (a fixed mapping threshold) made each large payload a fresh mapping and slowed the reading
// of a flood several times over.
class TMemoryTrim {
public:
    TMemoryTrim();

private:
    QTimer FTimer;
};
