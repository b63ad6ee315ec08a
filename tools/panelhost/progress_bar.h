// A progress bar on standard error, for long runs: how much of a flight is flown and how much is
// left, in the flight's time, and roughly how long that takes here. Drawn only when standard
// error is a terminal, at most a few times a second; quiet otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class ProgressBar {
public:
    // `duration_s`: the flight's length, which `total` frames cover.
    explicit ProgressBar(double duration_s);
    ~ProgressBar() { end(); }

    void update(int64_t done, int64_t total);
    // Clears the bar's line (before other messages, and at the end).
    void clear();
    void end() { clear(); }
    bool shown() const { return enabled_; }

private:
    bool enabled_;
    double duration_s_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point began_, last_;
};

// "1:05.3", "12:00.0", "1:02:03.0"
std::string flight_time_text(double seconds);
