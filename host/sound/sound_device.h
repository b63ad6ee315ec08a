// The sound device the modules play through, as the host's mixer sees it. Natively that is the
// software device (softsound) the process shares with the modules; the Win32 host has none of
// its own yet, so it hears nothing. One implementation per form: sound_device_softsound.cpp,
// sound_device_none.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

struct VoiceInfo {
    const uint8_t* samples;  // the voice's memory, to find which recording it holds
    uint32_t bytes;
    bool playing;
    bool looping;
    uint32_t starts;         // plays that set a stopped voice going
    uint32_t stops;          // stops that silenced a playing voice
    uint32_t position;       // play position in sample frames
};

constexpr int kSoundChannels = 2;  // interleaved left, right

// Whether this host hears the modules' sound at all.
bool sound_device_present();
// Sample frames a second of the device's output.
uint32_t sound_device_rate();
// Mixes the next `frames` frames of every playing voice into `out` (2 x frames samples).
void sound_device_mix(int16_t* out, size_t frames);
// The device's voices in the order they were made.
size_t sound_device_voice_count();
bool sound_device_voice(size_t index, VoiceInfo* out);
