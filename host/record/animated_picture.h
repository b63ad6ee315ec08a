// The animated picture of a flight, for web pages and READMEs: an animated WebP made by libwebp,
// usually at a lower frame rate and a smaller size than the video. The encoder keeps every frame
// it was given (compressed) until finish, so callers bound the number of frames.
//
// The Win32 host is built without libwebp: there open() says so.
#pragma once

#include "host/draw/image.h"

#include <string>

struct PictureFormat {
    int width = 0, height = 0;  // of the frames given
    double scale = 1.0;         // the picture's size against theirs, more than 0 to 1
    int quality = 60;           // lossy quality, 0 to 100
};

class AnimatedPicture {
public:
    AnimatedPicture();
    ~AnimatedPicture();
    AnimatedPicture(const AnimatedPicture&) = delete;
    AnimatedPicture& operator=(const AnimatedPicture&) = delete;

    bool open(const PictureFormat& format, std::string* error);
    // The frame shown from `timestamp_ms` (non-decreasing) on.
    bool add(const Image& frame, int timestamp_ms, std::string* error);
    // Ends the last frame at `end_ms` and writes the file.
    bool finish(const std::string& path, int end_ms, std::string* error);
    int frames() const { return frames_; }

    struct Encoder;

private:
    Encoder* encoder_ = nullptr;
    PictureFormat format_;
    int frames_ = 0;
};
