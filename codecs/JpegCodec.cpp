#include "codecs/JpegCodec.h"

#include "codecs/JpegMessages.h"

#include <algorithm>

#include <jerror.h>

namespace {

// The class of fault the user is told for a codec's message.
TPictureFault FaultOf(int Code)
{
    switch (Code) {
    case JERR_NO_SOI: return TPictureFault::NotThisFormat;
    case JERR_INPUT_EOF:
    case JERR_INPUT_EMPTY:
    case JWRN_JPEG_EOF: return TPictureFault::CutShort;
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_J_COLORSPACE: return TPictureFault::UnsupportedColour;
    case JERR_BAD_PRECISION:
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL: return TPictureFault::UnsupportedVariant;
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
    case JERR_OUT_OF_MEMORY: return TPictureFault::TooLarge;
    case JERR_FILE_READ: return TPictureFault::Unreadable;
    default: return TPictureFault::Damaged;
    }
}

[[noreturn]] void ExitWithError(j_common_ptr Info)
{
    auto* Err = reinterpret_cast<TErrorManager*>(Info->err);
    // libjpeg's own text is English: the code and numbers are kept for ours.
    Err->Code = Info->err->msg_code;
    std::memcpy(Err->Parms, Info->err->msg_parm.i, sizeof Err->Parms);
    Err->Message[0] = '\0';
    Err->Fault = FaultOf(Info->err->msg_code);
    std::longjmp(Err->Jump, 1);
}

// Warnings that mean pixels were lost or made up: a picture with them must not pass as loaded.
bool IsDataLossWarning(int Code)
{
    switch (Code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL: return true;
    default: return false;
    }
}

// Bytes between the end of a scan's data and the next marker mean the decoder stopped reading the
// scan early: its data was damaged and pixels were lost. Before the first scan they are only
// padding between header segments.
bool IsLostScanData(j_common_ptr Info)
{
    return Info->err->msg_code == JWRN_EXTRANEOUS_DATA && Info->is_decompressor
        && reinterpret_cast<j_decompress_ptr>(Info)->input_scan_number > 0;
}

void EmitMessage(j_common_ptr Info, int Level)
{
    // A progression that contradicts itself leaves the decoder guessing which bits hold.
    if (Level < 0
        && (IsDataLossWarning(Info->err->msg_code) || IsLostScanData(Info)
            || Info->err->msg_code == JWRN_BOGUS_PROGRESSION))
        ExitWithError(Info);
    // Trace output and harmless warnings (extra bytes between markers, odd JFIF versions) are dropped.
}

}  // namespace

void ErrorExit(j_common_ptr Info)
{
    ExitWithError(Info);
}

bool RunStep(TErrorManager& Err, TStep Step, void* Context)
{
    if (setjmp(Err.Jump) != 0)
        return false;
    Step(Context);
    return true;
}

void InitErrorManager(TErrorManager& Err)
{
    jpeg_std_error(&Err.Pub);
    Err.Pub.error_exit = ErrorExit;
    Err.Pub.emit_message = EmitMessage;
    Err.Code = 0;
    std::memset(Err.Parms, 0, sizeof Err.Parms);
    Err.Message[0] = '\0';
    Err.Fault = TPictureFault::Damaged;
}

QString Reason(const TErrorManager& Err)
{
    if (Err.Message[0] != '\0')
        return QString::fromUtf8(Err.Message);
    return JpegMessageText(Err.Code, Err.Parms);
}

// Each scan of a multi-scan file is a pass over the picture, and a repeated scan of end-of-block
// runs costs a few hundred bytes: half a megabyte of them held an 8192 x 8192 load for minutes.
void ProgressMonitor(j_common_ptr Info)
{
    auto* P = reinterpret_cast<TProgress*>(Info->progress);
    if (P->Bound) {
        auto* Err = reinterpret_cast<TErrorManager*>(Info->err);
        const TJpegScanBound::TVerdict Verdict =
            P->Bound->Check(reinterpret_cast<j_decompress_ptr>(Info), Err->Message, sizeof Err->Message);
        if (Verdict != TJpegScanBound::vOk) {
            Err->Fault = Verdict == TJpegScanBound::vRepeated ? TPictureFault::Damaged : TPictureFault::TooLarge;
            std::longjmp(Err->Jump, 1);
        }
    }
    if (!P->Service)
        return;
    const long Limit = std::max(1L, P->Pub.pass_limit);
    const int Passes = std::max(1, P->Pub.total_passes);
    const long long Done = P->Pub.completed_passes * 100LL + P->Pub.pass_counter * 100LL / Limit;
    // libjpeg revises its estimate of a progressive file's passes upwards; keep the bar going forward.
    const int Percent = int(std::clamp<long long>(Done / Passes, 0, 100));
    if (Percent <= P->Last)
        return;
    P->Last = Percent;
    P->Report(psRunning, Percent);
    if (P->Failure)
        ErrorExit(Info);  // leaves libjpeg; the caller rethrows the handler's own exception
}
