// Win32 form: this program started again with the hidden command line
//   PROGRAM child-task HANDLE TASK ARGS...
// where HANDLE is the inherited write end of the pipe to the parent. The child's standard input
// and output are NUL; its standard error is the parent's. A crash ends the child with the
// exception code as its exit status, without the system's crash dialog or debugger.
#include "host/common/child_run.h"

#include "host/common/child_run_internal.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Writes until every byte is sent; a failed or zero-byte write ends the message silently.
void ChildChannel::send(const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        DWORD n = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle_), p, DWORD(left), &n, nullptr) || n == 0)
            return;  // the parent is gone: nobody to tell
        p += n;
        left -= n;
    }
}

namespace {

// One argument as the C run time's command-line parser reads it back.
std::string quoted(const std::string& arg) {
    // An argument with no space, tab or quote passes as it is; an empty one must be quoted to
    // arrive as an empty argument.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    // Backslashes are doubled only before a quote: a\"b becomes "a\\\"b", the backslash turned
    // into three so the quote stays literal.
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes are doubled so that the closing quote is not escaped.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A duplicate that can be inherited leaves the flags of the original standard handle untouched;
// null means there is none.
HANDLE inheritable(HANDLE h) {
    HANDLE copy = nullptr;
    if (h == nullptr || h == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// The exception code becomes the exit status, which the parent reads with GetExitCodeProcess and
// reports as kCrashed.
LONG WINAPI end_with_the_exception(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

ChildOutcome run_in_child(const ChildTask& task, const std::vector<std::string>& args,
                          double timeout_seconds) {
    ChildOutcome outcome;
    char program[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    // A length equal to the buffer size means the path was cut short.
    if (length == 0 || length >= sizeof program) {
        outcome.reason = "cannot find this program's own file";
        return outcome;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        outcome.reason = "no pipe";
        return outcome;
    }
    // Only the write end is passed to the child.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE error_copy = inheritable(GetStdHandle(STD_ERROR_HANDLE));

    // The write end's numeric value goes on the command line; an inherited handle has the same
    // value in the child, where child_task_main parses it back.
    std::string command = quoted(program) + " " + kChildTaskCommand + " " +
                          std::to_string(reinterpret_cast<uintptr_t>(write_end)) + " " +
                          quoted(task.name);
    for (const std::string& a : args) command += " " + quoted(a);
    // CreateProcessA needs a writable command line, hence the copy.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = nothing;
    startup.hStdError = error_copy != nullptr ? error_copy : nothing;
    PROCESS_INFORMATION process{};
    // Flushed so that the parent's buffered output appears before anything the child writes to the
    // shared standard error.
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    BOOL started = CreateProcessA(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
    // Once the child's copy is the only write end, PeekNamedPipe fails when the child ends, which
    // is how the loop sees the end.
    CloseHandle(write_end);  // the child holds the only write end now
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (error_copy != nullptr) CloseHandle(error_copy);
    if (!started) {
        outcome.reason = "cannot start " + std::string(program);
        CloseHandle(read_end);
        return outcome;
    }
    CloseHandle(process.hThread);

    ChildMessages messages;
    bool finished = false, exited = false, timed_out = false;
    while (!finished) {
        DWORD available = 0;
        // Peeking, not reading, keeps the loop from blocking on a child that sends nothing.
        bool pipe_open = PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) != 0;
        if (available > 0) {
            char buffer[65536];
            DWORD n = 0;
            // At most what is available is read, so ReadFile returns at once.
            if (!ReadFile(read_end, buffer, available < sizeof buffer ? available : sizeof buffer,
                          &n, nullptr) || n == 0)
                break;
            messages.add(buffer, n);
            finished = messages.take(since(start), &outcome);
            continue;
        }
        // Nothing to read: the child has ended (and everything it sent is read), or it runs on.
        if (!pipe_open || exited) break;
        if (since(start) >= timeout_seconds) {
            timed_out = true;
            TerminateProcess(process.hProcess, 1);
            break;
        }
        // The 5 ms wait is the loop's polling interval.
        exited = WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0;
    }
    // The child ends right after its last message; one that goes on gets the rest of the time.
    double left = timeout_seconds - since(start);
    // With no time left the check does not wait; a child still running is killed and counts as
    // timed out unless its result already came.
    if (WaitForSingleObject(process.hProcess, left > 0 ? DWORD(left * 1000) + 1 : 0) != WAIT_OBJECT_0) {
        timed_out = timed_out || !finished;
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(read_end);
    outcome.seconds = since(start);
    outcome.step_seconds = outcome.seconds - messages.step_started();
    if (finished) return outcome;
    if (timed_out) {
        outcome.kind = ChildOutcome::kTimedOut;
    } else if ((code & 0xC0000000u) == 0xC0000000u) {
        outcome.kind = ChildOutcome::kCrashed;
        outcome.status = code;
    } else {
        outcome.kind = ChildOutcome::kExited;
        outcome.status = code;
    }
    return outcome;
}

int child_task_main(const std::vector<std::string>& args, const ChildTask* tasks, size_t count) {
    if (args.size() < 2) {
        std::fprintf(stderr, "panelhost: %s is for panelhost's own use\n", kChildTaskCommand);
        return 2;
    }
    // Disables the system's error dialogs, and the filter turns an unhandled exception into the
    // exit code.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(&end_with_the_exception);
    // args[0] is the handle, args[1] the task's name, and the rest go to the work.
    ChildChannel channel(intptr_t(std::strtoull(args[0].c_str(), nullptr, 10)));
    for (size_t i = 0; i < count; ++i) {
        if (args[1] != tasks[i].name) continue;
        std::ostringstream out, err;
        std::vector<std::string> rest(args.begin() + 2, args.end());
        int status = tasks[i].work(rest, channel, out, err);
        channel.finish(status, out.str(), err.str());
        return 0;
    }
    // No finish message is sent, so the parent reports kExited with status 2.
    std::fprintf(stderr, "panelhost: no task %s\n", args[1].c_str());
    return 2;
}

std::string describe_crash(int64_t status) {
    char code[16];
    // Eight hex digits, as in 0xC0000005.
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    const char* name = status == 0xC0000005 ? ", access violation"
                       : status == 0xC00000FD ? ", stack overflow"
                       : status == 0xC000001D ? ", illegal instruction"
                       : status == 0xC0000094 ? ", integer division by zero"
                                              : "";
    return std::string("exception ") + code + name;
}
