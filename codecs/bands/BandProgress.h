#pragma once

#include "codecs/CodecProgress.h"

#include <exception>
#include <utility>

// Progress of work done in bands on several threads, reported to the service from the thread that
// started them; a handler that throws stops the bands, and its exception is passed on once they
// have.
class TBandProgress {
public:
    explicit TBandProgress(TCodecProgress* Service) : FService(Service) { Report(psStarting, 0); }
    ~TBandProgress() { Report(psEnding, 0); }
    TBandProgress(const TBandProgress&) = delete;
    TBandProgress& operator=(const TBandProgress&) = delete;

    // Percent only ever goes up; false once the handler has failed.
    bool Running(int Percent)
    {
        if (Percent > FLast) {
            FLast = Percent;
            Report(psRunning, Percent);
        }
        return !FFailure;
    }
    void RethrowHandlerFailure()
    {
        if (FFailure)
            std::rethrow_exception(std::exchange(FFailure, nullptr));
    }

private:
    void Report(TProgressStage Stage, int Percent) noexcept
    {
        if (!FService)
            return;
        try {
            FService->JPEGProgress(Stage, Percent);
        } catch (...) {
            if (!FFailure)
                FFailure = std::current_exception();
        }
    }

    TCodecProgress* FService;
    int FLast = -1;
    std::exception_ptr FFailure;
};
