// Feeds libFuzzer's inputs to the design reader. Every input is either refused with a message that
// names the file, or read into a design that writes out and reads back to the same bits and the
// same bytes. Anything else aborts.
#include "design/DesignFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Passed to both the reader and the writer; every refusal's message must contain it.
const QString FileName = QStringLiteral("fuzz.scope");

[[noreturn]] void Fault(const char* What)
{
    std::fprintf(stderr, "design reader fault: %s\n", What);
    std::abort();
}

// Compares only the first 10 bytes of each value. Unlike ==, this tells -0 from 0 and takes a NaN
// as equal to itself when the bits agree.
bool SameBits(long double A, long double B)
{
    return std::memcmp(&A, &B, 10) == 0;
}

// == decides first; the bit checks then catch range bounds and StaleAfter that == accepts although
// their bits differ. StaleAfter is checked only when A has a Source.
bool SameBits(const TIndicatorDesign& A, const TIndicatorDesign& B)
{
    return A == B && SameBits(A.Range.Min, B.Range.Min) && SameBits(A.Range.Max, B.Range.Max)
        && SameBits(A.Range.BegNeg, B.Range.BegNeg) && SameBits(A.Range.EndNeg, B.Range.EndNeg)
        && SameBits(A.Range.BegPos, B.Range.BegPos) && SameBits(A.Range.EndPos, B.Range.EndPos)
        && (!A.Source || SameBits(A.Source->StaleAfter, B.Source->StaleAfter));
}

// Indicators are compared pairwise in order, so the same indicators in another order count as a
// change.
bool SameBits(const TScopeDesign& A, const TScopeDesign& B)
{
    if (A.Picture != B.Picture || A.Indicators.size() != B.Indicators.size())
        return false;
    for (std::size_t I = 0; I < A.Indicators.size(); ++I)
        if (!SameBits(A.Indicators[I], B.Indicators[I]))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    TDesignError Error;
    const std::optional<TScopeDesign> Design = DesignFromBytes(Bytes, FileName, Error);
    if (!Design) {
        if (!Error.Message.contains(FileName))
            Fault("a refusal that does not name the file");
        // A refusal that names a key must also show it in its message.
        if (!Error.Key.isEmpty() && !Error.Message.contains(Error.Key))
            Fault("a refusal that does not name its key");
        return 0;
    }

    // The written bytes are never compared with the input, which need not be in the writer's form.
    // Only the design read from them must match.
    const std::optional<QByteArray> Written = DesignToBytes(*Design, FileName, Error);
    if (!Written)
        Fault("a design read cannot be written");
    const std::optional<TScopeDesign> Again = DesignFromBytes(*Written, FileName, Error);
    if (!Again)
        Fault("a written design cannot be read");
    if (!SameBits(*Again, *Design))
        Fault("a design changed on its way through a file");
    const std::optional<QByteArray> Rewritten = DesignToBytes(*Again, FileName, Error);
    // A second write of the read-back design must repeat the first byte for byte, so the output
    // depends on the design alone.
    if (!Rewritten || *Rewritten != *Written)
        Fault("the same design written twice differs");
    return 0;
}
