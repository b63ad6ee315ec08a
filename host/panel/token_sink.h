// Where token values go, one at a time: the session's token store, a feed datagram being written,
// a flight log. Writers (the world model, a feed receiver, a scenario's raw values) need not know
// which.
#pragma once

#include <cstdint>
#include <string_view>

class TokenSink {
public:
    // A 64-bit float.
    virtual void number(uint32_t token, double value) = 0;
    // A 32-bit integer in the value's low word, the high word 0.
    virtual void integer(uint32_t token, uint32_t value) = 0;
    // A text in the Windows Western code page.
    virtual void text(uint32_t token, std::string_view text) = 0;

protected:
    ~TokenSink() = default;
};
