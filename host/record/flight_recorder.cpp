/*
 * Records a flight run by a session into a staged folder: a JSON Lines log and key-frame PNGs, and
 * as asked a WAV, an MP4 and an animated WebP. record_flight builds a Recorder whose run calls
 * start, then frame once per frame, then finish. Each frame advances the session by one, collects
 * its sound, draws only when a picture is due and logs every log_every frames. finish closes each
 * output and commits them together. A failure or a stop request aborts the encoders and discards
 * the staged folder, so the outputs appear together or not at all.
 */
#include "host/record/flight_recorder.h"

#include "host/common/json_format.h"
#include "host/record/animated_picture.h"
#include "host/record/flight_log.h"
#include "host/record/staged_output.h"
#include "host/record/video_encoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// Lines are joined with newlines, with none after the last.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
    return text;
}

// "00012.500s.png": the key frame's time, sortable by name.
std::string keyframe_name(double t) {
    char name[32];
    // %09.3f zero-pads to 9 characters including the point: 12.5 s gives "00012.500s.png", so
    // names sort by time up to 99999.999 s.
    std::snprintf(name, sizeof name, "%09.3fs.png", t);
    return name;
}

// The frames of a fixed size whatever the session draws: a picture of another size is cut or
// padded (with transparent black) at its top-left corner.
const Image& fitted(const Image& picture, Image* fixed) {
    // The first picture fixes the size for the whole recording, the size the video and the WebP
    // are opened with.
    if (fixed->width == 0) *fixed = Image(picture.width, picture.height);
    // A picture of the fixed size is returned as is, without copying.
    if (picture.width == fixed->width && picture.height == fixed->height) return picture;
    std::fill(fixed->pixels.begin(), fixed->pixels.end(), Rgba{0, 0, 0, 0});
    // An 800×600 picture in a fixed 1024×768 frame fills the top-left corner; the rest stays
    // transparent black.
    for (int y = 0; y < std::min(picture.height, fixed->height); ++y)
        std::copy_n(&picture.at(0, y), std::min(picture.width, fixed->width), &fixed->at(0, y));
    return *fixed;
}

// Holds references to the session, flight, options and result, so it must not outlive them;
// record_flight keeps it on the stack for one run.
class Recorder {
public:
    Recorder(Session& session, Flight& flight, const RecordOptions& o, RecordResult* result)
        : session_(session), flight_(flight), o_(o), result_(*result) {}

    bool run(std::string* error);

private:
    bool start(std::string* error);
    bool frame(int64_t k, std::string* error);
    bool pictures(int64_t k, bool keyframe, bool picture_due, std::string* error);
    bool finish(std::string* error);
    std::string stem(const char* suffix) const { return o_.name + suffix; }

    Session& session_;
    Flight& flight_;
    const RecordOptions& o_;
    RecordResult& result_;

    StagedOutput staged_;
    VideoEncoder video_;
    AnimatedPicture picture_;
    FlightLog log_;
    // These flags tell finish and the failure path which outputs exist and must be closed.
    bool video_open_ = false, picture_open_ = false, wav_open_ = false;
    bool hear_ = false;          // the host hears the gauges: samples for the video
    int64_t frames_ = 0;
    int64_t keyframe_step_ = 0;  // frames between interval key frames; 0: none
    int64_t picture_step_ = 1;   // frames between pictures of the animation
    Image fixed_size_;
    std::vector<int16_t> samples_;
    std::string keyframe_;       // the key frame written this frame
    std::string feed_json_;
};

bool Recorder::start(std::string* error) {
    const int fps = session_.fps();
    frames_ = flight_.frame_count(fps);
    // Every 2.5 s at 30 fps gives a key frame every 75 frames.
    if (o_.keyframe_every_s > 0) keyframe_step_ = std::max<int64_t>(1, std::llround(o_.keyframe_every_s * fps));
    // At 30 fps and picture_fps 10 the step is 3; a picture_fps above fps is capped, giving 1. The
    // next line then raises the step so that at most kMaxPictureFrames pictures are taken.
    picture_step_ = std::max<int64_t>(1, std::llround(fps / std::min<double>(o_.picture_fps, fps)));
    picture_step_ = std::max<int64_t>(picture_step_, (frames_ + kMaxPictureFrames - 1) / kMaxPictureFrames);
    if (!staged_.open(o_.folder, error)) return false;
    std::error_code ec;
    // create_directory reports an existing directory as no error, so a second run into the same
    // staging path goes on.
    std::filesystem::create_directory(staged_.path(stem("-keyframes")), ec);
    if (ec) {
        *error = o_.folder + ": " + ec.message();
        return false;
    }
    if (!log_.open(staged_.path(stem(".jsonl")), error)) return false;
    hear_ = session_.sound_present();
    // A WAV is made only when sound is both asked for and heard.
    if (o_.sound && hear_) {
        if (!session_.record_sound(staged_.path(stem(".wav")), error)) return false;
        wav_open_ = true;
    } else if (!hear_ && o_.warn) {
        o_.warn("this host does not hear the gauges' sound: no WAV and a silent video");
    }
    samples_.reserve(size_t(session_.sample_rate()) * 2 * 2);  // two seconds, as the mixer keeps
    // Drains the sound made before the flight, so the first frame's samples begin with the flight.
    session_.take_samples(&samples_);  // whatever came before the flight
    samples_.clear();
    // From here the session takes its frames from the flight; run resets this on every path.
    session_.set_frame_source(&flight_);
    return true;
}

bool Recorder::pictures(int64_t k, bool keyframe, bool picture_due, std::string* error) {
    session_.draw();
    if (session_.has_errors()) {
        *error = joined(session_.take_errors());
        return false;
    }
    const Frame* frame = session_.frame();
    if (frame == nullptr) {
        *error = "nothing drawn: no gauge is installed";
        return false;
    }
    const Image& picture = fitted(frame->image, &fixed_size_);
    const int fps = session_.fps();
    if (o_.video) {
        if (!video_open_) {
            // The sample rate is 0 when the host hears nothing, giving a silent video.
            VideoFormat f{picture.width, picture.height, fps, hear_ ? session_.sample_rate() : 0,
                          o_.video_scale};
            if (!video_.open(staged_.path(stem(".mp4")), f, staged_.path("ffmpeg.log"), error)) return false;
            video_open_ = true;
        }
        // samples_ holds two values per sample frame (see the reserve in start), so the count
        // passed is half its size.
        if (!video_.write(picture, samples_.data(), samples_.size() / 2, error)) return false;
    }
    if (picture_due) {
        if (!picture_open_) {
            PictureFormat f{picture.width, picture.height, o_.picture_scale, o_.picture_quality};
            if (!picture_.open(f, error)) return false;
            picture_open_ = true;
        }
        // Milliseconds truncate: frame 7 at 30 fps starts at 233.
        if (!picture_.add(picture, int(k * 1000 / fps), error)) return false;
    }
    if (keyframe) {
        // keyframe_ is relative to the staged folder and is also written into this frame's log
        // line.
        keyframe_ = stem("-keyframes/") + keyframe_name(double(k) / fps);
        if (!write_png(staged_.path(keyframe_), picture, error)) return false;
        ++result_.keyframes;
    }
    return true;
}

bool Recorder::frame(int64_t k, std::string* error) {
    session_.advance(1);
    if (session_.has_errors()) {
        *error = joined(session_.take_errors());
        return false;
    }
    samples_.clear();
    // When the host hears nothing samples_ stays empty, so the video gets no samples.
    if (hear_) session_.take_samples(&samples_);
    for (const FlightClick& c : flight_.last_clicks())
        if (!c.result.hit && o_.warn)
            o_.warn(flight_.scenario().file + ":" + std::to_string(c.event->line) + ": the click at (" +
                    std::to_string(c.x) + ", " + std::to_string(c.y) + ") at " +
                    json_number(double(k) / session_.fps()) + " s hit no gauge");

    // A key frame is taken on any frame with scenario events, on the last frame, and on interval
    // frames, frame 0 included.
    const bool keyframe = !flight_.last_events().empty() || k == frames_ - 1 ||
                          (keyframe_step_ > 0 && k % keyframe_step_ == 0);
    const bool picture_due = o_.picture && k % picture_step_ == 0;
    keyframe_.clear();
    // Drawing is skipped entirely when no video, key frame or picture needs this frame.
    if ((o_.video || keyframe || picture_due) && !pictures(k, keyframe, picture_due, error)) return false;

    // log_every must not be 0: it is used as a divisor for every frame.
    if (k % o_.log_every == 0) {
        if (o_.feed != nullptr) feed_json_ = feed_status_json(*o_.feed);
        // Aircraft state is logged only when no feed gives the tokens.
        FlightLog::Line line{k, double(k) / session_.fps(), o_.feed == nullptr, keyframe_, feed_json_};
        if (!log_.write(session_, flight_, line)) {
            // Closing with failed_ set writes the log's path message into *error.
            log_.close(error);
            return false;
        }
    }
    return true;
}

bool Recorder::finish(std::string* error) {
    std::vector<std::string> outputs;
    // The log is closed first; outputs lists names in the order they are committed.
    if (!log_.close(error)) return false;
    outputs.push_back(stem(".jsonl"));
    if (wav_open_) {
        wav_open_ = false;
        if (!session_.finish_sound(error)) return false;
        outputs.push_back(stem(".wav"));
    }
    if (video_open_) {
        video_open_ = false;
        if (!video_.finish(error)) return false;
        outputs.push_back(stem(".mp4"));
    }
    if (picture_open_) {
        // The end of the last frame: 300 frames at 30 fps end at 10000 ms.
        const int end_ms = int(frames_ * 1000 / session_.fps());
        if (!picture_.finish(staged_.path(stem(".webp")), end_ms, error)) return false;
        outputs.push_back(stem(".webp"));
        result_.picture_frames = picture_.frames();
    }
    // The key-frame folder is always committed, even when no key frame was written.
    outputs.push_back(stem("-keyframes"));
    if (!staged_.commit(outputs, error)) return false;
    result_.outputs = outputs;
    return true;
}

bool Recorder::run(std::string* error) {
    bool ok = start(error);
    const auto period = std::chrono::duration<double>(1.0 / session_.fps());
    const auto began = std::chrono::steady_clock::now();
    for (int64_t k = 0; ok && k < frames_; ++k) {
        if (o_.stop != nullptr && *o_.stop) {
            *error = "interrupted";
            ok = false;
            break;
        }
        if (o_.realtime)
            std::this_thread::sleep_until(began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(k * period));
        ok = frame(k, error);
        // Counts the frame just tried, even when it failed.
        result_.frames = k + 1;
        if (ok && o_.progress) o_.progress(k + 1, frames_);
    }
    // The session stops reading from the flight before finish and on every failure path.
    session_.set_frame_source(nullptr);
    if (ok) ok = finish(error);
    if (!ok) {
        // Nothing half-made stays: the recording is closed, the encoder stopped, the folder
        // left as it was.
        std::string ignored;
        // The encoder is aborted whether or not it was opened.
        video_.abort();
        log_.close(&ignored);
        if (wav_open_) session_.finish_sound(&ignored);
        staged_.discard();
    }
    return ok;
}

}  // namespace

// result is filled as the run goes, so frames and key frames are counted even when it fails.
bool record_flight(Session& session, Flight& flight, const RecordOptions& options,
                   RecordResult* result, std::string* error) {
    Recorder recorder(session, flight, options, result);
    return recorder.run(error);
}

std::string feed_status_json(const FeedReceiver& feed) {
    const FeedHealth h = feed.health();
    // Dropped datagrams and dropped lines are reported as one count.
    std::string s = "{\"accepted\":" + std::to_string(h.accepted) +
                    ",\"dropped\":" + std::to_string(h.dropped_datagrams() + h.dropped_lines());
    if (h.sender_count > 0) {
        const FeedSenderHealth& last = h.senders[0];
        char id[16];
        // The sender in senders[0] is written as eight hex digits: id 0xBEEF gives "0000beef".
        std::snprintf(id, sizeof id, "%08x", unsigned(last.id));
        s += ",\"sender\":\"" + std::string(id) + "\",\"sequence\":" + std::to_string(last.last_sequence) +
             ",\"frame\":" + std::to_string(last.last_frame) + ",\"restarts\":" + std::to_string(last.restarts);
    } else {
        s += ",\"sender\":null";
    }
    return s + "}";
}
