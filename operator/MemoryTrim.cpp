/*
 * Calls malloc_trim(0) every ten seconds from a Qt timer.
 */
#include "operator/MemoryTrim.h"

#include <malloc.h>

TMemoryTrim::TMemoryTrim()
{
    QObject::connect(&FTimer, &QTimer::timeout, [] { malloc_trim(0); });
    FTimer.start(10000);
}
