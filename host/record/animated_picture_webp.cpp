/*
 * Encodes frames into an animated WebP with libwebp's animation encoder. open checks the format,
 * sizes the output and sets up an Encoder that holds one reusable ARGB picture. add scales each
 * frame to that size, copies it into the picture and hands it to the encoder with its start time.
 * finish closes the last frame at end_ms, assembles the data and writes the file. Calls go open,
 * then any number of add, then finish; add and finish fail before a successful open.
 */
#include "host/record/animated_picture.h"

#include "host/draw/compose.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

struct AnimatedPicture::Encoder {
    WebPAnimEncoder* anim = nullptr;
    WebPConfig config;
    WebPPicture picture;
    int width = 0, height = 0;
};

AnimatedPicture::AnimatedPicture() = default;

// Frees the picture and the encoder whether or not finish ran; finish itself releases neither.
AnimatedPicture::~AnimatedPicture() {
    if (encoder_ == nullptr) return;
    WebPPictureFree(&encoder_->picture);
    WebPAnimEncoderDelete(encoder_->anim);
    delete encoder_;
}

bool AnimatedPicture::open(const PictureFormat& f, std::string* error) {
    // The negated range test also rejects a NaN scale.
    if (f.width <= 0 || f.height <= 0 || !(f.scale > 0 && f.scale <= 1) || f.quality < 0 || f.quality > 100) {
        *error = "bad size, scale or quality for the animated picture";
        return false;
    }
    format_ = f;
    auto e = new Encoder;
    // A 1024×768 panel at scale 0.5 gives 512×384; a very small scale still rounds up to at least
    // 1 pixel.
    e->width = std::max(1, int(std::lround(f.width * f.scale)));
    e->height = std::max(1, int(std::lround(f.height * f.scale)));
    WebPAnimEncoderOptions options;
    WebPPictureInit(&e->picture);
    // These init calls return false when the libwebp headers and library disagree.
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&e->config)) {
        delete e;
        *error = "libwebp: version mismatch";
        return false;
    }
    options.anim_params.loop_count = 0;  // for ever
    // Lossy frames: the panel's moving parts code at a third of the lossless size.
    options.allow_mixed = 0;
    // Key frames rarely: most of a panel stands still from one frame to the next.
    options.kmin = 60;
    options.kmax = 100;
    e->config.quality = float(f.quality);
    e->config.method = 4;
    e->picture.use_argb = 1;
    e->picture.width = e->width;
    e->picture.height = e->height;
    e->anim = WebPAnimEncoderNew(e->width, e->height, &options);
    // The picture's pixel buffer is allocated once here and refilled for every frame.
    if (e->anim == nullptr || !WebPPictureAlloc(&e->picture)) {
        WebPAnimEncoderDelete(e->anim);
        delete e;
        *error = "libwebp: out of memory";
        return false;
    }
    encoder_ = e;
    return true;
}

bool AnimatedPicture::add(const Image& frame, int timestamp_ms, std::string* error) {
    if (encoder_ == nullptr) {
        *error = "the animated picture is not open";
        return false;
    }
    Encoder& e = *encoder_;
    // A frame already at the target size is used as is; the empty Image marks that no scaling
    // happened, which the next line tests by its width.
    const Image scaled = frame.width == e.width && frame.height == e.height
                             ? Image()
                             : scaled_image(frame, e.width, e.height);
    const Image& source = scaled.width > 0 ? scaled : frame;
    // Into the encoder's own ARGB picture (the panel's pixels are opaque).
    for (int y = 0; y < e.height; ++y) {
        uint32_t* row = e.picture.argb + size_t(y) * e.picture.argb_stride;
        for (int x = 0; x < e.width; ++x) {
            const Rgba p = source.at(x, y);
            // Packed as 0xAARRGGBB, the layout of a libwebp ARGB picture.
            row[x] = uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
        }
    }
    if (!WebPAnimEncoderAdd(e.anim, &e.picture, timestamp_ms, &e.config)) {
        *error = std::string("libwebp: ") + WebPAnimEncoderGetError(e.anim);
        return false;
    }
    ++frames_;
    return true;
}

bool AnimatedPicture::finish(const std::string& path, int end_ms, std::string* error) {
    if (encoder_ == nullptr) {
        *error = "the animated picture is not open";
        return false;
    }
    WebPData data;
    WebPDataInit(&data);
    // A null frame at end_ms gives the last real frame its duration; assembly then builds the
    // whole file in memory.
    if (!WebPAnimEncoderAdd(encoder_->anim, nullptr, end_ms, nullptr) ||
        !WebPAnimEncoderAssemble(encoder_->anim, &data)) {
        *error = std::string("libwebp: ") + WebPAnimEncoderGetError(encoder_->anim);
        WebPDataClear(&data);
        return false;
    }
    bool ok = false;
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        ok = std::fwrite(data.bytes, 1, data.size, out) == data.size;
        // fclose is checked too, since buffered bytes can fail to reach the file on close; ok
        // needs both to succeed.
        ok = std::fclose(out) == 0 && ok;
    }
    WebPDataClear(&data);
    if (!ok) *error = path + ": cannot write the file";
    return ok;
}
