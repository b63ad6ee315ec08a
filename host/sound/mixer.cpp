/*
 * Turns the frame clock into sound. samples_for_frame sizes each frame's slice; mix_frame has the
 * softsound device fill that slice and copies it to the open WAV recording and to the bounded
 * queue a front end drains with take_samples. report writes the device's voices as one JSON line,
 * naming each voice by the recording that contains its bytes. Buffers are reserved in the
 * constructor, so mixing at one frame a second or faster does not reallocate.
 */
#include "host/sound/mixer.h"

#include "host/common/json_format.h"

#include <algorithm>
#include <functional>

uint32_t samples_for_frame(int64_t frame, int fps, uint32_t rate) {
    // A negative frame or a non-positive fps gives an empty slice, which also keeps the division
    // below from dividing by zero.
    if (frame < 0 || fps <= 0) return 0;
    // Frame k ends at floor((k + 1) x rate / fps) samples: whole samples, fractions carried.
    auto end_of = [&](int64_t k) { return k * int64_t(rate) / fps; };
    // At 48000 samples a second and 18 fps, frame ends fall at 2666, 5333 and 8000, so the first
    // three frames get 2666, 2667 and 2667 samples, and 18 frames make exactly 48000.
    return uint32_t(end_of(frame + 1) - end_of(frame));
}

Mixer::Mixer() {
    // Two seconds of interleaved stereo values, reserved once so that mix_frame trims and appends
    // within capacity.
    queue_limit_ = size_t(kQueueSeconds * rate()) * kSoundChannels;
    queue_.reserve(queue_limit_);
    frame_.reserve(size_t(rate()) * kSoundChannels);  // a frame rate of 1 a second at the slowest
}

void Mixer::mix_frame(int64_t frame, int fps) {
    const size_t count = samples_for_frame(frame, fps, rate());
    frame_.resize(count * kSoundChannels);
    sound_device_mix(frame_.data(), count);
    if (wav_.is_open()) wav_.write(frame_.data(), frame_.size());
    // The queue keeps the newest samples only.
    if (frame_.size() >= queue_limit_) {
        queue_.assign(frame_.end() - ptrdiff_t(queue_limit_), frame_.end());
        return;
    }
    // Otherwise just enough of the oldest values are dropped to fit: with a limit of 10, 8 values
    // queued and a 4-value frame, the first 2 go.
    if (queue_.size() + frame_.size() > queue_limit_)
        queue_.erase(queue_.begin(), queue_.begin() + ptrdiff_t(queue_.size() + frame_.size() - queue_limit_));
    queue_.insert(queue_.end(), frame_.begin(), frame_.end());
}

void Mixer::take_samples(std::vector<int16_t>* out) {
    out->insert(out->end(), queue_.begin(), queue_.end());
    queue_.clear();
}

bool Mixer::record_to(const std::string& path, std::string* error) {
    return wav_.open(path, kSoundChannels, rate(), error);
}

bool Mixer::finish_recording(std::string* error) { return wav_.close(error); }

namespace {

// The recording whose bytes hold the voice's samples: the sound it was loaded from.
std::string sound_of(const VoiceInfo& voice, const std::vector<NamedRecording>& recordings) {
    // A voice with no sample bytes cannot be matched.
    if (voice.bytes == 0 || voice.samples == nullptr) return "unknown";
    const uint8_t* begin = voice.samples;
    const uint8_t* end = voice.samples + voice.bytes;
    // The voice's bytes are the pattern, and the first recording that contains them as one run
    // names the voice.
    std::boyer_moore_horspool_searcher searcher(begin, end);
    for (const NamedRecording& r : recordings)
        if (std::search(r.bytes.begin(), r.bytes.end(), searcher) != r.bytes.end()) return r.name;
    return "unknown";
}

}  // namespace

std::string Mixer::report(const std::vector<NamedRecording>& recordings) const {
    std::string line = "{\"voices\":[";
    bool first = true;
    for (size_t i = 0; i < sound_device_voice_count(); ++i) {
        VoiceInfo v{};
        // Indices the device declines are skipped, and first keeps the commas between the entries
        // actually written.
        if (!sound_device_voice(i, &v)) continue;
        if (!first) line += ",";
        first = false;
        line += "{\"sound\":" + json_text(sound_of(v, recordings)) +
                ",\"playing\":" + (v.playing ? "true" : "false") +
                ",\"looping\":" + (v.looping ? "true" : "false") +
                ",\"starts\":" + std::to_string(v.starts) + ",\"stops\":" + std::to_string(v.stops) +
                ",\"position\":" + std::to_string(v.position) + "}";
    }
    return line + "]}";
}
