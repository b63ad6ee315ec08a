// Raw token values in flight files: `tokens = { name-or-number = value, ... }`, each value a
// number, a string, or { int = N }, { float = X }, { text = "..." } to say its kind outright, and
// `release = [name-or-number, ...]`. Tokens go by catalogue name or number; kinds are checked
// against the catalogue; texts become Windows Western code page bytes.
#pragma once

#include <string>
#include <vector>

#include "host/common/checked_toml.h"
#include "host/world/world.h"

// Appends the values of a tokens table to *out. `path` names the key in messages
// ("event.tokens"); every bad entry is a problem and is left out.
void read_token_values(const Toml& v, const std::string& path, Problems& problems,
                       std::vector<TokenValue>* out);

// Appends the tokens of a list to *out, in the same way.
void read_token_list(const Toml& v, const std::string& path, Problems& problems,
                     std::vector<uint32_t>* out);
