// The encoder as a child process: ffmpeg reads raw RGBA frames on its descriptor 3 and raw
// 16-bit stereo samples on its descriptor 4. Both pipes are written without blocking, turn
// about as each has room, so neither stream can hold the other up whichever ffmpeg reads first.
#include "host/record/video_encoder.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to the spawn so that ffmpeg inherits this process's environment, PATH included.
extern char** environ;

namespace {

// The descriptors the child reads its streams on.
constexpr int kVideoFd = 3;
constexpr int kAudioFd = 4;
// What a pipe may hold (Linux allows an unprivileged process 1 MiB).
constexpr int kPipeBytes = 1 << 20;
// How long the encoder may take no data at all before it is taken for stuck.
constexpr int kStallMs = 30000;

// strerror of an error number, used where the number comes from errno or from posix_spawnp's
// return value.
std::string system_reason(int code) { return std::strerror(code); }

// The last lines of the encoder's messages, for a report.
std::string log_tail(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kTail = 1500;
    // A 2000-byte log keeps its last 1500 bytes behind "..."; an empty log gives an empty string,
    // so the report ends at its first line.
    if (text.size() > kTail) text = "..." + text.substr(text.size() - kTail);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.empty() ? "" : ":\n" + text;
}

// A pipe whose read end lies at or above fd 10 (so that handing it to the child as 3 or 4 never
// meets itself), both ends closed on exec.
bool make_pipe(int* read_end, int* write_end) {
    int fds[2];
    // Both ends close on exec, so no stray copy reaches ffmpeg; only the dup2 done at spawn hands
    // it a read end, as 3 or 4.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // The lowest free descriptor at or above 10 takes the read end; the low original is then
    // closed.
    int high = fcntl(fds[0], F_DUPFD_CLOEXEC, 10);
    close(fds[0]);
    if (high < 0) {
        close(fds[1]);
        return false;
    }
    *read_end = high;
    *write_end = fds[1];
    // Room for a few seconds of sound: ffmpeg may read one stream ahead of the other for a while.
    fcntl(*write_end, F_SETPIPE_SZ, kPipeBytes);
    // Only the parent's write end is made non-blocking; the read end ffmpeg gets is a separate
    // open file and stays blocking.
    fcntl(*write_end, F_SETFL, fcntl(*write_end, F_GETFL) | O_NONBLOCK);
    return true;
}

}  // namespace

// The running ffmpeg as the parent sees it: its pid, the write ends of both pipes (audio stays -1
// without a sound track) and, once reaped, its wait status.
struct VideoEncoder::Child {
    pid_t pid = -1;
    int video = -1, audio = -1;  // our write ends
    bool ended = false;          // reaped
    int status = 0;

    // Closing both write ends gives ffmpeg the end of both inputs, which is how finish tells it to
    // write out the file.
    void close_pipes() {
        if (video >= 0) close(video);
        if (audio >= 0) close(audio);
        video = audio = -1;
    }
    // A non-blocking check; once the child is reaped the result is kept, so waitpid is never
    // called on that pid again.
    bool exited_now() {
        if (ended) return true;
        if (waitpid(pid, &status, WNOHANG) == pid) ended = true;
        return ended;
    }
    // Retries when a signal interrupts the wait; any other waitpid error ends the wait with exit
    // status 255, which finish reports as a failure.
    void wait() {
        while (!ended) {
            if (waitpid(pid, &status, 0) == pid) {
                ended = true;
            } else if (errno != EINTR) {
                ended = true;
                status = 255 << 8;  // lost: counted as a failure
            }
        }
    }
};

VideoEncoder::VideoEncoder() = default;

VideoEncoder::~VideoEncoder() { abort(); }

// The pipes are closed first so that ffmpeg sees its inputs end; SIGTERM goes only to a child not
// yet exited, and the wait then reaps it so no zombie is left.
void VideoEncoder::abort() {
    if (child_ == nullptr) return;
    child_->close_pipes();
    if (!child_->exited_now()) kill(child_->pid, SIGTERM);
    child_->wait();
    delete child_;
    child_ = nullptr;
}

bool VideoEncoder::open(const std::string& path, const VideoFormat& f, const std::string& log_path,
                        std::string* error) {
    // The sample rate is not checked: 0 simply means no second pipe and no sound track.
    if (f.width <= 0 || f.height <= 0 || f.fps <= 0 || f.scale <= 0) {
        *error = "no frame size or rate for the video";
        return false;
    }
    format_ = f;
    log_path_ = log_path;
    // A write to an encoder that has stopped must be a failed write, not the end of us.
    std::signal(SIGPIPE, SIG_IGN);

    const bool sound = f.sample_rate > 0;
    int video_read = -1, video_write = -1, audio_read = -1, audio_write = -1;
    // Without sound only the video pipe is made. On failure the message is built from errno before
    // the loop closes whichever ends were opened.
    if (!make_pipe(&video_read, &video_write) || (sound && !make_pipe(&audio_read, &audio_write))) {
        *error = "cannot make a pipe: " + system_reason(errno);
        for (int fd : {video_read, video_write, audio_read, audio_write})
            if (fd >= 0) close(fd);
        return false;
    }

    // For example "160x120"; ffmpeg needs it because raw frames carry no size.
    const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
    // Whole pixels enlarged (crisp lines through the colour subsampling), then made even.
    const std::string filter = "scale=iw*" + std::to_string(f.scale) + ":ih*" +
                               std::to_string(f.scale) + ":flags=neighbor,pad=ceil(iw/2)*2:ceil(ih/2)*2";
    // The format, size and rate are all given, so the small probe size and zero analysis time keep
    // ffmpeg from waiting to read ahead before it starts; "pipe:3" names the descriptor it reads.
    std::vector<std::string> args = {
        "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error",
        "-f", "rawvideo", "-pixel_format", "rgba", "-video_size", size,
        "-framerate", std::to_string(f.fps), "-thread_queue_size", "64", "-probesize", "32",
        "-analyzeduration", "0",
        "-i", "pipe:" + std::to_string(kVideoFd)};
    // The sound input comes second, so it is input 1 and is mapped as "1:a" below.
    if (sound) {
        for (const char* a : {"-f", "s16le", "-channels", "2", "-sample_rate"}) args.push_back(a);
        args.push_back(std::to_string(f.sample_rate));
        for (const char* a : {"-thread_queue_size", "64", "-probesize", "32", "-analyzeduration", "0", "-i"})
            args.push_back(a);
        args.push_back("pipe:" + std::to_string(kAudioFd));
    }
    for (const char* a : {"-map", "0:v"}) args.push_back(a);
    if (sound) for (const char* a : {"-map", "1:a"}) args.push_back(a);
    for (const char* a : {"-vf"}) args.push_back(a);
    // With scale 2 a 161x100 panel becomes 322x200, already even; with scale 1 a 161x101 panel
    // becomes 162x102, as the yuv420p output needs even sides.
    args.push_back(filter);
    for (const char* a : {"-c:v", "libx264", "-preset", "veryfast", "-tune", "animation", "-crf", "20",
                          "-pix_fmt", "yuv420p"})
        args.push_back(a);
    if (sound) for (const char* a : {"-c:a", "aac", "-b:a", "128k"}) args.push_back(a);
    // "+faststart" moves the index to the front once encoding ends, so the MP4 is only usable
    // after finish; "-y" replaces a file already at path.
    for (const char* a : {"-movflags", "+faststart", "-f", "mp4", "-y"}) args.push_back(a);
    args.push_back(path);
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay alive until the spawn call returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // ffmpeg's input and output go to /dev/null; its messages go to the log file, created or
    // truncated, from which log_tail later reads.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // dup2 onto 3 and 4 gives descriptors without close-on-exec, so only these copies of the read
    // ends survive into ffmpeg.
    posix_spawn_file_actions_adddup2(&actions, video_read, kVideoFd);
    if (sound) posix_spawn_file_actions_adddup2(&actions, audio_read, kAudioFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // SIGPIPE was ignored above, and an ignored signal stays ignored across exec; putting it back
    // to default makes ffmpeg itself behave as usual.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // posix_spawnp searches PATH and returns an error number instead of setting errno.
    int spawned = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent keeps no read end, so once ffmpeg exits its pipes have no reader and writes fail
    // with EPIPE instead of waiting forever.
    close(video_read);
    if (audio_read >= 0) close(audio_read);
    if (spawned != 0) {
        close(video_write);
        if (audio_write >= 0) close(audio_write);
        *error = spawned == ENOENT
                     ? "ffmpeg not found: the video is made by Debian's ffmpeg (apt install ffmpeg)"
                     : "cannot start ffmpeg: " + system_reason(spawned);
        return false;
    }
    // pid, video and audio in order; audio_write is -1 when there is no sound track.
    child_ = new Child{pid, video_write, audio_write};
    return true;
}

bool VideoEncoder::write(const Image& picture, const int16_t* samples, size_t sample_count,
                         std::string* error) {
    if (child_ == nullptr || child_->video < 0) {
        *error = "the video encoder is not running";
        return false;
    }
    if (picture.width != format_.width || picture.height != format_.height) {
        *error = "a frame of another size than the video's";
        return false;
    }
    // Without a sound track the audio entry has nothing left, so it is never polled. At 44100
    // samples a second and 18 frames a second, a frame carries 2450 pairs, 9800 bytes.
    struct Stream {
        int fd;
        const char* data;
        size_t left;
    } streams[2] = {
        {child_->video, reinterpret_cast<const char*>(picture.pixels.data()), picture.pixels.size() * sizeof(Rgba)},
        {child_->audio, reinterpret_cast<const char*>(samples),
         child_->audio >= 0 ? sample_count * 2 * sizeof(int16_t) : 0},
    };
    // Counts whole seconds with no pipe ready; any ready pipe sets it back to 0.
    int idle_ms = 0;
    while (streams[0].left > 0 || streams[1].left > 0) {
        pollfd fds[2];
        nfds_t count = 0;
        Stream* polled[2];
        for (Stream& s : streams)
            if (s.left > 0) {
                fds[count] = {s.fd, POLLOUT, 0};
                polled[count++] = &s;
            }
        // One-second timeout; an interrupted poll also counts as an idle second.
        int ready = poll(fds, count, 1000);
        if (ready < 0 && errno != EINTR) {
            *error = "waiting for ffmpeg: " + system_reason(errno);
            return false;
        }
        if (ready <= 0) {
            idle_ms += 1000;
            // Thirty timeouts in a row reach kStallMs; an exited child is reported at once with
            // its log.
            if (child_->exited_now() || idle_ms >= kStallMs) {
                *error = child_->ended ? "ffmpeg stopped" + log_tail(log_path_)
                                       : "ffmpeg has taken no data for 30 seconds";
                return false;
            }
            continue;
        }
        idle_ms = 0;
        for (nfds_t i = 0; i < count; ++i) {
            // A pipe whose reader has gone shows POLLERR rather than POLLOUT; the write below then
            // fails with EPIPE and takes the error path.
            if (fds[i].revents == 0) continue;
            Stream& s = *polled[i];
            // A non-blocking write may take only part of what is left; the pointer moves on and
            // the rest waits for the next poll.
            ssize_t n = ::write(s.fd, s.data, s.left);
            if (n > 0) {
                s.data += n;
                s.left -= size_t(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // The child is reaped before its log is read, so the tail holds its last messages;
                // child_ stays with no pipes, so a later write reports the encoder not running.
                child_->close_pipes();
                child_->wait();
                *error = "ffmpeg stopped" + log_tail(log_path_);
                return false;
            }
        }
    }
    return true;
}

bool VideoEncoder::finish(std::string* error) {
    if (child_ == nullptr) return true;
    // Closing the pipes ends both inputs, and the wait lasts as long as ffmpeg takes to finish the
    // file.
    child_->close_pipes();
    child_->wait();
    const int status = child_->status;
    delete child_;
    // child_ is freed whatever the outcome, so abort or the destructor afterwards does nothing.
    child_ = nullptr;
    // Only a normal exit with status 0 counts as a finished file; a signal or any other status is
    // reported with the log's tail.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    *error = (WIFEXITED(status) ? "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                                : "ffmpeg was stopped by signal " + std::to_string(WTERMSIG(status))) +
             log_tail(log_path_);
    return false;
}
