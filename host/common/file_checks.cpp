/*
 * Classifies what a path names before it is opened, giving a short reason when a directory or
 * device stands where data is expected, and trims a path to its last part for messages.
 */
#include "host/common/file_checks.h"

#include <filesystem>
#include <system_error>

std::string unusable_file_reason(const std::string& path, FileUse use) {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return "";
    if (std::filesystem::is_directory(status)) return "is a directory";
    if (std::filesystem::is_regular_file(status)) return "";
    // Pipes and character devices pass only for line-by-line reading; under kWholeFile they fall
    // through to the general reason.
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
