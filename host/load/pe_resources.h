// Finds a resource in the bytes of a Windows module file (PE, 32- or 64-bit) without loading it:
// the resource data directory, its three levels (type, name, language: the first language) and
// the data entry, mapped from its address in memory to its place in the file through the section
// table. Every offset, count and size read from the file is checked against the file's length
// and its section, so a truncated or damaged file gives a message, never a read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PeResource {
    size_t offset = 0;  // from the start of the file
    size_t size = 0;
};

enum class PeLookup { kFound, kAbsent, kMalformed };

// kFound: *out is the resource's bytes, within the file. kAbsent: a well-formed module without
// that resource. kMalformed: *error says what is wrong with the file.
PeLookup pe_find_resource(const uint8_t* file, size_t file_size, uint32_t type, uint32_t id,
                          PeResource* out, std::string* error);
