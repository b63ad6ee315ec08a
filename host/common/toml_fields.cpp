/*
 * Loads one TOML file and offers typed accessors that check each value's kind and range, turning
 * every problem into a ConfigError reading "FILE:LINE: problem". The constructor reads the file
 * through read_small_file and then parses it. Later calls take values from root() and report
 * through fail, which looks up the line of the value at fault.
 */
#include "host/common/toml_fields.h"

#include "host/common/file_read.h"

#include <cmath>
#include <sstream>

namespace {

// toml11's messages start "[error] toml::function: problem" and go on with a drawing of the
// line; the problem alone is kept.
std::string first_line_problem(const char* what) {
    std::string s(what);
    // e.g. "[error] toml::parse_key: expected a key" followed by a drawing becomes "expected a
    // key".
    s = s.substr(0, s.find('\n'));
    if (s.rfind("[error] ", 0) == 0) s = s.substr(8);
    if (s.rfind("toml::", 0) == 0) {
        size_t colon = s.find(": ");
        if (colon != std::string::npos) s = s.substr(colon + 2);
    }
    return s;
}

// A stream is used so a bound such as 0.5 prints as "0.5" rather than to_string's "0.500000".
std::string shown(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

TomlFields::TomlFields(const std::string& path) : path_(path) {
    std::string bytes, error;
    // The file is read whole under kMaxConfigFileBytes first, so a directory or an oversized file
    // fails before the parser sees it.
    if (!read_small_file(path, kMaxConfigFileBytes, &bytes, &error)) throw ConfigError(error);
    try {
        std::istringstream in(bytes);
        root_ = toml::parse(in, path);
    } catch (const toml::syntax_error& e) {
        // Syntax errors carry their own line and get the FILE:LINE form; other parse failures name
        // only the file.
        fail_line(int(e.location().line()), first_line_problem(e.what()));
    } catch (const std::exception& e) {
        throw ConfigError(path + ": " + first_line_problem(e.what()));
    }
}

int TomlFields::line_of(const toml::value& at) const { return int(at.location().line()); }

void TomlFields::fail_line(int line, const std::string& problem) const {
    throw ConfigError(path_ + ":" + std::to_string(line) + ": " + problem);
}

void TomlFields::fail(const toml::value& at, const std::string& problem) const {
    fail_line(line_of(at), problem);
}

void TomlFields::only_keys(const toml::value& table, std::initializer_list<const char*> allowed,
                           const std::string& what) const {
    if (!table.is_table()) fail(table, what + " must be a table");
    for (const auto& [key, value] : table.as_table()) {
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        // The line reported is that of the unknown key's value.
        if (!known) fail(value, "unknown key '" + key + "' in " + what);
    }
}

const toml::array& TomlFields::tables(const toml::value& table, const char* key) const {
    // A static empty array lets an absent key return a reference just as a present one does.
    static const toml::array kNone;
    if (!table.contains(key)) return kNone;
    const toml::value& v = table.at(key);
    // Every element is checked before returning, so callers may treat each item as a table.
    if (!v.is_array()) fail(v, std::string("'") + key + "' must be an array of tables ([[" + key + "]])");
    for (const toml::value& item : v.as_array())
        if (!item.is_table()) fail(item, std::string("each '") + key + "' must be a table");
    return v.as_array();
}

bool TomlFields::has(const toml::value& table, const char* key) const { return table.contains(key); }

const toml::value& TomlFields::at(const toml::value& table, const char* key) const {
    if (!table.contains(key)) fail(table, std::string("missing key '") + key + "'");
    return table.at(key);
}

int64_t TomlFields::integer(const toml::value& v, const char* what, int64_t min, int64_t max) const {
    if (!v.is_integer()) fail(v, std::string(what) + " must be a whole number");
    int64_t n = v.as_integer();
    if (n < min || n > max)
        fail(v, std::string(what) + " " + std::to_string(n) + " is out of range " + std::to_string(min) +
                    " to " + std::to_string(max));
    return n;
}

double TomlFields::number(const toml::value& v, const char* what, double min, double max) const {
    double n;
    // Integers are accepted and widened to double; fail never returns, so n is set on every path
    // that reaches the finiteness check.
    if (v.is_integer()) n = double(v.as_integer());
    else if (v.is_floating()) n = v.as_floating();
    else fail(v, std::string(what) + " must be a number");
    if (!std::isfinite(n)) fail(v, std::string(what) + " must be a finite number");
    // e.g. 2.5 checked against 0 to 1 gives "WHAT 2.5 is out of range 0 to 1".
    if (n < min || n > max)
        fail(v, std::string(what) + " " + shown(n) + " is out of range " + shown(min) + " to " + shown(max));
    return n;
}

std::string TomlFields::text(const toml::value& v, const char* what) const {
    if (!v.is_string()) fail(v, std::string(what) + " must be a string");
    return v.as_string().str;
}

bool TomlFields::boolean(const toml::value& v, const char* what) const {
    if (!v.is_boolean()) fail(v, std::string(what) + " must be true or false");
    return v.as_boolean();
}

void TomlFields::pair(const toml::value& v, const char* what, int64_t min, int64_t max, int64_t* a,
                      int64_t* b) const {
    // Each element goes through integer, so a bad element is reported at its own line with the
    // same range message.
    if (!v.is_array() || v.as_array().size() != 2)
        fail(v, std::string(what) + " must be an array of two whole numbers");
    *a = integer(v.as_array()[0], what, min, max);
    *b = integer(v.as_array()[1], what, min, max);
}
