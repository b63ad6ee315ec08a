// What a path names, checked before the host opens it, and reading a whole small file (a panel,
// a scenario, a background picture): a directory or a device given where a file of data belongs,
// a file too large or one that cannot be opened gets a clear reason instead of a read that
// throws, blocks or never ends.
#pragma once

#include <cstddef>
#include <string>

enum class FileUse {
    kWholeFile,  // read whole or mapped (a module, a panel): only a regular file will do
    kStream,     // read line by line (a script): a pipe or a terminal will do as well
};

// Why `path` cannot be used that way ("is a directory", "is not a regular file"); empty when it
// can, or when it does not exist or cannot be examined: the opener then gives the system's own
// reason.
std::string unusable_file_reason(const std::string& path, FileUse use);

// The last part of a path, for messages: "lampkey.so"; the path itself when that part is empty
// ("/tmp/").
std::string file_display_name(const std::string& path);

constexpr size_t kMaxConfigFileBytes = size_t(1) << 20;   // panels and scenarios
constexpr size_t kMaxPictureFileBytes = size_t(64) << 20; // background pictures

// False with *error ("cannot read PATH: reason") when the file cannot be had whole.
bool read_small_file(const std::string& path, size_t max_bytes, std::string* out, std::string* error);

// Whether a path names a regular file (or a link to one); *error says why not.
bool is_regular_file(const std::string& path, std::string* error);
