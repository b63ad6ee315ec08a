/*
 * Reads the raw token parts of a flight file from parsed TOML. read_token_values fills TokenValue
 * entries from a table, and read_token_list fills token numbers from an array. Each key goes
 * through read_token_key, and each value through read_token_value, which settles its kind and
 * checks it against the catalogue. Every bad entry adds a problem and is skipped, so the rest of
 * the table or array is still read.
 */
#include "host/world/raw_tokens_read.h"

#include <cstdint>
#include <optional>

#include "host/common/number_parse.h"
#include "host/common/western_text.h"

namespace {

constexpr size_t kMaxTextBytes = 255;  // what a text token holds, without its NUL

// A catalogue name wins; anything else is left to parse_token.
bool read_token_key(std::string_view key, uint32_t* out) {
    if (const TokenInfo* t = find_token(key)) {
        *out = t->token;
        return true;
    }
    return parse_token(key, out);
}

const char* kind_word(TokenKind kind) {
    switch (kind) {
        case TokenKind::Integer:
            return "an integer token";
        case TokenKind::Text:
            return "a text token";
        case TokenKind::Number:
            // Number leaves the switch, so the return below names it.
            break;
    }
    return "a float token";
}

// Always false, so a reader can report and return in one step.
bool wrong_type(Problems& problems, const Toml& v, const std::string& name, const char* wanted) {
    problems.add(v, name + " must be " + wanted + ", not " + type_name(v));
    return false;
}

bool read_token_value(const Toml& v, const std::string& name, Problems& problems, TokenValue* tv) {
    const TokenInfo* info = find_token(tv->token);
    // The kind: said outright, or taken from the catalogue and the value's TOML type.
    const Toml* value = &v;
    std::optional<TokenKind> said;
    if (v.is_table()) {
        static constexpr std::pair<const char*, TokenKind> kForms[] = {
            {"int", TokenKind::Integer}, {"float", TokenKind::Number}, {"text", TokenKind::Text}};
        const auto& t = v.as_table();
        for (const auto& [word, kind] : kForms) {
            // A table says a kind only when it has exactly one key and that key is int, float or
            // text. { int = 1, float = 2.0 } says none and is refused.
            if (t.size() == 1 && t.begin()->first == word) {
                said = kind;
                value = &t.begin()->second;
            }
        }
        if (!said) {
            problems.add(v, name +
                                " must be a value or one of { int = N }, { float = X }, "
                                "{ text = \"...\" }");
            return false;
        }
    }
    // The kind is taken in this order: said outright, then a string means Text, then the
    // catalogue's kind, then Number. An uncatalogued token given 3 becomes Number 3.0; a
    // catalogued integer token given "3" becomes Text and is refused below.
    TokenKind kind = said                 ? *said
                     : value->is_string() ? TokenKind::Text
                     : info != nullptr    ? info->kind
                                          : TokenKind::Number;
    if (info != nullptr && kind != info->kind) {
        problems.add(v, name + ": " + std::string(info->name) + " is " + kind_word(info->kind) +
                            ", not " + kind_word(kind));
        return false;
    }
    tv->kind = kind;
    switch (kind) {
        case TokenKind::Integer: {
            // The low 32-bit word: -2147483648 to 4294967295.
            if (!value->is_integer()) return wrong_type(problems, *value, name, "a whole number");
            int64_t i = value->as_integer();
            // Both signed and unsigned 32-bit values are taken and kept as their bit pattern: -1
            // is stored as 4294967295.
            if (i < INT32_MIN || i > int64_t(UINT32_MAX)) {
                problems.add(*value, name + " " + std::to_string(i) + " does not fit in 32 bits");
                return false;
            }
            tv->integer = uint32_t(i);
            return true;
        }
        case TokenKind::Number:
            // Whole numbers are accepted for float tokens: 3 becomes 3.0.
            if (value->is_integer())
                tv->number = double(value->as_integer());
            else if (value->is_floating())
                tv->number = value->as_floating();
            else
                return wrong_type(problems, *value, name, "a number");
            return true;
        case TokenKind::Text: {
            if (!value->is_string()) return wrong_type(problems, *value, name, "a string");
            std::string error;
            if (!utf8_to_western(value->as_string().str, &tv->text, &error)) {
                problems.add(*value, name + ": " + error);
                return false;
            }
            // The limit counts the bytes after conversion, not the UTF-8 bytes of the file.
            if (tv->text.size() > kMaxTextBytes) {
                problems.add(*value, name + " is " + std::to_string(tv->text.size()) +
                                         " bytes long; at most " + std::to_string(kMaxTextBytes));
                return false;
            }
            return true;
        }
    }
    // Reached only for a kind value outside the three.
    return false;
}

}  // namespace

void read_token_values(const Toml& v, const std::string& path, Problems& problems,
                       std::vector<TokenValue>* out) {
    // Anything but a table gives one problem and appends nothing.
    if (!v.is_table()) {
        problems.add(v, path + " must be a table of token = value, not " + type_name(v));
        return;
    }
    for (const auto& [key, value] : v.as_table()) {
        TokenValue tv;
        if (!read_token_key(key, &tv.token)) {
            problems.add(value, path + ": " + in_quotes(key) +
                                    " is neither a token of the catalogue nor a token number");
            continue;
        }
        // Messages name the value by path and key, as "event.tokens.NAME".
        if (read_token_value(value, path + "." + key, problems, &tv)) out->push_back(std::move(tv));
    }
}

void read_token_list(const Toml& v, const std::string& path, Problems& problems,
                     std::vector<uint32_t>* out) {
    if (!v.is_array()) {
        problems.add(v, path + " must be an array of token names or numbers, not " + type_name(v));
        return;
    }
    for (const Toml& e : v.as_array()) {
        uint32_t token = 0;
        bool ok = false;
        // A string goes by name or number, like a table key. An integer must be 0 to 4294967295;
        // negatives, floats and other types are problems.
        if (e.is_string()) {
            ok = read_token_key(e.as_string().str, &token);
        } else if (e.is_integer() && e.as_integer() >= 0 && e.as_integer() <= int64_t(UINT32_MAX)) {
            token = uint32_t(e.as_integer());
            ok = true;
        }
        if (!ok) {
            // Strings are shown quoted, other values in TOML form.
            std::string shown = e.is_string() ? in_quotes(e.as_string().str) : toml::format(e);
            problems.add(
                e, path + ": " + shown + " is neither a token of the catalogue nor a token number");
            continue;
        }
        out->push_back(token);
    }
}
