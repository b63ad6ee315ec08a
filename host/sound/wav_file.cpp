/*
 * Streams 16-bit PCM into a RIFF/WAVE file. open writes a 44-byte header with zero sizes, write
 * appends samples as little-endian bytes, and close patches the RIFF and data sizes at offsets 4
 * and 40 before closing. A write failure is only remembered in failed_; at close it becomes an
 * error and the file is removed. The destructor closes with errors dropped.
 */
#include "host/sound/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

void put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
void put32(uint8_t* at, uint32_t v) {
    put16(at, v);
    put16(at + 2, v >> 16);
}

constexpr size_t kHeaderBytes = 44;
// The data of a RIFF file must stay below 4 GiB: samples beyond are not written.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

}  // namespace

WavFile::~WavFile() {
    std::string ignored;
    if (file_ != nullptr) close(&ignored);
}

bool WavFile::open(const std::string& path, uint16_t channels, uint32_t sample_rate, std::string* error) {
    if (file_ != nullptr) close(error);
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    data_bytes_ = 0;
    uint8_t h[kHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                               'f', 'm', 't', ' ', 16, 0, 0, 0};
    put16(h + 20, 1);  // PCM
    put16(h + 22, channels);
    put32(h + 24, sample_rate);
    // Byte rate and block align for 16-bit samples: stereo at 44100 gives 176400 bytes a second
    // and 4 bytes a frame.
    put32(h + 28, sample_rate * channels * 2);
    put16(h + 32, uint16_t(channels * 2));
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    // A short header write does not fail open; it is kept in failed_ for close to report.
    failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
    return true;
}

void WavFile::write(const int16_t* samples, size_t count) {
    if (file_ == nullptr || failed_ || count == 0) return;
    if (data_bytes_ + count * 2 > kMaxDataBytes) return;
    uint8_t bytes[2048];
    for (size_t done = 0; done < count;) {
        // Samples go out in chunks of up to 1024, converted byte by byte so the file is
        // little-endian on any host.
        const size_t n = std::min(count - done, sizeof bytes / 2);
        for (size_t i = 0; i < n; ++i) put16(bytes + 2 * i, uint16_t(samples[done + i]));
        if (std::fwrite(bytes, 1, n * 2, file_) != n * 2) failed_ = true;
        done += n;
    }
    data_bytes_ += count * 2;
}

bool WavFile::close(std::string* error) {
    if (file_ == nullptr) return true;
    uint8_t size[4];
    // The RIFF size counts everything after its own 8 bytes: one second of stereo at 44100 is
    // 176400 data bytes and 176436 here.
    put32(size, uint32_t(data_bytes_ + kHeaderBytes - 8));
    bool ok = !failed_ && std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
    put32(size, uint32_t(data_bytes_));
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file_) == 4;
    const int saved = errno;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) {
        std::remove(path_.c_str());
        *error = "cannot write " + path_ + ": " + std::strerror(saved != 0 ? saved : EIO);
    }
    return ok;
}
