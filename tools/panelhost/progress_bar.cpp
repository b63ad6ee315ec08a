/*
 * Draws a one-line progress bar on standard error and rewrites it in place with a carriage return
 * and an erase-to-end-of-line sequence. It also formats flight times as minutes, seconds and
 * tenths. The constructor checks once whether standard error is a terminal. update redraws at most
 * every 200 ms, but it always draws the first time and when done reaches total. clear erases the
 * line only if a bar is on it.
 */
#include "tools/panelhost/progress_bar.h"

#include <cmath>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define stderr_is_terminal() (_isatty(2) != 0)
#else
#include <unistd.h>
#define stderr_is_terminal() (isatty(2) != 0)
#endif

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

}  // namespace

std::string flight_time_text(double seconds) {
    // The negated test also catches NaN, because any comparison with NaN is false.
    if (!(seconds >= 0)) seconds = 0;
    // Rounds to tenths before splitting, so 59.96 gives 600 tenths and prints "1:00.0", not a
    // seconds field of 60.
    const long tenths = std::lround(seconds * 10);
    const long whole = tenths / 10, h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    char text[32];
    if (h > 0)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld.%ld", h, m, s, tenths % 10);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld.%ld", m, s, tenths % 10);
    return text;
}

ProgressBar::ProgressBar(double duration_s)
    : enabled_(stderr_is_terminal()), duration_s_(duration_s), began_(std::chrono::steady_clock::now()) {}

void ProgressBar::update(int64_t done, int64_t total) {
    if (!enabled_ || total <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    // done == total skips the throttle, so the finished state is always shown.
    if (drawn_ && done < total && now - last_ < kRedrawEvery) return;
    last_ = now;
    const double part = double(done) / double(total);
    const int filled = int(part * kBarWidth);
    std::string bar(size_t(filled), '#');
    bar.resize(kBarWidth, '.');
    const double spent = std::chrono::duration<double>(now - began_).count();
    std::string wait;
    if (part >= 0.02 && done < total) {  // too early, the guess is worth nothing
        // The estimate assumes a steady rate: 10 s spent at 25% gives 40 − 10 = 30 s left.
        const double remaining = spent / part - spent;
        wait = ", about " + std::to_string(long(std::ceil(remaining))) + " s to go";
    }
    std::fprintf(stderr, "\r[%s] %s flown, %s left%s\033[K", bar.c_str(),
                 flight_time_text(duration_s_ * part).c_str(),
                 flight_time_text(duration_s_ * (1 - part)).c_str(), wait.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::clear() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}
