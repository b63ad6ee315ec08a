// The panel's token values: 8 bytes per token, as the simulation hands them to gauges. A token
// that was never set reads as 8 zero bytes. The store is bounded: every token below
// kDirectTokens (all that the catalogue names) has its slot, and at most kMaxOtherTokens others
// can be set. Kinds are not checked here: the session checks them against the catalogue.
#pragma once

#include "framework/gauge_records.h"
#include "framework/token_catalogue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// "a 32-bit integer", "a text", "a 64-bit float".
const char* token_kind_name(TokenKind kind);

class TokenStore {
public:
    using Value = std::array<uint8_t, 8>;
    static constexpr uint32_t kDirectTokens = 0x400;
    static constexpr size_t kMaxOtherTokens = 1024;

    TokenStore();

    // Each false (and *error set) only when the token is a new one beyond the store's bound, or,
    // for text, when it is too long, holds a NUL, or no text slot can be had.
    // A 64-bit float.
    bool set_number(uint32_t token, double value, std::string* error = nullptr);
    // A 32-bit integer in the low word, the high word 0.
    bool set_integer(uint32_t token, uint32_t value, std::string* error = nullptr);
    // A text (bytes of the Windows Western code page, at most kTextSlotSize - 1 of them): the
    // value holds the text's address in its low word and 0 in its high word. Each text token
    // keeps one slot of the text arena, given out in order of first use, so the same script
    // gives the same addresses.
    bool set_text(uint32_t token, std::string_view text, std::string* error = nullptr);

    Value read(uint32_t token) const;
    // Brings a module variable record up to date: its 8 value bytes from its token (none for
    // token 0).
    void refresh(ModuleVariable& variable) const;
    // The text a text token refers to (empty when it holds none of ours).
    std::string_view text(uint32_t token) const;
    // Every token set so far, in token order.
    std::vector<uint32_t> tokens_set() const;

private:
    bool put(uint32_t token, const Value& value, std::string* error);

    std::vector<Value> direct_;
    std::vector<bool> direct_set_;
    std::unordered_map<uint32_t, Value> others_;
    std::unordered_map<uint32_t, size_t> text_slots_;
};
