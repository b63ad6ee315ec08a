// A module's version resource: the record Windows keeps as resource type 16, number 1, which
// Explorer and the simulator's module list show (file and product version, product name, file
// description). The Win32 modules carry it as compiled by windres; the native modules carry the
// same bytes, written by `version_resource_write`, in their resource pack. One reader serves both.
//
// Layout (all little-endian, every block starts on a 4-byte boundary of the resource):
//   block   u16 length (bytes, without trailing padding), u16 value length, u16 type (0 binary,
//           1 text), key (UTF-16, NUL-terminated), padding, value, padding, child blocks
//   root    key "VS_VERSION_INFO", value the 52-byte fixed record (signature 0xFEEF04BD, file
//           and product version as four 16-bit numbers each, flags, system, file type)
//   children "StringFileInfo" holding one table keyed by language and code page ("040904b0")
//           whose blocks are name/text pairs; "VarFileInfo" holding "Translation"
// A text value's length counts UTF-16 units with the closing NUL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr uint32_t kResourceVersion = 16;   // RT_VERSION
constexpr uint32_t kVersionResourceId = 1;  // VS_VERSION_INFO

struct VersionInfo {
    std::array<uint16_t, 4> file_version{};     // major, minor, patch, build
    std::array<uint16_t, 4> product_version{};
    uint32_t file_type = 2;                     // 2: a DLL
    // The string table in file order: FileDescription, FileVersion, ProductName, ...
    std::vector<std::pair<std::string, std::string>> strings;  // UTF-8

    // The text of a string entry; empty when absent.
    std::string text(const std::string& key) const;
};

// "0.8.0.0"
std::string version_numbers_text(const std::array<uint16_t, 4>& numbers);

// Reads a version resource. Every length is checked against its enclosing block, so a damaged
// record gives a message, never a read outside `bytes`. Entries the reader does not know are
// skipped.
bool version_resource_read(const uint8_t* bytes, size_t size, VersionInfo* out,
                           std::string* error);

// Writes the resource: the fixed record (file system "NT Windows 32-bit", no flags), the string
// table under US English and UTF-16 ("040904b0") and the matching translation. Keys and values
// must be ASCII text.
std::vector<uint8_t> version_resource_write(const VersionInfo& info);
