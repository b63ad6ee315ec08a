// The host's mixer on the frame clock: every frame it takes exactly that frame's share of the
// device's output, rate / fps samples with the fractions carried on, so N frames always make
// floor(N x rate / fps) samples and the sound depends only on the frames, never on the machine's
// clock. What it mixes goes to a recording (streamed to a WAV file) and to the samples a front
// end takes (a bounded queue). No allocation per frame.
#pragma once

#include "host/sound/sound_device.h"
#include "host/sound/wav_file.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Samples that frame `frame` (0 for the first) gets at `fps` frames a second: the frames share
// out `rate` samples a second exactly.
uint32_t samples_for_frame(int64_t frame, int fps, uint32_t rate);

// A recording a module carries (a raw-data resource), for naming the voices that play it.
struct NamedRecording {
    std::string name;
    std::vector<uint8_t> bytes;
};

class Mixer {
public:
    // The most samples kept for a front end that does not take them: two seconds.
    static constexpr double kQueueSeconds = 2.0;

    Mixer();
    bool present() const { return sound_device_present(); }
    uint32_t rate() const { return sound_device_rate(); }

    // Mixes frame `frame` at `fps` frames a second.
    void mix_frame(int64_t frame, int fps);
    // Interleaved stereo samples of the last frame mixed.
    const std::vector<int16_t>& last_frame() const { return frame_; }
    // Moves the samples mixed since the last take (at most kQueueSeconds' worth, the newest) to
    // the end of *out.
    void take_samples(std::vector<int16_t>* out);

    // Streams what is mixed from now on to a WAV file (16-bit stereo at the device's rate).
    bool record_to(const std::string& path, std::string* error);
    bool recording() const { return wav_.is_open(); }
    // Closes the recording; false with *error set when it could not be written whole.
    bool finish_recording(std::string* error);

    // One line of JSON, the device's voices in the order they were made:
    //   {"voices":[{"sound":"HORN","playing":true,"looping":true,"starts":1,"stops":0,
    //               "position":1234}]}
    // "sound" names the recording whose bytes the voice holds ("unknown" for none).
    std::string report(const std::vector<NamedRecording>& recordings) const;

private:
    std::vector<int16_t> frame_;
    std::vector<int16_t> queue_;
    size_t queue_limit_ = 0;
    WavFile wav_;
};
