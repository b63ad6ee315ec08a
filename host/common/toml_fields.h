// Reading the project's TOML files (panels, scenarios) with clear messages: every problem is
// reported as "FILE:LINE: what is wrong", for syntax errors, unknown keys, wrong types and values
// out of range alike. The readers throw ConfigError; the loaders catch it and hand the message on.
#pragma once

#include <toml.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

struct ConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TomlFields {
public:
    // Parses the file; throws ConfigError for a file that cannot be read or is not TOML.
    explicit TomlFields(const std::string& path);

    const toml::value& root() const { return root_; }
    const std::string& path() const { return path_; }

    // "FILE:LINE: problem" for the place of `at`; throws it as a ConfigError.
    [[noreturn]] void fail(const toml::value& at, const std::string& problem) const;
    [[noreturn]] void fail_line(int line, const std::string& problem) const;
    int line_of(const toml::value& at) const;

    // A table's keys must all be among `allowed`.
    void only_keys(const toml::value& table, std::initializer_list<const char*> allowed,
                   const std::string& what) const;
    // The array of tables under `key` (empty when absent).
    const toml::array& tables(const toml::value& table, const char* key) const;

    bool has(const toml::value& table, const char* key) const;
    const toml::value& at(const toml::value& table, const char* key) const;  // required

    int64_t integer(const toml::value& v, const char* what, int64_t min, int64_t max) const;
    double number(const toml::value& v, const char* what, double min, double max) const;  // integers too
    std::string text(const toml::value& v, const char* what) const;
    bool boolean(const toml::value& v, const char* what) const;
    // An array of exactly two integers.
    void pair(const toml::value& v, const char* what, int64_t min, int64_t max, int64_t* a, int64_t* b) const;

private:
    std::string path_;
    toml::value root_;
};
