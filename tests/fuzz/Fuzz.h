#pragma once
// The entry point every fuzzing harness defines: libFuzzer calls it with each input it makes, the
// replay program (ReplayMain.cpp) with each file of a corpus. Bad input must end in the reader's
// own error (json::InputError, a false return), never a crash, a hang or another exception.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
