// Rows of pixels copied into the frame: the unturned bitmap's copy, four pixels at a time with
// SSE2 (both the native and the Win32 build have it), one at a time elsewhere. An internal
// header of the draw layer.
#pragma once

#include "host/draw/image.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster_detail {

// The red, green and blue bytes of an Rgba read as one 32-bit word, and the alpha byte.
inline uint32_t colour_bits() {
    const Rgba colour{0xFF, 0xFF, 0xFF, 0};
    uint32_t word;
    std::memcpy(&word, &colour, 4);
    return word;
}

inline bool is_black(const Rgba& p) { return p.r == 0 && p.g == 0 && p.b == 0; }

// n pixels made opaque into `out`; with `see_through` the pure black ones are skipped and leave
// what lies beneath.
inline void copy_row(Rgba* out, const Rgba* in, int n, bool see_through) {
    int i = 0;
#if defined(__SSE2__)
    const uint32_t colour = colour_bits();
    const __m128i rgb = _mm_set1_epi32(int(colour));
    const __m128i alpha = _mm_set1_epi32(int(~colour));
    if (see_through) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i beneath = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            const __m128i black = _mm_cmpeq_epi32(_mm_and_si128(p, rgb), zero);
            const __m128i drawn = _mm_or_si128(p, alpha);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_or_si128(_mm_and_si128(black, beneath), _mm_andnot_si128(black, drawn)));
        }
    } else {
        for (; i + 4 <= n; i += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(p, alpha));
        }
    }
#endif
    for (; i < n; ++i)
        if (!(see_through && is_black(in[i]))) out[i] = {in[i].r, in[i].g, in[i].b, 255};
}

}  // namespace raster_detail
