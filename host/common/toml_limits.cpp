#include "host/common/toml_limits.h"

#include <vector>

namespace {

// A lexical walk that knows just enough TOML: strings of the four kinds, comments, arrays and
// inline tables, and where a key is being written (at the start of a top-level line, in a
// table header, after '{' or ',' inside an inline table).
class Walk {
public:
    explicit Walk(std::string_view text) : s_(text) {}

    bool run(int* line, std::string* problem) {
        bool key = true;
        int parts = 1;
        for (; i_ < s_.size(); ++i_) {
            char c = s_[i_];
            if (c == '\n') {
                ++line_;
                if (open_.empty()) key = true, parts = 1;
            } else if (c == '#') {
                while (i_ + 1 < s_.size() && s_[i_ + 1] != '\n')
                    ++i_;
            } else if (c == '"' || c == '\'') {
                skip_string(c);
            } else if (key) {
                if (c == '.' && ++parts > kTomlMaxKeyParts)
                    return fail(
                        line, problem,
                        "a key of more than " + std::to_string(kTomlMaxKeyParts) + " dotted parts");
                if (c == '=') key = false, parts = 1;
                if (c == '}' && !open_.empty() && open_.back() == '{')
                    open_.pop_back(), key = false;
            } else if (c == '[' || c == '{') {
                open_.push_back(c);
                if (int(open_.size()) > kTomlMaxNesting)
                    return fail(line, problem,
                                "arrays and inline tables nested more than " +
                                    std::to_string(kTomlMaxNesting) + " deep");
                if (c == '{') key = true, parts = 1;
            } else if ((c == ']' || c == '}') && !open_.empty()) {
                open_.pop_back();
            } else if (c == ',' && !open_.empty() && open_.back() == '{') {
                key = true, parts = 1;
            }
        }
        return true;
    }

private:
    // From an opening quote to its closing one (three for multi-line strings); escapes only in
    // basic strings. An unclosed string ends the walk; the parser reports it.
    void skip_string(char quote) {
        bool triple = s_.substr(i_, 3) == std::string(3, quote);
        i_ += triple ? 3 : 1;
        for (; i_ < s_.size(); ++i_) {
            char c = s_[i_];
            if (c == '\n') ++line_;
            if (c == '\\' && quote == '"') {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '\n') ++line_;
                ++i_;
            } else if (c == quote && (!triple || s_.substr(i_, 3) == std::string(3, quote))) {
                // A multi-line string may end in up to two more quotes of its own.
                if (triple) {
                    i_ += 2;
                    while (i_ + 1 < s_.size() && s_[i_ + 1] == quote)
                        ++i_;
                }
                return;
            } else if (c == '\n' && !triple) {
                return;
            }
        }
    }

    bool fail(int* line, std::string* problem, std::string what) {
        *line = line_;
        *problem = std::move(what);
        return false;
    }

    std::string_view s_;
    size_t i_ = 0;
    int line_ = 1;
    std::vector<char> open_;
};

}  // namespace

bool check_toml_limits(std::string_view text, int* line, std::string* problem) {
    if (text.size() > kTomlMaxBytes) {
        *line = 1;
        *problem = "larger than " + std::to_string(kTomlMaxBytes) + " bytes";
        return false;
    }
    return Walk(text).run(line, problem);
}
