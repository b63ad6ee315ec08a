// Work run in a child process: the child announces each step as it starts it and, at the end,
// sends its result and what it wrote; the parent waits at most a given time. A crash, a hang or
// an early exit inside the work then ends only the child, and the parent learns which step it
// happened in and how long it took.
//
// Native form (child_run_native.cpp): fork, the work runs in the copy of this process. Win32
// form (child_run_win32.cpp): this program is started again with the hidden command line
//   PROGRAM child-task HANDLE TASK ARGS...
// and its main hands that to child_task_main, which finds the task by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// The child's end of the conversation.
class ChildChannel {
public:
    explicit ChildChannel(intptr_t handle) : handle_(handle) {}
    // Tells the parent that the step `name` starts now.
    void step(const std::string& name);
    // Sends the work's result and what it wrote; the last message.
    void finish(int status, const std::string& out, const std::string& err);

private:
    void send(const std::string& bytes);
    intptr_t handle_;  // a file descriptor, or a Win32 HANDLE
};

// The work: its result, what it writes to `out` and `err`, its steps told through `channel`.
using ChildWork = int (*)(const std::vector<std::string>& args, ChildChannel& channel,
                          std::ostream& out, std::ostream& err);

struct ChildTask {
    const char* name;  // names the task on the Win32 child's command line
    ChildWork work;
};

struct ChildOutcome {
    enum Kind {
        kFinished,    // the work returned: status is its result
        kCrashed,     // status is the signal (native) or the exception code (Win32)
        kExited,      // the process ended without the work returning: status is its exit status
        kTimedOut,    // stopped after the time allowed
        kNotStarted,  // no child could be started: see reason
    };
    Kind kind = kNotStarted;
    int64_t status = 0;
    std::string step;         // the last step the child announced; empty for none
    double step_seconds = 0;  // how long that step had run when the child stopped
    double seconds = 0;       // how long the child ran
    std::string out, err;     // kFinished: what the work wrote
    std::string reason;       // kNotStarted: why
};

// Runs `task` with `args` in a child process and waits at most `timeout_seconds` for it.
ChildOutcome run_in_child(const ChildTask& task, const std::vector<std::string>& args,
                          double timeout_seconds);

// The Win32 child's side: `args` are the words after "child-task". Returns the exit status.
constexpr char kChildTaskCommand[] = "child-task";
int child_task_main(const std::vector<std::string>& args, const ChildTask* tasks, size_t count);

// A crash as messages name it: "signal 11, Segmentation fault"; "exception 0xC0000005, access
// violation".
std::string describe_crash(int64_t status);
