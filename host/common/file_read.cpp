#include "host/common/file_read.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool is_regular_file(const std::string& path, std::string* error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = "cannot read " + path + ": it is a directory";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = "cannot read " + path + ": not a regular file";
        return false;
    }
    return true;
}

bool read_small_file(const std::string& path, size_t max_bytes, std::string* out, std::string* error) {
    if (!is_regular_file(path, error)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    out->clear();
    char buffer[65536];
    bool ok = true;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
        if (out->size() + n > max_bytes) {
            *error = "cannot read " + path + ": larger than " + std::to_string(max_bytes >> 10) + " KiB";
            ok = false;
            break;
        }
        out->append(buffer, n);
    }
    if (ok && std::ferror(f)) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        ok = false;
    }
    std::fclose(f);
    return ok;
}
