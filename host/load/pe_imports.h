// The imports of a Windows module as the system loader laid it out in memory (an image: every
// address in its headers is an offset from its start): for one DLL it imports from, which
// functions, and where in the image the loader wrote each one's address (its import address
// table slot). A bounded walk: every address, count and name is checked against the image's
// size, so damaged headers give a message, never a read outside the image or a walk without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PeImport {
    std::string function;  // empty when imported by ordinal
    uint16_t ordinal = 0;  // when imported by ordinal
    size_t slot = 0;       // offset in the image of its address table slot (4 or 8 bytes)
};

// Every import from `dll` (compared without case); an empty list when the module imports
// nothing from it. False with *error when the import directory is not well formed.
bool pe_image_imports(const uint8_t* image, size_t image_size, const std::string& dll,
                      std::vector<PeImport>* out, std::string* error);

// The image's size as its headers give it (SizeOfImage); 0 when the headers are not those of a
// PE image. Reads at most the first `available` bytes.
size_t pe_image_size(const uint8_t* image, size_t available);
