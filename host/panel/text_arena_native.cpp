/*
 * POSIX form of the text arena: one private anonymous mapping at the fixed address, tried at most
 * once per process. The pointer and the failure text are both static, so after a failure every
 * later call returns null with the same message and no retry.
 */
#include "host/panel/text_arena.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

char* text_arena(std::string* error) {
    static char* arena = nullptr;
    static std::string failure;
    if (arena == nullptr && failure.empty()) {
        void* wanted = reinterpret_cast<void*>(kTextArenaAddress);
        // MAP_FIXED_NOREPLACE fails rather than replacing a mapping already at that address.
        void* got = mmap(wanted, kTextArenaSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (got == wanted) {
            arena = static_cast<char*>(got);
        } else {
            // When the kernel returns a different address, errno holds no reason, so EEXIST is
            // reported.
            int reason = got == MAP_FAILED ? errno : EEXIST;
            // An older kernel takes the address as a hint only: give back what it chose.
            if (got != MAP_FAILED) munmap(got, kTextArenaSize);
            failure = "cannot reserve text memory at 0x10000000: " + std::string(std::strerror(reason));
        }
    }
    if (arena == nullptr && error != nullptr) *error = failure;
    return arena;
}
