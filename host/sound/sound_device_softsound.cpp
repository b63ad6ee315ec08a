// The native host's sound device: softsound, shared with the modules.
#include "host/sound/sound_device.h"

#include "platform/softsound/softsound.h"

// The caller's buffer of kSoundChannels x frames samples goes straight to softsound_mix, so both
// channel counts must agree.
static_assert(kSoundChannels == kSoftsoundChannels);

bool sound_device_present() { return true; }

uint32_t sound_device_rate() { return softsound_output_rate(); }

void sound_device_mix(int16_t* out, size_t frames) { softsound_mix(out, frames); }

size_t sound_device_voice_count() { return softsound_buffer_count(); }

bool sound_device_voice(size_t index, VoiceInfo* out) {
    SoftsoundBufferInfo b{};
    if (!softsound_buffer_info(index, &b)) return false;
    // Bytes per frame turn the byte position into frames: 2 channels of 16 bits make 4, so byte
    // 4000 is frame 1000. A zero frame size gives 0 instead of dividing.
    const uint32_t frame_bytes = uint32_t(b.channels) * (b.bits_per_sample / 8);
    *out = {b.samples, b.bytes, b.playing, b.looping, b.starts, b.stops,
            frame_bytes != 0 ? b.position / frame_bytes : 0};
    return true;
}
