#pragma once

#include <cstdint>

// Stages of a JPEG decode or encode, as reported to TCodecProgress::JPEGProgress.
enum TProgressStage : std::uint8_t { psStarting, psRunning, psEnding };

// Where a codec reports how far it is; the service relays it to a progress bar.
class TCodecProgress {
public:
    virtual ~TCodecProgress() = default;
    virtual void JPEGProgress(TProgressStage Stage, int PercentDone) = 0;
};
