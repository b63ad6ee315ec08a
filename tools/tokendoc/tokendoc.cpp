// tokendoc: writes the token catalogue (framework/token_catalogue.h) as a Markdown page for panel
// builders, so the page in the packages always says what the modules read.
//
//   tokendoc FILE.md
#include "framework/token_catalogue.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const char* kind_text(TokenKind kind) {
    switch (kind) {
    case TokenKind::Number: return "number (64-bit float)";
    case TokenKind::Integer: return "integer (32-bit)";
    case TokenKind::Text: return "text";
    }
    return "number (64-bit float)";
}

// A table cell: the pipe would end the cell.
std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tokendoc FILE.md\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "# Token catalogue\n\n"
           "The simulation values the gauges read, by token number. A panel host, a script or a\n"
           "network feed sets them by number or by name; the kind is the form in which the gauges\n"
           "expect the value. A token not listed here is read as a number.\n\n"
           "| token | name | kind | unit | meaning |\n"
           "|---|---|---|---|---|\n";
    for (const TokenInfo& t : kTokenCatalogue) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%02X", unsigned(t.token));
        out << "| `" << number << "` | `" << cell(t.name) << "` | " << kind_text(t.kind) << " | "
            << cell(t.unit) << " | " << cell(t.meaning) << " |\n";
    }
    out.flush();
    if (!out) {
        std::cerr << "tokendoc: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
