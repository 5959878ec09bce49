/*
 * Makes one headless application, then loads each libFuzzer input as a .jpg file through FuzzLoad.
 */
#include "FuzzLoad.h"

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
    FuzzInitialize(Argc, Argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    return FuzzLoad(Data, Size, ".jpg");
}
