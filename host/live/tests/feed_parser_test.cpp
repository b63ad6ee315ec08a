// The datagram reader: whole datagrams refused for their header, size or trailer; single token
// lines left out for their faults while the rest stand; and what the encoder writes read back.
#include "host/live/feed_encoder.h"
#include "host/live/feed_parser.h"
#include "recording_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The header holds the name, version 1, the sender as eight hex digits, the sequence and the
// frame. Single spaces separate the fields, and one newline ends the line.
const std::string kHeader = "panelfeed 1 0000002a 7 3\n";

// Passes the string's size, so embedded NUL bytes reach the parser.
DatagramFault parse(const std::string& d, ParsedDatagram* out) {
    return parse_datagram(d.data(), d.size(), out);
}

// A token line is the token, an optional :name, a kind letter (f, i or s) and a value. The trailer
// "end N" must count the token lines. Texts are read back through p->text(value). `named` records
// that the line carried a name.
TEST(FeedParser, ReadsHeaderAndValues) {
    auto p = std::make_unique<ParsedDatagram>();
    std::string d = kHeader +
                    "0x51:heading f 0x1.68p+6\n"
                    "0x2b i 1\n"
                    "0x2f:vor1_ident s \"SPL\"\n"
                    "0x13 s \"\"\n"
                    "end 4\n";
    ASSERT_EQ(parse(d, p.get()), DatagramFault::None);
    EXPECT_EQ(p->sender, 0x2au);
    EXPECT_EQ(p->sequence, 7u);
    EXPECT_EQ(p->frame, 3u);
    ASSERT_EQ(p->value_count, 4u);
    EXPECT_EQ(p->values[0].token, 0x51u);
    EXPECT_TRUE(p->values[0].named);
    EXPECT_EQ(p->values[0].number, 90.0);
    EXPECT_EQ(p->values[1].integer, 1u);
    EXPECT_EQ(p->text(p->values[2]), "SPL");
    EXPECT_EQ(p->text(p->values[3]), "");
    EXPECT_EQ(p->dropped_lines(), 0u);
}

// Faults that refuse the whole datagram are checked one after another against one reused
// ParsedDatagram. Anything not starting with the lower-case name is NotFeed. A version other than
// 1 is UnsupportedVersion. A header not split into exactly four well-spelled fields by single
// spaces is MalformedHeader. A missing, cut, miscounted or non-canonical trailer is Truncated.
TEST(FeedParser, WholeDatagramFaults) {
    const std::string good_line = "0x51 f 0x1p+0\n";
    std::string oversized = kHeader;
    while (oversized.size() + good_line.size() < feed::kMaxDatagramSize) oversized += good_line;
    oversized += "end 999\n";
    struct Case {
        const char* what;
        std::string datagram;
        DatagramFault fault;
    } cases[] = {
        {"empty", "", DatagramFault::NotFeed},
        {"other protocol", "GET / HTTP/1.1\r\n\r\n", DatagramFault::NotFeed},
        {"name in capitals", "PANELFEED 1 0000002a 7 3\nend 0\n", DatagramFault::NotFeed},
        {"binary", std::string("\0\x01\xff\n", 4), DatagramFault::NotFeed},
        {"newer version", "panelfeed 2 0000002a 7 3\nend 0\n", DatagramFault::UnsupportedVersion},
        {"version not a number", "panelfeed one 0000002a 7 3\nend 0\n", DatagramFault::MalformedHeader},
        {"short sender", "panelfeed 1 2a 7 3\nend 0\n", DatagramFault::MalformedHeader},
        {"negative sequence", "panelfeed 1 0000002a -7 3\nend 0\n", DatagramFault::MalformedHeader},
        {"sequence too big", "panelfeed 1 0000002a 4294967296 3\nend 0\n", DatagramFault::MalformedHeader},
        {"no frame", "panelfeed 1 0000002a 7\nend 0\n", DatagramFault::MalformedHeader},
        {"extra field", "panelfeed 1 0000002a 7 3 x\nend 0\n", DatagramFault::MalformedHeader},
        {"trailing space", "panelfeed 1 0000002a 7 3 \nend 0\n", DatagramFault::MalformedHeader},
        {"double space", "panelfeed  1 0000002a 7 3\nend 0\n", DatagramFault::MalformedHeader},
        {"carriage return", "panelfeed 1 0000002a 7 3\r\nend 0\n", DatagramFault::MalformedHeader},
        {"header only", "panelfeed 1 0000002a 7 3", DatagramFault::Truncated},
        {"header line only", kHeader, DatagramFault::Truncated},
        {"no trailer", kHeader + "0x51 f 0x1p+0\n", DatagramFault::Truncated},
        {"cut in a line", kHeader + "0x51 f 0x1p+0\n0x3d f 0x1.", DatagramFault::Truncated},
        {"trailer cut", kHeader + "0x51 f 0x1p+0\nend 1", DatagramFault::Truncated},
        {"count too high", kHeader + "0x51 f 0x1p+0\nend 2\n", DatagramFault::Truncated},
        {"count too low", kHeader + "0x51 f 0x1p+0\nend 0\n", DatagramFault::Truncated},
        {"count spelled badly", kHeader + "0x51 f 0x1p+0\nend 01\n", DatagramFault::Truncated},
        {"oversized", oversized, DatagramFault::Oversized},
    };
    auto p = std::make_unique<ParsedDatagram>();
    for (const Case& c : cases) EXPECT_EQ(parse(c.datagram, p.get()), c.fault) << c.what;
}

// Each faulty line sits between two good lines, under a trailer that counts all three. The
// datagram is therefore accepted, with exactly one line left out. Token 0 and unknown tokens are
// UnknownToken even when they carry a name. A catalogue token with another token's name is
// WrongName. A kind letter that differs from the catalogue's is WrongKind.
TEST(FeedParser, FaultyLinesAreLeftOutAndCounted) {
    // 65 bytes, one over the text bound.
    const std::string too_long = "\"" + std::string(65, 'x') + "\"";
    struct Case {
        const char* what;
        std::string line;
        LineFault fault;
    } cases[] = {
        {"decimal float", "0x51 f 90.0", LineFault::Malformed},
        {"no value", "0x51 f", LineFault::Malformed},
        {"empty line", "", LineFault::Malformed},
        {"two spaces", "0x51  f 0x1p+0", LineFault::Malformed},
        {"carriage return", "0x51 f 0x1p+0\r", LineFault::Malformed},
        {"kind unknown", "0x51 d 0x1p+0", LineFault::Malformed},
        {"name in capitals", "0x51:Heading f 0x1p+0", LineFault::Malformed},
        {"empty name", "0x51: f 0x1p+0", LineFault::Malformed},
        {"integer too big", "0x2b i 4294967296", LineFault::Malformed},
        {"text unquoted", "0x2f s SPL", LineFault::Malformed},
        {"text unterminated", "0x2f s \"SPL", LineFault::Malformed},
        {"token in decimal", "81 f 0x1p+0", LineFault::Malformed},
        {"unknown token", "0x99 f 0x1p+0", LineFault::UnknownToken},
        {"unknown named token", "0x99:heading f 0x1p+0", LineFault::UnknownToken},
        {"token 0", "0x0 f 0x0p+0", LineFault::UnknownToken},
        {"another token's name", "0x51:ias f 0x1p+0", LineFault::WrongName},
        {"integer for a float", "0x51 i 90", LineFault::WrongKind},
        {"float for an integer", "0x2b f 0x1p+0", LineFault::WrongKind},
        {"text for a float", "0x51 s \"90\"", LineFault::WrongKind},
        {"text over the bound", "0x2f s " + too_long, LineFault::TextTooLong},
    };
    auto p = std::make_unique<ParsedDatagram>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "end 3" includes the faulty line: lines left out still count toward the trailer.
        std::string d = kHeader + "0x3d f 0x1.4p+7\n" + c.line + "\n0x2b i 1\nend 3\n";
        ASSERT_EQ(parse(d, p.get()), DatagramFault::None);
        EXPECT_EQ(p->line_faults[size_t(c.fault)], 1u);
        EXPECT_EQ(p->dropped_lines(), 1u);
        ASSERT_EQ(p->value_count, 2u);  // the lines around it stand
        EXPECT_EQ(p->values[0].token, 0x3du);
        EXPECT_EQ(p->values[1].token, 0x2bu);
    }
}

// Keeps every datagram in the order the encoder hands them out, so a frame spread over several can
// be checked one by one.
struct Collected final : DatagramOut {
    std::vector<std::string> datagrams;
    void datagram(const char* data, size_t size) override { datagrams.emplace_back(data, size); }
};

// Every catalogue token with a value of its kind; texts at the bound and with escapes.
void write_catalogue(TokenSink& sink, int frame) {
    for (const TokenInfo& t : kTokenCatalogue) {
        switch (t.kind) {
            case TokenKind::Number: sink.number(t.token, std::sin(t.token + frame) * 1e3); break;
            // 0x80000000 + token puts every integer above 2^31, so the full unsigned range is read
            // back.
            case TokenKind::Integer: sink.integer(t.token, 0x80000000u + t.token); break;
            case TokenKind::Text:
                // Token 0x2f gets 64 bytes that each escape to four characters, the longest text
                // the bound allows. The other texts hold quotes, which are escaped, and a space,
                // which is not.
                sink.text(t.token, t.token == 0x2f ? std::string(64, '\xb0') : "\"A B\"");
                break;
        }
    }
}

// What the encoder writes reads back value for value, each datagram within the bound and
// complete on its own; and, read and written again, gives the same bytes.
TEST(FeedEncoder, FramesRoundTripThroughTheParser) {
    for (bool names : {false, true}) {
        SCOPED_TRACE(names ? "with names" : "without names");
        Collected out;
        FeedEncoder encoder(0xfeed0001, out, names);
        RecordingSink written;
        encoder.begin_frame(5);
        write_catalogue(written, 5);
        // `written` records the catalogue and then replays it into the encoder, so written.writes
        // is the reference list of values.
        written.replay(encoder);
        encoder.end_frame();
        EXPECT_EQ(encoder.skipped(), 0u);
        ASSERT_GE(out.datagrams.size(), 1u);

        RecordingSink read;
        auto p = std::make_unique<ParsedDatagram>();
        uint32_t sequence = 0;
        // A frame's datagrams carry sequences 0, 1, … from this new encoder, and each repeats the
        // sender and the frame number.
        for (const std::string& d : out.datagrams) {
            EXPECT_LE(d.size(), feed::kMaxDatagramSize);
            ASSERT_EQ(parse(d, p.get()), DatagramFault::None) << d;
            EXPECT_EQ(p->dropped_lines(), 0u);
            EXPECT_EQ(p->sender, 0xfeed0001u);
            EXPECT_EQ(p->sequence, sequence++);
            EXPECT_EQ(p->frame, 5u);
            Collected again;
            // A fresh encoder writes each parsed datagram again on its own. It must fit one
            // datagram whose token lines and trailer match the original byte for byte, which shows
            // there is one spelling per value.
            FeedEncoder rewrite(p->sender, again, names);
            rewrite.begin_frame(p->frame);
            for (size_t i = 0; i < p->value_count; ++i) {
                const FeedValue& v = p->values[i];
                // The comma operator sends each value both to `read`, which gathers the decoded
                // frame across datagrams, and to `rewrite`.
                if (v.kind == TokenKind::Number) read.number(v.token, v.number), rewrite.number(v.token, v.number);
                if (v.kind == TokenKind::Integer) read.integer(v.token, v.integer), rewrite.integer(v.token, v.integer);
                if (v.kind == TokenKind::Text) read.text(v.token, p->text(v)), rewrite.text(v.token, p->text(v));
            }
            // The rewrite starts at sequence 0: compare from the token lines on.
            rewrite.end_frame();
            ASSERT_EQ(again.datagrams.size(), 1u);
            EXPECT_EQ(again.datagrams[0].substr(again.datagrams[0].find('\n')), d.substr(d.find('\n')));
        }
        EXPECT_EQ(read.writes, written.writes);
        // Without names the catalogue fits one datagram; with them it spans two.
        EXPECT_EQ(out.datagrams.size(), names ? 2u : 1u);
    }
}

// Values receivers would drop are skipped at the encoder and counted, 5 of 6 here, so only the
// last value becomes a line.
TEST(FeedEncoder, SendsOnlyWhatReceiversAccept) {
    Collected out;
    FeedEncoder encoder(1, out, false);
    encoder.begin_frame(0);
    encoder.number(0x99, 1.0);                             // not in the catalogue
    encoder.integer(0x51, 90);                             // heading is a float
    encoder.number(0x2f, 1.0);                             // an identifier is a text
    encoder.text(0x2f, std::string(65, 'x'));              // over the bound
    encoder.text(0x2f, std::string("S\0L", 3));            // a NUL
    encoder.number(0x51, 90.0);
    encoder.end_frame();
    EXPECT_EQ(encoder.skipped(), 5u);
    ASSERT_EQ(out.datagrams.size(), 1u);
    // Sender 1 appears as 00000001 at sequence 0 and frame 0. 90.0 is written 0x1.68p+6, and "end
    // 1" counts the one line.
    EXPECT_EQ(out.datagrams[0], "panelfeed 1 00000001 0 0\n0x51 f 0x1.68p+6\nend 1\n");

    // A frame without tokens still goes out, with the next sequence number.
    encoder.begin_frame(1);
    encoder.end_frame();
    EXPECT_EQ(out.datagrams.back(), "panelfeed 1 00000001 1 1\nend 0\n");
}

}  // namespace
