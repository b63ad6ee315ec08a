// Native form: the work runs in a forked copy of this process. The child reads nothing from the
// parent's input and writes nothing to its output (a module that prints cannot spoil a report);
// its standard error stays the parent's, so a sanitizer's report reaches the user.
#include "host/common/child_run.h"

#include "host/common/child_run_internal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <thread>

void ChildChannel::send(const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(int(handle_), p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the parent is gone: nobody to tell
        p += n;
        left -= size_t(n);
    }
}

namespace {

[[noreturn]] void be_the_child(const ChildTask& task, const std::vector<std::string>& args, int fd) {
    // A fault ends the child with its signal, as it would a process without handlers: a
    // sanitizer's own handler would turn it into an exit status and hide which signal it was.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(s, &plain, nullptr);
    int nothing = open("/dev/null", O_RDWR);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        if (nothing > STDERR_FILENO) close(nothing);
    }
    ChildChannel channel(fd);
    std::ostringstream out, err;
    int status = task.work(args, channel, out, err);
    channel.finish(status, out.str(), err.str());
    // No exit handlers, no flushing of buffers copied from the parent: they are the parent's.
    _exit(0);
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

ChildOutcome run_in_child(const ChildTask& task, const std::vector<std::string>& args,
                          double timeout_seconds) {
    ChildOutcome outcome;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        outcome.reason = std::string("no pipe: ") + std::strerror(errno);
        return outcome;
    }
    // What the parent has buffered is written once, by the parent.
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) {
        outcome.reason = std::string("no child process: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return outcome;
    }
    if (pid == 0) {
        close(fds[0]);
        be_the_child(task, args, fds[1]);
    }
    close(fds[1]);

    ChildMessages messages;
    bool finished = false, open_pipe = true, timed_out = false;
    while (open_pipe && !finished) {
        double left = timeout_seconds - since(start);
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, int(left * 1000) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[65536];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            open_pipe = false;
            continue;
        }
        messages.add(buffer, size_t(n));
        finished = messages.take(since(start), &outcome);
    }
    close(fds[0]);

    // The child ends right after its last message, or has ended; one that closed its end of the
    // pipe and goes on gets the rest of the time.
    int wait_status = 0;
    if (timed_out) kill(pid, SIGKILL);
    for (;;) {
        pid_t done = waitpid(pid, &wait_status, timed_out ? 0 : WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) break;
        if (!timed_out && since(start) >= timeout_seconds) {
            timed_out = !finished;
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    outcome.seconds = since(start);
    outcome.step_seconds = outcome.seconds - messages.step_started();
    if (finished) return outcome;
    if (timed_out) {
        outcome.kind = ChildOutcome::kTimedOut;
    } else if (WIFSIGNALED(wait_status)) {
        outcome.kind = ChildOutcome::kCrashed;
        outcome.status = WTERMSIG(wait_status);
    } else {
        outcome.kind = ChildOutcome::kExited;
        outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    }
    return outcome;
}

int child_task_main(const std::vector<std::string>&, const ChildTask*, size_t) {
    std::fprintf(stderr, "panelhost: %s is for the Win32 host's own use\n", kChildTaskCommand);
    return 2;
}

std::string describe_crash(int64_t status) {
    const char* name = strsignal(int(status));
    return "signal " + std::to_string(status) + (name != nullptr ? std::string(", ") + name : "");
}
