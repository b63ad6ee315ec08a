// What code inside a module asks the system about the module itself. Win32:
// module_self_win32.cpp; native: module_self_native.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

// The path of the file the module was loaded from, NUL-terminated in `out`. False when the
// system does not tell, or the path does not fit.
bool module_self_path(char* out, size_t capacity);

// A number that differs from one start of the module to the next, with high probability: the
// clock, the process and the module's place in memory mixed. Not for secrets.
uint32_t module_start_nonce();

// A finaliser of 64-bit hash functions, which the nonce uses: every input bit moves every
// output bit.
inline uint64_t module_nonce_mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}
