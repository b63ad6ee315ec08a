// A WAV file written as the samples come (signed 16-bit PCM): the header is written first with
// sizes of 0 and put right when the file is closed, so a recording of any length takes no more
// memory than one frame's samples.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavFile {
public:
    WavFile() = default;
    ~WavFile();  // closes the file if still open (sizes put right; errors ignored)
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Opens (truncates) the file; false with *error set when it cannot.
    bool open(const std::string& path, uint16_t channels, uint32_t sample_rate, std::string* error);
    bool is_open() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    // Appends interleaved samples; a write error is kept and reported by close.
    void write(const int16_t* samples, size_t count);
    // Puts the sizes right and closes; false with *error set when anything failed on the way
    // (the broken file is then removed, so nothing half-written looks like a recording).
    bool close(std::string* error);

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    uint64_t data_bytes_ = 0;
    bool failed_ = false;
};
