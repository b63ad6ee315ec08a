// TOML read with every key checked: the parsed document (toml11, tables with sorted keys so that
// problems of one line come out in a fixed order), problems collected with their lines instead
// of thrown, and a Table that hands out values by key, checks their types and ranges and reports
// the keys nobody asked for. Shared by the readers of panel files and flight files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <toml.hpp>
#include <utility>
#include <vector>

using Toml = toml::basic_value<toml::discard_comments, std::map, std::vector>;

struct Problems {
    std::vector<std::pair<int, std::string>> list;  // line, problem
    void add(int line, std::string what) { list.emplace_back(line, std::move(what)); }
    void add(const Toml& at, std::string what);
    // "FILE:LINE: problem", in line order.
    std::vector<std::string> messages(const std::string& file);
};

// Parses TOML text after checking the limits the parser needs (host/common/toml_limits.h);
// nothing, with the problem, when the text is not TOML.
std::optional<Toml> parse_toml(std::string_view text, const std::string& file, Problems& problems);

int line_of(const Toml& v);
const char* type_name(const Toml& v);  // "a string", "an integer", ...
std::string number_text(double v);     // as a person writes it: 400, -0.5, nan
std::string in_quotes(std::string_view s);

// Accepted numbers with their unit, for the messages.
struct Range {
    double low, high;
    const char* unit;
    bool low_open = false;  // the low end itself is refused
};

class Table {
public:
    // `name` prefixes keys in messages ("aircraft" gives "aircraft.heading"); "" at the top.
    Table(const Toml& table, std::string name, Problems& problems)
        : value_(table), name_(std::move(name)), problems_(problems) {}

    int line() const { return line_of(value_); }
    std::string path(std::string_view key) const;
    Problems& problems() { return problems_; }

    // The value of a key (null when absent), now known.
    const Toml* get(std::string_view key);
    // The same, and a problem at the table's line when absent; `what` says what it holds.
    const Toml* need(std::string_view key, std::string_view what);
    // A problem for every key that get and need were not asked for.
    void report_unknown_keys();

    // Readers: false (and a problem reported) when the value is not what the key takes.
    bool number(const Toml& v, std::string_view key, const Range& range, double* out);
    bool boolean(const Toml& v, std::string_view key, bool* out);
    bool string(const Toml& v, std::string_view key, std::string* out);
    // One of the words; *out is its index.
    bool choice(const Toml& v, std::string_view key, std::initializer_list<const char*> words,
                int* out);
    // A whole number in [min, max].
    bool integer(const Toml& v, std::string_view key, int64_t min, int64_t max, int64_t* out);
    // An array of exactly two whole numbers, each in [min, max]; `what` says what they are.
    bool pair(const Toml& v, std::string_view key, const char* what, int64_t min, int64_t max,
              int64_t* a, int64_t* b);
    bool wrong_type(const Toml& v, std::string_view key, const std::string& wanted);

private:
    const Toml& value_;
    std::string name_;
    Problems& problems_;
    std::vector<std::string> known_;
};

// A key's value that must be a table; null (and a problem) otherwise.
const Toml* table_value(const Toml* v, std::string_view key, Problems& problems);

// Calls read_one for each element of an array of tables ([[key]]), or reports a problem when the
// key holds something else.
template <typename F>
void each_table(const Toml* v, std::string_view key, Problems& problems, F&& read_one) {
    if (v == nullptr) return;
    const std::string written = "[[" + std::string(key) + "]] tables";
    if (!v->is_array()) {
        problems.add(*v, std::string(key) + " must be written as " + written + ", not " + type_name(*v));
        return;
    }
    for (const Toml& e : v->as_array()) {
        if (!e.is_table()) {
            problems.add(e, std::string(key) + " must be written as " + written + ", not " + type_name(e));
            continue;
        }
        read_one(e);
    }
}

// Reads a TOML file the host was given: a readable regular file of sensible size, parsed within
// the limits. Nothing, with the problem, otherwise.
std::optional<Toml> read_toml_file(const std::string& path, Problems& problems);
