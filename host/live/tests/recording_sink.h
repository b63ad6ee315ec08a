// A TokenSink that keeps every write, for comparing what receivers were given.
#pragma once

#include "framework/token_catalogue.h"
#include "host/panel/token_sink.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

struct TokenWrite {
    uint32_t token;
    TokenKind kind;
    uint64_t bits;      // a float's 64 bits, or the integer
    std::string text;

    bool operator==(const TokenWrite&) const = default;
};

inline void PrintTo(const TokenWrite& w, std::ostream* os) {
    *os << "0x" << std::hex << w.token << std::dec << " kind " << int(w.kind) << " bits 0x"
        << std::hex << w.bits << std::dec << " \"" << w.text << "\"";
}

inline TokenWrite number_write(uint32_t token, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return {token, TokenKind::Number, bits, {}};
}
inline TokenWrite integer_write(uint32_t token, uint32_t value) {
    return {token, TokenKind::Integer, value, {}};
}
inline TokenWrite text_write(uint32_t token, std::string text) {
    return {token, TokenKind::Text, 0, std::move(text)};
}

class RecordingSink final : public TokenSink {
public:
    std::vector<TokenWrite> writes;

    void number(uint32_t token, double value) override { writes.push_back(number_write(token, value)); }
    void integer(uint32_t token, uint32_t value) override {
        writes.push_back(integer_write(token, value));
    }
    void text(uint32_t token, std::string_view text) override {
        writes.push_back(text_write(token, std::string(text)));
    }
    // Writes the recorded values again, in order, into another sink.
    void replay(TokenSink& sink) const {
        for (const TokenWrite& w : writes) {
            double d;
            std::memcpy(&d, &w.bits, 8);
            switch (w.kind) {
                case TokenKind::Number: sink.number(w.token, d); break;
                case TokenKind::Integer: sink.integer(w.token, uint32_t(w.bits)); break;
                case TokenKind::Text: sink.text(w.token, w.text); break;
            }
        }
    }
};
