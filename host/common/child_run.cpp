// The parts of running work in a child that both forms share: the messages the child sends and
// the parent's reading of them.
//
// Messages, one after another on one pipe:
//   S NAME \n                       a step starts
//   F STATUS OUTSIZE ERRSIZE \n OUT ERR   the work's result and what it wrote (last)
#include "host/common/child_run.h"

#include "host/common/child_run_internal.h"

#include <cstdio>

void ChildChannel::step(const std::string& name) { send("S" + name + "\n"); }

void ChildChannel::finish(int status, const std::string& out, const std::string& err) {
    send("F" + std::to_string(status) + " " + std::to_string(out.size()) + " " +
         std::to_string(err.size()) + "\n" + out + err);
}

bool ChildMessages::take(double now, ChildOutcome* outcome) {
    for (;;) {
        size_t line_end = buffer_.find('\n');
        if (line_end == std::string::npos) return false;
        if (buffer_[0] == 'S') {
            outcome->step = buffer_.substr(1, line_end - 1);
            step_started_ = now;
            buffer_.erase(0, line_end + 1);
            continue;
        }
        if (buffer_[0] != 'F') {  // not ours: whatever it is, it ends the conversation
            buffer_.clear();
            return false;
        }
        long long status = 0;
        unsigned long long out_size = 0, err_size = 0;
        if (std::sscanf(buffer_.c_str() + 1, "%lld %llu %llu", &status, &out_size, &err_size) != 3)
            return false;
        if (buffer_.size() - (line_end + 1) < out_size + err_size) return false;
        outcome->kind = ChildOutcome::kFinished;
        outcome->status = status;
        outcome->out = buffer_.substr(line_end + 1, size_t(out_size));
        outcome->err = buffer_.substr(line_end + 1 + size_t(out_size), size_t(err_size));
        buffer_.clear();
        return true;
    }
}
