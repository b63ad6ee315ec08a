// Win32 form: the module's file from the module handle that holds this code, the nonce from
// the clocks and the process.
#include "platform/module_self.h"

#include <windows.h>

bool module_self_path(char* out, size_t capacity) {
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&module_self_path), &self))
        return false;
    if (capacity == 0 || capacity > 0x7fffffff) return false;
    DWORD length = GetModuleFileNameA(self, out, DWORD(capacity));
    // A path that does not fit comes back cut, with its length equal to the capacity.
    return length != 0 && length < capacity;
}

uint32_t module_start_nonce() {
    static uint64_t calls = 0;
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    uint64_t x = module_nonce_mix((uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime) ^ uint64_t(counter.QuadPart));
    x = module_nonce_mix(x ^ (uint64_t(GetCurrentProcessId()) << 32) ^ GetTickCount());
    x = module_nonce_mix(x ^ reinterpret_cast<uintptr_t>(&calls) ^ ++calls);
    return uint32_t(x ^ (x >> 32));
}
