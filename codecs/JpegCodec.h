#pragma once

// The parts every use of libjpeg here shares: an error manager that turns libjpeg's fatal errors
// and data-losing warnings into a failed step, the codec structs that carry it, and progress.

#include "codecs/CodecProgress.h"
#include "codecs/bands/JpegScanBound.h"
#include "codecs/PictureFault.h"

#include <QString>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>

#include <jpeglib.h>

// ---------------------------------------------------------------------------------------------
// libjpeg reports a fatal error by calling error_exit, which must not return. Ours formats the
// reason and longjmps to the setjmp in RunStep. Every frame between RunStep and error_exit is
// either libjpeg's (C) or one of the step and callback functions of its users, which hold only
// raw pointers and integers, so skipping them releases nothing. Objects that own resources (the file,
// the image, the codec structs' cleanup) live in the C++ callers above RunStep, which turn a
// failed step into an exception after RunStep has returned normally.
// ---------------------------------------------------------------------------------------------

struct TErrorManager {
    jpeg_error_mgr Pub;  // first: libjpeg sees only this part
    std::jmp_buf Jump;
    int Code;                       // the message libjpeg failed with
    int Parms[8];                   // and its numbers
    char Message[JMSG_LENGTH_MAX];  // our own reason (UTF-8), when not libjpeg's
    TPictureFault Fault;
};

using TStep = void (*)(void* Context);

// Runs Step; false when libjpeg failed in it (Err then says why). The landing place of the error
// manager's longjmp: nothing in this frame changes between setjmp and longjmp.
bool RunStep(TErrorManager& Err, TStep Step, void* Context);

void InitErrorManager(TErrorManager& Err);
// Leaves libjpeg for the RunStep below with libjpeg's current message.
[[noreturn]] void ErrorExit(j_common_ptr Info);
// Why the failed step failed, in Russian.
QString Reason(const TErrorManager& Err);

// A codec struct with our error manager; destroying it is safe even when creation failed,
// because libjpeg only frees what a zeroed struct says was allocated.
template <class TInfo, void (*Destroy)(TInfo*)> struct TCodec {
    TInfo Info;
    TErrorManager Err;
    TCodec()
    {
        std::memset(&Info, 0, sizeof Info);
        InitErrorManager(Err);
        Info.err = &Err.Pub;
    }
    ~TCodec() { Destroy(&Info); }
    TCodec(const TCodec&) = delete;
    TCodec& operator=(const TCodec&) = delete;
};

using TDecompressor = TCodec<jpeg_decompress_struct, jpeg_destroy_decompress>;
using TCompressor = TCodec<jpeg_compress_struct, jpeg_destroy_compress>;

// ---- progress --------------------------------------------------------------------------------

struct TProgress {
    jpeg_progress_mgr Pub;  // first
    TCodecProgress* Service = nullptr;
    TJpegScanBound* Bound = nullptr;  // decoding only
    int Last = -1;
    std::exception_ptr Failure;  // a handler that threw; rethrown once libjpeg is left

    void Report(TProgressStage Stage, int Percent) noexcept
    {
        try {
            Service->JPEGProgress(Stage, Percent);
        } catch (...) {
            if (!Failure)
                Failure = std::current_exception();
        }
    }
};

void ProgressMonitor(j_common_ptr Info);

// Starting at construction, ending on every way out. The monitor judges a decoder's scans also
// when nobody watches the progress.
class TProgressScope {
public:
    TProgressScope(j_common_ptr Info, TCodecProgress* Service, TJpegScanBound* Bound = nullptr)
    {
        FProgress.Service = Service;
        FProgress.Bound = Bound;
        FProgress.Pub.progress_monitor = ProgressMonitor;
        Info->progress = &FProgress.Pub;
        if (Service)
            FProgress.Report(psStarting, 0);
    }
    ~TProgressScope()
    {
        if (FProgress.Service)
            FProgress.Report(psEnding, 0);
    }
    void Finished()
    {
        if (FProgress.Service && FProgress.Last < 100)
            FProgress.Report(psRunning, 100);
    }
    void RethrowHandlerFailure()
    {
        if (FProgress.Failure)
            std::rethrow_exception(FProgress.Failure);
    }

private:
    TProgress FProgress{};
};
