/*
 * Checks what a path names and reads a whole small file into memory. read_small_file first calls
 * is_regular_file, which tells a missing path apart from one that unusable_file_reason rejects. It
 * then reads in fixed chunks and stops as soon as the total would pass the caller's limit, so
 * every failure ends as one "cannot read PATH: reason" message.
 */
#include "host/common/file_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

std::string unusable_file_reason(const std::string& path, FileUse use) {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return "";
    if (std::filesystem::is_directory(status)) return "is a directory";
    if (std::filesystem::is_regular_file(status)) return "";
    if (use == FileUse::kStream && (std::filesystem::is_fifo(status) ||
                                    std::filesystem::is_character_file(status)))
        return "";
    return "is not a regular file";
}

std::string file_display_name(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return path;
    std::string last = path.substr(slash + 1);
    return last.empty() ? path : last;
}

bool is_regular_file(const std::string& path, std::string* error) {
    std::error_code code;
    // A plainly missing file makes exists return false without setting code, so the text for
    // ENOENT is used instead.
    if (!std::filesystem::exists(path, code)) {
        *error = "cannot read " + path + ": " + (code ? code.message() : std::string(std::strerror(ENOENT)));
        return false;
    }
    const std::string reason = unusable_file_reason(path, FileUse::kWholeFile);
    if (!reason.empty()) {
        *error = "cannot read " + path + ": it " + reason;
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
        // The check comes before the append, so out never grows past max_bytes; the limit is shown
        // in KiB, e.g. 1048576 >> 10 gives 1024.
        if (out->size() + n > max_bytes) {
            *error = "cannot read " + path + ": larger than " + std::to_string(max_bytes >> 10) + " KiB";
            ok = false;
            break;
        }
        out->append(buffer, n);
    }
    // fread returning 0 ends the loop both at end of file and on error; ferror tells the two
    // apart.
    if (ok && std::ferror(f)) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        ok = false;
    }
    std::fclose(f);
    return ok;
}
