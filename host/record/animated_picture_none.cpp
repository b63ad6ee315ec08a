/*
 * Form of AnimatedPicture for hosts built without libwebp. Every call writes a message to *error
 * and returns false, so a caller sees the failure at open and no file is made.
 */
#include "host/record/animated_picture.h"

struct AnimatedPicture::Encoder {};

AnimatedPicture::AnimatedPicture() = default;
AnimatedPicture::~AnimatedPicture() = default;

bool AnimatedPicture::open(const PictureFormat&, std::string* error) {
    *error = "this host is built without libwebp and makes no animated picture";
    return false;
}

bool AnimatedPicture::add(const Image&, int, std::string* error) {
    *error = "no animated picture";
    return false;
}

bool AnimatedPicture::finish(const std::string&, int, std::string* error) {
    *error = "no animated picture";
    return false;
}
