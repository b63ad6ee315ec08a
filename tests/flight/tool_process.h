// The panelhost program run as people run it, from the flight tests: one run to its end with its
// output caught, or several side by side (a feed's sender and its receivers).
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace flight_test {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An empty folder of the scratch folder for this test.
inline fs::path fresh_folder(const std::string& name) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::path(SCRATCH_DIR) / (std::string(test->test_suite_name()) + "." + test->name()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A program started in the background, its output streams in files beside `log_base`.
class Process {
public:
    // `environment`: extra NAME=VALUE entries.
    Process(const std::vector<std::string>& args, const fs::path& log_base,
            const std::vector<std::string>& environment = {})
        : out_(log_base.string() + ".out"), err_(log_base.string() + ".err") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> strings = args;
        std::vector<char*> argv, envp;
        for (std::string& a : strings) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env(environment);
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const std::string& mine : environment)
                replaced = replaced || entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
            if (!replaced) env.push_back(entry);
        }
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            wait();
        }
    }
    // The exit status; -1 when it did not exit by itself.
    int wait() {
        if (pid_ <= 0) return -1;
        if (!waited_) {
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            waited_ = true;
        }
        return status_;
    }
    std::string out() const { return read_text(out_); }
    std::string err() const { return read_text(err_); }

private:
    std::string out_, err_;
    pid_t pid_ = -1;
    bool waited_ = false;
    int status_ = -1;
};

struct ToolRun {
    int status;
    std::string out, err;
};

// Runs panelhost with `args` to its end.
inline ToolRun panelhost(const std::vector<std::string>& args, const fs::path& log_base,
                         const std::vector<std::string>& environment = {}) {
    std::vector<std::string> all = {PANELHOST};
    all.insert(all.end(), args.begin(), args.end());
    Process p(all, log_base, environment);
    int status = p.wait();
    return {status, p.out(), p.err()};
}

// A run's log, a JSON value a line.
inline std::vector<nlohmann::json> read_log(const fs::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The names in a folder, sorted.
inline std::vector<std::string> folder_names(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace flight_test
