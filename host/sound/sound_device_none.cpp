// A host without a sound device of its own: the Win32 host, whose modules play through
// DirectSound out of its sight. Nothing to mix or report.
#include "host/sound/sound_device.h"

#include <cstring>

bool sound_device_present() { return false; }

uint32_t sound_device_rate() { return 44100; }

void sound_device_mix(int16_t* out, size_t frames) {
    std::memset(out, 0, frames * kSoundChannels * sizeof(int16_t));
}

size_t sound_device_voice_count() { return 0; }

bool sound_device_voice(size_t, VoiceInfo*) { return false; }
