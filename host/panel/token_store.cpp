/*
 * Keeps token values as 8 raw bytes: tokens below kDirectTokens in a flat vector with a set flag
 * each, the others in a map capped at kMaxOtherTokens. Every setter encodes its value into the 8
 * bytes and goes through put, so the bound is checked in one place. Text tokens also own a slot in
 * the fixed-address text arena. Their value is that slot's address, and text() trusts the slot
 * only while the token still holds it.
 */
#include "host/panel/token_store.h"

#include "host/panel/text_arena.h"

#include <algorithm>
#include <cstring>

const char* token_kind_name(TokenKind kind) {
    switch (kind) {
        case TokenKind::Integer: return "a 32-bit integer";
        case TokenKind::Text: return "a text";
        // Number breaks out to the shared return, so any kind value not listed also reads as a
        // float.
        case TokenKind::Number: break;
    }
    return "a 64-bit float";
}

// All direct slots start as 8 zero bytes and unset.
TokenStore::TokenStore() : direct_(kDirectTokens, Value{}), direct_set_(kDirectTokens, false) {}

bool TokenStore::put(uint32_t token, const Value& value, std::string* error) {
    if (token < kDirectTokens) {
        direct_[token] = value;
        direct_set_[token] = true;
        return true;
    }
    auto it = others_.find(token);
    if (it != others_.end()) {
        it->second = value;
        return true;
    }
    // Overwriting an existing other token always succeeds; only a new token past the cap fails.
    if (others_.size() >= kMaxOtherTokens) {
        if (error != nullptr)
            *error = "more than " + std::to_string(kMaxOtherTokens) + " tokens above 0x3FF set";
        return false;
    }
    others_.emplace(token, value);
    return true;
}

bool TokenStore::set_number(uint32_t token, double value, std::string* error) {
    Value v;
    std::memcpy(v.data(), &value, 8);
    return put(token, v, error);
}

bool TokenStore::set_integer(uint32_t token, uint32_t value, std::string* error) {
    Value v{};
    // Stored little-endian byte by byte, whatever the host's order: 0x12345678 gives 78 56 34 12
    // 00 00 00 00.
    for (int i = 0; i < 4; ++i) v[size_t(i)] = uint8_t(value >> (8 * i));
    return put(token, v, error);
}

bool TokenStore::set_text(uint32_t token, std::string_view text, std::string* error) {
    std::string ignored;
    // Lets the checks below write their message without testing for null.
    if (error == nullptr) error = &ignored;
    if (text.size() >= kTextSlotSize) {
        *error = "text of " + std::to_string(text.size()) + " bytes is longer than " +
                 std::to_string(kTextSlotSize - 1);
        return false;
    }
    if (text.find('\0') != std::string_view::npos) {
        *error = "text holds a NUL byte";
        return false;
    }
    char* arena = text_arena(error);
    if (arena == nullptr) return false;
    auto slot = text_slots_.find(token);
    if (slot == text_slots_.end()) {
        if (text_slots_.size() >= kTextSlotCount) {
            *error = "more than " + std::to_string(kTextSlotCount) + " text tokens";
            return false;
        }
        // A new slot's index is the number of text tokens before it: the third text token gets
        // slot 2, at arena + 512.
        slot = text_slots_.emplace(token, text_slots_.size()).first;
    }
    char* at = arena + slot->second * kTextSlotSize;
    // The arena lies below 4 GiB, so the address fits the low word exactly. If put fails, the slot
    // stays assigned but its old text is left untouched.
    if (!set_integer(token, uint32_t(reinterpret_cast<uintptr_t>(at)), error)) return false;
    // Clearing the whole slot first leaves the text NUL-terminated, since it has at most 255
    // bytes.
    std::memset(at, 0, kTextSlotSize);
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return true;
}

TokenStore::Value TokenStore::read(uint32_t token) const {
    if (token < kDirectTokens) return direct_[token];
    auto it = others_.find(token);
    return it == others_.end() ? Value{} : it->second;
}

void TokenStore::refresh(ModuleVariable& variable) const {
    // Token 0 means the variable has no token; its bytes are left as they are.
    if (variable.token == 0) return;
    const Value value = read(uint32_t(variable.token));
    std::memcpy(variable.value.bytes, value.data(), 8);
}

std::string_view TokenStore::text(uint32_t token) const {
    auto slot = text_slots_.find(token);
    if (slot == text_slots_.end()) return {};
    Value v = read(token);
    uint32_t address = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
    const char* arena = text_arena(nullptr);
    const char* at = arena + slot->second * kTextSlotSize;
    // A text token later overwritten by set_number or set_integer no longer holds its slot's
    // address and reads as empty.
    if (arena == nullptr || address != uint32_t(reinterpret_cast<uintptr_t>(at))) return {};
    // strnlen is bounded by the slot size, so the read never runs into the next slot.
    return std::string_view(at, strnlen(at, kTextSlotSize));
}

std::vector<uint32_t> TokenStore::tokens_set() const {
    std::vector<uint32_t> list;
    for (uint32_t t = 0; t < kDirectTokens; ++t)
        if (direct_set_[t]) list.push_back(t);
    for (const auto& [token, value] : others_) list.push_back(token);
    // Map iteration order is unspecified, so the list is sorted to give token order.
    std::sort(list.begin(), list.end());
    return list;
}
