// Text for the gauges: bytes of the Windows Western code page (the degree sign is 0xB0), made
// from the UTF-8 that files and requests carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of a code page byte. The five bytes the code page leaves undefined map
// to the control characters of the same value, as Windows itself converts them.
uint32_t cp1252_to_unicode(uint8_t byte);

// Converts printable UTF-8 text to Western code page bytes. False, with *error saying why, when
// the text is not well-formed UTF-8, holds a control character, or holds a character the code
// page has no byte for.
bool utf8_to_western(std::string_view utf8, std::string* out, std::string* error);
