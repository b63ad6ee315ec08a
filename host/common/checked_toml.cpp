/*
 * Reads TOML input and reports every problem as a message tied to a line, never as an exception.
 * read_toml_file reads the text and passes it to parse_toml, which runs the limit check and then
 * toml11, turning any failure into one problem. Readers wrap each table in a Table: get and need
 * record every key asked for, and the typed readers convert a value and check its range.
 * report_unknown_keys, called once a table's reads are done, flags every key never asked for. All
 * problems collect in one shared Problems, which sorts them by line for output.
 */
#include "host/common/checked_toml.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "host/common/file_read.h"
#include "host/common/toml_limits.h"

namespace {

// toml11's message is several lines: "[error] toml::parse_x: what", the file, the line shown,
// and a pointer with a hint. Kept: what, and the hint.
std::string syntax_problem(const std::string& what) {
    // The first line holds the message, and later lines are scanned for a pointer line; the last
    // pointer found supplies the hint.
    std::istringstream lines(what);
    std::string first, line, hint;
    std::getline(lines, first);
    while (std::getline(lines, line)) {
        size_t at = line.find("^--- ");
        if (at == std::string::npos) at = line.find("^- ");
        // The hint is the text after the first space following the marker, so "   ^--- expected
        // newline" gives "expected newline".
        if (at != std::string::npos) hint = line.substr(line.find(' ', at) + 1);
    }
    // Strips "[error] " (8 characters) and then a "toml::name: " prefix, so "[error]
    // toml::parse_table: bad key" becomes "bad key".
    if (first.rfind("[error] ", 0) == 0) first.erase(0, 8);
    if (first.rfind("toml::", 0) == 0 && first.find(": ") != std::string::npos)
        first.erase(0, first.find(": ") + 2);
    return hint.empty() ? first : first + ": " + hint;
}

}  // namespace

void Problems::add(const Toml& at, std::string what) {
    add(line_of(at), std::move(what));
}

std::vector<std::string> Problems::messages(const std::string& file) {
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& [line, what] : list)
        out.push_back(line > 0 ? file + ":" + std::to_string(line) + ": " + what : file + ": " + what);
    return out;
}

std::optional<Toml> parse_toml(std::string_view text, const std::string& file, Problems& problems) {
    int limit_line = 0;
    std::string limit_problem;
    // The limits are checked before toml11 sees the text; a failure yields one problem at the
    // reported line and no parse at all.
    if (!check_toml_limits(text, &limit_line, &limit_problem)) {
        problems.add(limit_line, limit_problem);
        return std::nullopt;
    }
    try {
        std::istringstream in{std::string(text)};
        return toml::parse<toml::discard_comments, std::map, std::vector>(in, file);
    } catch (const toml::exception& e) {
        problems.add(int(e.location().line()), syntax_problem(e.what()));
    } catch (const std::exception& e) {
        problems.add(0, e.what());
    }
    return std::nullopt;
}

int line_of(const Toml& v) {
    return int(v.location().line());
}

const char* type_name(const Toml& v) {
    // Each name carries its article so that it fits "must be X, not a string".
    switch (v.type()) {
        case toml::value_t::boolean:
            return "a boolean";
        case toml::value_t::integer:
            return "an integer";
        case toml::value_t::floating:
            return "a float";
        case toml::value_t::string:
            return "a string";
        case toml::value_t::offset_datetime:
        case toml::value_t::local_datetime:
            return "a date and time";
        case toml::value_t::local_date:
            return "a date";
        case toml::value_t::local_time:
            return "a time";
        case toml::value_t::array:
            return "an array";
        case toml::value_t::table:
            return "a table";
        case toml::value_t::empty:
            break;
    }
    return "nothing";
}

std::string number_text(double v) {
    std::ostringstream s;
    // Default stream formatting, six significant digits: 400.0 gives "400", 0.1234567 gives
    // "0.123457".
    s << v;
    return s.str();
}

std::string in_quotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::string Table::path(std::string_view key) const {
    return name_.empty() ? std::string(key) : name_ + "." + std::string(key);
}

const Toml* Table::get(std::string_view key) {
    // The key is recorded as known even when it is absent, so report_unknown_keys never flags it;
    // value_ must be a table, which table_value ensures for nested tables.
    known_.emplace_back(key);
    const auto& table = value_.as_table();
    auto it = table.find(std::string(key));
    return it == table.end() ? nullptr : &it->second;
}

const Toml* Table::need(std::string_view key, std::string_view what) {
    const Toml* v = get(key);
    // Reported at the table's own line, since an absent key has no line of its own.
    if (v == nullptr) problems_.add(line(), path(key) + " is missing (" + std::string(what) + ")");
    return v;
}

void Table::report_unknown_keys() {
    // Each unknown key is reported at its own value's line.
    for (const auto& [key, v] : value_.as_table())
        if (std::find(known_.begin(), known_.end(), key) == known_.end())
            problems_.add(v, "unknown key " + path(key));
}

bool Table::number(const Toml& v, std::string_view key, const Range& r, double* out) {
    double x;
    // Integers are accepted and widened to double.
    if (v.is_integer())
        x = double(v.as_integer());
    else if (v.is_floating())
        x = v.as_floating();
    else
        return wrong_type(v, key, std::string("a number in ") + r.unit);
    // With Range{0, 10, "m", true}, 0 is refused and 0.001 accepted; the high end is always
    // inclusive.
    bool low_ok = r.low_open ? x > r.low : x >= r.low;
    // The isfinite test refuses nan and infinities; the message reads like "aircraft.heading 400
    // is out of range: 0 to 360 deg".
    if (!std::isfinite(x) || !low_ok || x > r.high) {
        problems_.add(v, path(key) + " " + number_text(x) +
                             " is out of range: " + (r.low_open ? "more than " : "") +
                             number_text(r.low) + " to " + number_text(r.high) + " " + r.unit);
        return false;
    }
    *out = x;
    return true;
}

bool Table::boolean(const Toml& v, std::string_view key, bool* out) {
    if (!v.is_boolean()) return wrong_type(v, key, "true or false");
    *out = v.as_boolean();
    return true;
}

bool Table::string(const Toml& v, std::string_view key, std::string* out) {
    if (!v.is_string()) return wrong_type(v, key, "a string");
    *out = v.as_string().str;
    return true;
}

bool Table::choice(const Toml& v, std::string_view key, std::initializer_list<const char*> words,
                   int* out) {
    std::string list;
    // Words {"on", "off"} give the list "\"on\" or \"off\"", used both in type and in value
    // messages.
    for (const char* w : words)
        list += (list.empty() ? "" : " or ") + in_quotes(w);
    if (!v.is_string()) return wrong_type(v, key, list);
    const std::string& s = v.as_string().str;
    // *out is the word's position in `words`, counting from 0.
    int i = 0;
    for (const char* w : words) {
        if (s == w) {
            *out = i;
            return true;
        }
        ++i;
    }
    problems_.add(v, path(key) + " " + in_quotes(s) + " is not " + list);
    return false;
}

bool Table::integer(const Toml& v, std::string_view key, int64_t min, int64_t max, int64_t* out) {
    if (!v.is_integer()) return wrong_type(v, key, "a whole number");
    const int64_t x = v.as_integer();
    if (x < min || x > max) {
        problems_.add(v, path(key) + " " + std::to_string(x) + " is out of range: " + std::to_string(min) +
                             " to " + std::to_string(max));
        return false;
    }
    *out = x;
    return true;
}

bool Table::pair(const Toml& v, std::string_view key, const char* what, int64_t min, int64_t max,
                 int64_t* a, int64_t* b) {
    if (!v.is_array() || v.as_array().size() != 2) return wrong_type(v, key, what);
    const auto& items = v.as_array();
    // Both items are checked even when the first fails, so each bad item gets its own problem.
    bool ok = integer(items[0], key, min, max, a);
    return integer(items[1], key, min, max, b) && ok;
}

bool Table::wrong_type(const Toml& v, std::string_view key, const std::string& wanted) {
    problems_.add(v, path(key) + " must be " + wanted + ", not " + type_name(v));
    return false;
}

const Toml* table_value(const Toml* v, std::string_view key, Problems& problems) {
    // An absent key passes through without a problem; need is what reports absence.
    if (v == nullptr) return nullptr;
    if (!v->is_table()) {
        problems.add(*v, std::string(key) + " must be a table, not " + type_name(*v));
        return nullptr;
    }
    return v;
}

std::optional<Toml> read_toml_file(const std::string& path, Problems& problems) {
    std::string text, error;
    if (!read_small_file(path, kTomlMaxBytes, &text, &error)) {
        const std::string prefix = "cannot read " + path + ": ";
        // The path is cut from the reader's error so it does not repeat, since messages() prefixes
        // the file: "cannot read a.toml: too big" becomes "cannot read: too big".
        problems.add(0, "cannot read: " + (error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error));
        return std::nullopt;
    }
    return parse_toml(text, path, problems);
}
