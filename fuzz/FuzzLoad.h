#pragma once

#include <cstddef>
#include <cstdint>

// Writes Data to a file with the given extension in a memory-backed folder, loads it through the
// picture service and aborts when the outcome is not sound (see LoadAndJudge).
int FuzzLoad(const std::uint8_t* Data, std::size_t Size, const char* Extension);

// A headless application for Qt's image code; made once per process.
void FuzzInitialize(int* Argc, char*** Argv);
