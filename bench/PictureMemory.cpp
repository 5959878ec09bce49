#include "bench/PictureMemory.h"

#include "bench/BenchCommon.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

constexpr std::size_t LargePage = std::size_t(2) << 20;
constexpr std::size_t Chunk = std::size_t(4) << 20;  // as the loader asks for its rows' pages

// Rows [First, End): their pages asked for a chunk ahead, from the page holding the first row on,
// then each row written.
void WriteRows(unsigned char* Bits, std::size_t Stride, int First, int End)
{
    const std::size_t Page = std::size_t(sysconf(_SC_PAGESIZE));
    unsigned char* Asked = Bits + std::size_t(First) * Stride / Page * Page;
    unsigned char* const Last = Bits + std::size_t(End) * Stride;
    for (int Y = First; Y < End; ++Y) {
        unsigned char* Row = Bits + std::size_t(Y) * Stride;
        if (Row + Stride > Asked) {
            const std::size_t Length = std::min(Chunk, std::size_t(Last - Asked));
#ifdef MADV_POPULATE_WRITE
            madvise(Asked, Length, MADV_POPULATE_WRITE);
#endif
            Asked += Length;
        }
        std::memset(Row, Y & 0xFF, Stride);
    }
}

}  // namespace

double PictureMemorySeconds(int Width, int Height)
{
    const std::size_t Stride = (std::size_t(Width) * 3 + 3) & ~std::size_t(3);
    const std::size_t Length = Stride * std::size_t(Height);
    const double Start = WallSeconds();
    void* Address = mmap(nullptr, Length + LargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Address == MAP_FAILED)
        return -1;
    auto* Bits = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(Address) + LargePage - 1)
                                                  & ~(LargePage - 1));
#ifdef MADV_HUGEPAGE
    madvise(Bits, Length, MADV_HUGEPAGE);
#endif
    std::thread Lower([&] { WriteRows(Bits, Stride, Height / 2, Height); });
    WriteRows(Bits, Stride, 0, Height / 2);
    Lower.join();
    // A load's figure stops before its picture is freed.
    const double Seconds = WallSeconds() - Start;
    munmap(Address, Length + LargePage);
    return Seconds;
}
