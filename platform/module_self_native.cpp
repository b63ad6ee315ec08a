// Native form: the module's file from the dynamic loader, the nonce from the clock and process.
#include "platform/module_self.h"

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

bool module_self_path(char* out, size_t capacity) {
    Dl_info info{};
    // Asking the loader about this function's own address names the file that holds this code, not
    // the program that loaded it.
    if (dladdr(reinterpret_cast<void*>(&module_self_path), &info) == 0 || info.dli_fname == nullptr)
        return false;
    size_t length = std::strlen(info.dli_fname);
    // The NUL counts toward the capacity, so a path of exactly capacity characters is refused.
    if (length + 1 > capacity) return false;
    std::memcpy(out, info.dli_fname, length + 1);
    return true;
}

uint32_t module_start_nonce() {
    static uint64_t calls = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec ticks{};
    clock_gettime(CLOCK_MONOTONIC, &ticks);
    uint64_t x = module_nonce_mix(uint64_t(now.tv_sec) * 1000000007ull ^ uint64_t(now.tv_nsec));
    x = module_nonce_mix(x ^ uint64_t(ticks.tv_nsec) ^ (uint64_t(getpid()) << 32));
    // The counter's address brings in where the module sits in memory, and the counter itself
    // separates calls made within one clock reading.
    x = module_nonce_mix(x ^ reinterpret_cast<uintptr_t>(&calls) ^ ++calls);
    return uint32_t(x ^ (x >> 32));
}
