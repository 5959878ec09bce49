/*
 * Keeps a running account of a multi-scan decode. Start must run first: it clears the state and
 * sets the budget from the picture's total blocks. Check then judges each new scan once, refusing
 * a first-time scan of a coefficient some earlier scan already coded, and adding the scan's
 * component blocks to the work done until that work passes the budget.
 */
#include "codecs/bands/JpegScanBound.h"

#include <algorithm>
#include <cstring>

void TJpegScanBound::Start(j_decompress_ptr Info)
{
    FLastScan = 0;
    FWork = 0;
    std::int64_t Blocks = 0;
    for (int C = 0; C < Info->num_components; ++C)
        Blocks += std::int64_t(Info->comp_info[C].width_in_blocks) * Info->comp_info[C].height_in_blocks;
    // A 1000×1000 grey picture has 125×125 = 15625 blocks, and 15625×256 = 4,000,000, which is
    // below the 4,194,304 floor, so its budget is the floor.
    FBudget = std::max(FloorBlockPasses, Blocks * PassesPerBlock);
    // Each byte set to -1 marks every coefficient of every component as not yet coded.
    std::memset(FCoded, -1, sizeof FCoded);
}

TJpegScanBound::TVerdict TJpegScanBound::Check(j_decompress_ptr Info, char* Reason, std::size_t ReasonSize)
{
    // Later monitor calls for a scan already judged return at once, so its blocks are counted only
    // once.
    if (Info->input_scan_number == FLastScan || Info->comps_in_scan <= 0)
        return vOk;
    FLastScan = Info->input_scan_number;
    // A sequential scan codes every coefficient of its components at full precision.
    const int First = Info->progressive_mode ? Info->Ss : 0;
    const int Last = Info->progressive_mode ? Info->Se : DCTSIZE2 - 1;
    const int High = Info->progressive_mode ? Info->Ah : 0;
    const int Low = Info->progressive_mode ? Info->Al : 0;
    std::int64_t Blocks = 0;
    for (int I = 0; I < Info->comps_in_scan; ++I) {
        const jpeg_component_info* Component = Info->cur_comp_info[I];
        const int Index = Component->component_index;
        if (Index < 0 || Index >= MAX_COMPONENTS)
            continue;
        // Ss and Se are clamped into the block's 64 coefficients before they index FCoded.
        for (int K = std::max(First, 0); K <= std::min(Last, DCTSIZE2 - 1); ++K) {
            // A first scan of a coefficient (no high bit position) comes once; refinements carry
            // on from the bit the previous scan ended at, which libjpeg checks itself.
            if (High == 0 && FCoded[Index][K] >= 0) {
                std::snprintf(Reason, ReasonSize, "скан %d снова кодирует коэффициент %d компоненты %d", FLastScan, K,
                              Index);
                return vRepeated;
            }
            FCoded[Index][K] = std::int8_t(Low);
        }
        Blocks += std::int64_t(Component->width_in_blocks) * Component->height_in_blocks;
    }
    FWork += Blocks;
    if (FWork > FBudget) {
        std::snprintf(Reason, ReasonSize, "на скане %d декодирование заняло бы больше %lld проходов по блокам",
                      FLastScan, static_cast<long long>(FBudget));
        return vTooMuchWork;
    }
    return vOk;
}
