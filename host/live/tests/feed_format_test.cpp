// The spelling of each value: what the writer puts, that the reader gives back the same bits,
// and that the reader refuses every other spelling.
#include "framework/feed_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using feed::Field;

// bits_of and from_bits copy the 8 bytes of a double to and from a uint64_t. Tests then compare
// exact bit patterns, which tell -0.0 from 0.0 and NaN payloads apart where == on doubles cannot.
uint64_t bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}
double from_bits(uint64_t b) {
    double v;
    std::memcpy(&v, &b, 8);
    return v;
}

// Writes v through put_float into 64 bytes. The EXPECT on out.ok flags a spelling that did not
// fit. The text is what was written up to out.at.
std::string float_text(double v) {
    char buffer[64];
    feed::TextOut out{buffer, buffer + sizeof buffer};
    feed::put_float(out, v);
    EXPECT_TRUE(out.ok);
    return std::string(buffer, out.at);
}

// The Field points into the string without copying, so the string must outlive it. Callers passing
// temporaries use the Field within the same full expression.
Field field(const std::string& s) { return Field{s.data(), s.size()}; }

// Each case is checked both ways: the writer must give exactly this text, and the reader must give
// back the same 64 bits. Finite values are written as a lower-case hex mantissa with no trailing
// zeros, followed by a signed decimal exponent. For example, 90 = 1.40625 × 2^6, and 0.40625 in
// hex is 0.68, so it is written 0x1p+6 with fraction .68, giving 0x1.68p+6. Subnormals keep a
// leading 0 and exponent -1022. A NaN other than the two plain quiet ones is written with its full
// bit pattern.
TEST(FeedFloat, SpellingsAreHexadecimalAndCanonical) {
    struct Case {
        uint64_t bits;
        const char* text;
    } cases[] = {
        {bits_of(1.0), "0x1p+0"},
        {bits_of(90.0), "0x1.68p+6"},
        {bits_of(-0.125), "-0x1p-3"},
        {bits_of(0.1), "0x1.999999999999ap-4"},
        {bits_of(0.0), "0x0p+0"},
        {bits_of(-0.0), "-0x0p+0"},
        {0x0000000000000001ull, "0x0.0000000000001p-1022"},   // the smallest subnormal
        {0x0008000000000000ull, "0x0.8p-1022"},
        {bits_of(std::numeric_limits<double>::min()), "0x1p-1022"},
        {bits_of(std::numeric_limits<double>::max()), "0x1.fffffffffffffp+1023"},
        {bits_of(std::numeric_limits<double>::infinity()), "inf"},
        {bits_of(-std::numeric_limits<double>::infinity()), "-inf"},
        {0x7ff8000000000000ull, "nan"},
        {0xfff8000000000000ull, "-nan"},
        {0x7ff0000000000001ull, "nan:7ff0000000000001"},   // signalling, payload 1
        {0xfff8000000000abcull, "nan:fff8000000000abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(float_text(from_bits(c.bits)), c.text);
        double back = 0;
        // ASSERT stops at the first unreadable text, since `back` would then mean nothing.
        ASSERT_TRUE(feed::read_float(field(c.text), &back));
        EXPECT_EQ(bits_of(back), c.bits);
    }
}

// Every bit pattern comes back exactly, and a finite value's text means that value to the C
// library's own reader of hexadecimal floats.
TEST(FeedFloat, RandomBitPatternsRoundTrip) {
    // The fixed seed makes the 200000 patterns the same on every run.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 200000; ++i) {
        uint64_t bits = random();
        // A third of the cases with the exponent at an edge: subnormal, largest, infinite/NaN.
        if (i % 3 == 1) bits &= ~(uint64_t(0x7ff) << 52);
        // i % 6 == 2 never meets i % 3 == 1, so the two edges don't overlap. With all exponent
        // bits set, the value is infinite when the 52 fraction bits are zero and a NaN otherwise.
        if (i % 6 == 2) bits |= uint64_t(0x7ff) << 52;
        std::string text = float_text(from_bits(bits));
        double back = 0;
        ASSERT_TRUE(feed::read_float(field(text), &back)) << text;
        ASSERT_EQ(bits_of(back), bits) << text;
        // Texts for infinities and NaNs are the feed's own words, so only finite values are
        // checked against strtod.
        if (std::isfinite(from_bits(bits))) {
            ASSERT_EQ(bits_of(std::strtod(text.c_str(), nullptr)), bits) << text;
        }
    }
}

// Every text here is refused. The list covers decimal forms, capitals, a trailing zero or an empty
// fraction, and exponents that are unsigned, padded or signed -0. It also covers a mantissa that
// is not normalised (0x2p+0 where 2 must be 0x1p+1), and subnormal or zero forms outside the ones
// the writer uses. Surrounding spaces, a nan: spelling for a value with its own word or for
// infinity, a short payload and an exponent out of range are refused too.
TEST(FeedFloat, OtherSpellingsAreRefused) {
    const char* refused[] = {
        "", "1.5", "90", "0x1.680p+6", "0x1.68P+6", "0X1.68p+6", "0x1.68p6", "0x1.68p+06",
        "0x1.68p", "0x1.p+0", "0x1p-0", "0x2p+0", "+0x1p+0", "0x1.fffffffffffff0p+0",
        "0x1p-1023", "0x1p+1024", "0x0p-1022", "0x0.8p-1021", "0x0.8p+0", "0x1.6Ap+6",
        "0x1.68p+6 ", " 0x1.68p+6", "nan:7ff8000000000000", "nan:7ff0000000000000",
        "nan:7ff000000000001", "-nan:fff0000000000001", "NaN", "Inf", "infinity", "--0x1p+0",
        "0x1p+99999",
    };
    for (const char* text : refused) {
        double v;
        EXPECT_FALSE(feed::read_float(field(text), &v)) << '"' << text << '"';
    }
}

// Decimals allow no leading zero and no sign, and must fit 32 bits. Token numbers are 0x plus
// lower-case hex with no leading zero, fitting 32 bits. Senders are exactly eight lower-case hex
// digits.
TEST(FeedIntegers, DecimalsTokensAndSenders) {
    uint32_t v = 0;
    EXPECT_TRUE(feed::read_decimal(field("0"), &v) && v == 0);
    EXPECT_TRUE(feed::read_decimal(field("4294967295"), &v) && v == 4294967295u);
    for (const char* bad : {"", "01", "-1", "+1", "4294967296", "99999999999", "1 ", "0x10"})
        EXPECT_FALSE(feed::read_decimal(field(bad), &v)) << bad;

    EXPECT_TRUE(feed::read_token_number(field("0x51"), &v) && v == 0x51);
    EXPECT_TRUE(feed::read_token_number(field("0xffffffff"), &v) && v == 0xffffffffu);
    for (const char* bad : {"0x", "51", "0x051", "0X51", "0x5A", "0x123456789", "0x-1"})
        EXPECT_FALSE(feed::read_token_number(field(bad), &v)) << bad;

    EXPECT_TRUE(feed::read_sender(field("00c0ffee"), &v) && v == 0xc0ffee);
    for (const char* bad : {"c0ffee", "000c0ffee", "00C0FFEE", "0000000g"})
        EXPECT_FALSE(feed::read_sender(field(bad), &v)) << bad;
}

// 512 bytes is enough for the longest text used here: 65 escaped bytes at four characters each,
// plus two quotes, is 262.
std::string text_spelling(const std::string& text) {
    char buffer[512];
    feed::TextOut out{buffer, buffer + sizeof buffer};
    feed::put_text(out, text.data(), text.size());
    return std::string(buffer, out.at);
}

// Printable ASCII stays as it is, space included, except the quote and the backslash. Those two,
// control bytes, DEL and bytes above 0x7f become \x and two lower-case hex digits; for example,
// '"' becomes \x22.
TEST(FeedText, EscapedSpellings) {
    struct Case {
        std::string text;
        const char* spelling;
    } cases[] = {
        {"SPL", "\"SPL\""},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"045\xb0", "\"045\\xb0\""},
        {"\"q\\", "\"\\x22q\\x5c\""},
        {"\t\n\x7f", "\"\\x09\\x0a\\x7f\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_spelling(c.text), c.spelling);
        char decoded[feed::kMaxTextSize];
        size_t size = 0;
        ASSERT_EQ(feed::read_text(field(c.spelling), decoded, &size), feed::TextRead::Ok);
        EXPECT_EQ(std::string(decoded, size), c.text);
    }
}

// Chunks bytes 1 to 255 into runs of at most 60 (1–60, 61–120, …, 241–255), each within the
// 64-byte text bound.
TEST(FeedText, EveryByteButNulRoundTrips) {
    for (int first = 1; first < 256; first += 60) {
        std::string text;
        for (int c = first; c < first + 60 && c < 256; ++c) text += char(c);
        char decoded[feed::kMaxTextSize];
        size_t size = 0;
        ASSERT_EQ(feed::read_text(field(text_spelling(text)), decoded, &size), feed::TextRead::Ok);
        EXPECT_EQ(std::string(decoded, size), text);
    }
}

// The bound counts decoded bytes: 65 'x' and 65 escaped bytes are both TooLong, though their
// spellings differ fourfold in length. The malformed cases are missing quotes, and escapes of
// printable characters, of NUL, in capitals or short. A bare quote, tab or high byte inside the
// quotes is also malformed.
TEST(FeedText, BoundAndMalformedSpellings) {
    char decoded[feed::kMaxTextSize];
    size_t size = 0;
    EXPECT_EQ(feed::read_text(field(text_spelling(std::string(64, 'x'))), decoded, &size),
              feed::TextRead::Ok);
    EXPECT_EQ(feed::read_text(field(text_spelling(std::string(65, 'x'))), decoded, &size),
              feed::TextRead::TooLong);
    EXPECT_EQ(feed::read_text(field(text_spelling(std::string(65, '\xb0'))), decoded, &size),
              feed::TextRead::TooLong);
    const char* malformed[] = {
        "SPL", "\"SPL", "SPL\"", "\"", "\"\\x41\"", "\"\\x00\"", "\"\\xB0\"", "\"\\x4\"",
        "\"\\x\"", "\"\\\"", "\"a\"b\"", "\"tab\there\"", "\"\xb0\"", "\"\\y41\"",
    };
    for (const char* text : malformed)
        EXPECT_EQ(feed::read_text(field(text), decoded, &size), feed::TextRead::Malformed) << text;
}

}  // namespace
