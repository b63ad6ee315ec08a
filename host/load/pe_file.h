// A resource of a Windows module file (PE) read without loading the module: the file's sections
// are laid out at their addresses as the system loader lays them out, and the resource directory
// is walked by the same bounded walk as a loaded module's (pe_image.h). Every offset and size
// read from the file is checked, so a truncated or damaged file gives a message, never a read
// outside it. The build's checks read the DLLs' version resources with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class PeLookup { kFound, kAbsent, kMalformed };

// kFound: *bytes is the resource (numbered type and id, its first language). kAbsent: a
// well-formed module without it. kMalformed: *error says what is wrong with the file.
PeLookup pe_file_resource(const uint8_t* file, size_t file_size, uint32_t type, uint32_t id,
                          std::vector<uint8_t>* bytes, std::string* error);
