/*
 * Finds the running program's folder by reading the /proc/self/exe link and cutting it at the last
 * slash, and names the shared-object suffix.
 */
#include "host/common/program_dir.h"

#include <unistd.h>

#include <climits>

std::string program_dir() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string s(path, size_t(n));
    size_t slash = s.find_last_of('/');
    return slash == std::string::npos ? std::string() : s.substr(0, slash);
}

const char* module_suffix() { return ".so"; }
