// How far the host reads a module's records: every list and count in a module is taken as garbage
// beyond these limits. One set for the live host and for inspect.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kMaxImportEntries = 64;       // ImportTable entries before its end
constexpr size_t kMaxFailurePairs = 64;        // failure list pairs before key 0
constexpr size_t kMaxChildListLength = 4096;   // references in one child list
constexpr size_t kMaxTreeElements = 65536;     // elements in one tree
constexpr size_t kMaxMouseEntries = 1024;      // mouse list entries before its end
constexpr int32_t kMaxIconStates = 64;         // states of one icon
constexpr int32_t kMaxStringLength = 4096;     // characters of one string element's text
constexpr size_t kMaxNameLength = 256;         // gauge and named-variable names; longer ones are cut
