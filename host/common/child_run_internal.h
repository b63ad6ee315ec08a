// Inside the child-run layer: the parent's reading of the child's messages.
#pragma once

#include "host/common/child_run.h"

#include <string>

class ChildMessages {
public:
    void add(const char* bytes, size_t size) { buffer_.append(bytes, size); }
    // Takes every whole message received so far into *outcome (each step with the time `now`,
    // seconds since the child started); true once the last message is in.
    bool take(double now, ChildOutcome* outcome);
    double step_started() const { return step_started_; }

private:
    std::string buffer_;
    double step_started_ = 0;
};
