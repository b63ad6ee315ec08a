// Reading a whole small file (a panel, a scenario, a background picture) with a clear message for
// everything that is not a readable regular file of sensible size: a directory, a device, a file
// too large, one that cannot be opened.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kMaxConfigFileBytes = size_t(1) << 20;   // panels and scenarios
constexpr size_t kMaxPictureFileBytes = size_t(64) << 20; // background pictures

// False with *error ("cannot read PATH: reason") when the file cannot be had whole.
bool read_small_file(const std::string& path, size_t max_bytes, std::string* out, std::string* error);

// Whether a path names a regular file (or a link to one); *error says why not.
bool is_regular_file(const std::string& path, std::string* error);
