// Limits a TOML text must keep before it goes to the TOML parser, which descends recursively
// into nested arrays and inline tables (a deep enough nest overflows the stack) and slows down
// sharply with keys of many dotted parts. No file the host reads comes near them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kTomlMaxBytes = 1 << 20;
constexpr int kTomlMaxNesting = 32;   // arrays and inline tables inside one another
constexpr int kTomlMaxKeyParts = 16;  // a.b.c has 3

// False, with the 1-based line and the problem, when the text breaks a limit. Strings and
// comments are skipped, so brackets and dots inside them do not count.
bool check_toml_limits(std::string_view text, int* line, std::string* problem);
