/*
 * Gives the Win32 host an encoder that never starts: open and write fail with a message, finish
 * reports success and abort does nothing, as no process is ever run.
 */
#include "host/record/video_encoder.h"

struct VideoEncoder::Child {};

VideoEncoder::VideoEncoder() = default;
VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::open(const std::string&, const VideoFormat&, const std::string&, std::string* error) {
    *error = "the Win32 host makes no video (the Linux host does, with ffmpeg)";
    return false;
}

bool VideoEncoder::write(const Image&, const int16_t*, size_t, std::string* error) {
    *error = "no video";
    return false;
}

bool VideoEncoder::finish(std::string*) { return true; }
void VideoEncoder::abort() {}
