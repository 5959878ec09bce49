// Feeds libFuzzer's inputs to the live payload reader: the first line is the field when it is a
// JSON Pointer (else the field is empty and the whole input is the payload). Every input must give
// a finite number or a fault, the same one each time, and a JSON payload must read the same when
// it is wrapped one level deeper. Anything else aborts.
#include "live/payload/PayloadValue.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fault(const char* What)
{
    std::fprintf(stderr, "payload reader fault: %s\n", What);
    std::abort();
}

bool Same(const TPayloadValue& A, const TPayloadValue& B)
{
    return A.Fault == B.Fault && (!A.Good() || std::memcmp(&A.Value, &B.Value, sizeof(double)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
    std::string_view Field;
    std::string_view Payload = Input;
    if (const std::size_t Line = Input.find('\n');
        Line != std::string_view::npos && IsJsonPointer(Input.substr(0, Line))) {
        Field = Input.substr(0, Line);
        Payload = Input.substr(Line + 1);
    }
    const TPayloadValue R = ParsePayload(Payload, Field);
    if (R.Good() && !std::isfinite(R.Value))
        Fault("a good value that is not finite");
    if (!Same(R, ParsePayload(Payload, Field)))
        Fault("two readings of one payload differ");
    if (Field.empty() || Payload.size() + 8 > PayloadMaxBytes)
        return 0;
    const std::string Wrapped = "{\"w\":" + std::string(Payload) + "}";
    const TPayloadValue Deeper = ParsePayload(Wrapped, "/w" + std::string(Field));
    // One level more may pass the depth limit; a payload that is blank or no JSON may make sound
    // JSON once wrapped ("1,\"x\":2"). Anything else reads the same.
    const bool Comparable =
        Deeper.Fault != TPayloadFault::TooDeep && R.Fault != TPayloadFault::Empty && R.Fault != TPayloadFault::NotJson;
    if (Comparable && !Same(R, Deeper))
        Fault("a payload read differently one level deeper");
    return 0;
}
