/*
 * Finds the program's folder on Windows from its own module file name.
 */
#include "host/common/program_dir.h"

#include <windows.h>

std::string program_dir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A result that fills the whole buffer means the name was cut short, so it is refused.
    if (n == 0 || n >= sizeof path) return {};
    std::string s(path, n);
    size_t slash = s.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : s.substr(0, slash);
}

const char* module_suffix() { return ".dll"; }
