// A video with its sound track made as the frames are made: H.264 pictures and AAC sound in an
// MP4 file, encoded by Debian's ffmpeg running as a child process. Each frame's pixels go to it
// through one pipe and the frame's samples through another, as raw data; nothing is kept but
// the frame in hand, so a flight of any length costs the same memory.
//
// The Win32 host has no encoder to run: there open() says so.
#pragma once

#include "host/draw/image.h"

#include <cstdint>
#include <string>

struct VideoFormat {
    int width = 0, height = 0;  // of the frames given
    int fps = 18;
    uint32_t sample_rate = 0;   // stereo 16-bit samples a second; 0: no sound track
    int scale = 1;              // each pixel shown as scale x scale pixels in the video
};

class VideoEncoder {
public:
    VideoEncoder();
    ~VideoEncoder();  // aborts an encoder not finished
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Starts the encoder for an MP4 at `path`; its messages go to `log_path`. False with *error
    // set when it cannot be started.
    bool open(const std::string& path, const VideoFormat& format, const std::string& log_path,
              std::string* error);
    // One frame: its picture (of the format's size) and its interleaved stereo samples
    // (`sample_count` pairs). Waits while the encoder catches up. False with *error set when
    // the encoder has stopped.
    bool write(const Image& picture, const int16_t* samples, size_t sample_count, std::string* error);
    // Ends the streams and waits for the file to be finished; false with *error set (and the
    // encoder's last messages) when it failed.
    bool finish(std::string* error);
    // Stops the encoder at once, its file unfinished.
    void abort();

    struct Child;

private:
    Child* child_ = nullptr;
    VideoFormat format_;
    std::string log_path_;
};
