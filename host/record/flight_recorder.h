// Flies a scenario on a session and records it, frame by frame on the panel clock, into a
// folder: the video with its sound track (NAME.mp4), the animated picture (NAME.webp), the
// sound (NAME.wav), key frames (NAME-keyframes/SSSSS.SSSs.png, at every event and at a fixed
// interval) and the log (NAME.jsonl). Everything is written under temporary names and put in
// place at the end; a flight that fails leaves nothing behind. Memory stays the same however
// long the flight: every output is streamed but the animated picture, whose frames are capped.
#pragma once

#include "host/flight/flight.h"
#include "host/live/feed_receiver.h"
#include "host/session.h"

#include <csignal>
#include <functional>
#include <string>
#include <vector>

struct RecordOptions {
    std::string folder;             // where the outputs go (made when missing)
    std::string name = "flight";    // the outputs' base name
    bool video = true;
    bool picture = true;
    bool sound = true;              // the WAV, when the host hears the gauges' sound
    int video_scale = 2;            // video pixels per panel pixel
    double picture_fps = 6;         // frames a second of the animated picture (at most the panel's)
    double picture_scale = 1;       // its size against the panel's
    int picture_quality = 60;
    double keyframe_every_s = 10;   // 0: key frames only at events
    int64_t log_every = 1;          // a log line every this many frames
    bool realtime = false;          // frames paced on the wall clock (for a live feed)
    const FeedReceiver* feed = nullptr;                // logged when the tokens come from a feed
    const volatile std::sig_atomic_t* stop = nullptr;  // set: the flight ends as failed
    std::function<void(int64_t done, int64_t total)> progress;  // after every frame
    std::function<void(const std::string&)> warn;               // things to tell, not failures
};

// The most frames the animated picture holds; longer flights are sampled more sparsely.
constexpr int kMaxPictureFrames = 1800;

struct RecordResult {
    int64_t frames = 0;                // flown
    std::vector<std::string> outputs;  // the names put into the folder
    int keyframes = 0;
    int picture_frames = 0;
};

// Flies the whole flight (Flight::frame_count at the session's rate). The flight becomes the
// session's frame source. False with *error set (the session's problems, one a line) when the
// flight cannot be recorded; nothing is left in the folder then.
bool record_flight(Session& session, Flight& flight, const RecordOptions& options,
                   RecordResult* result, std::string* error);

// {"sender":"5c1e90a7","frame":..} of the sender heard last, as the log keeps it.
std::string feed_status_json(const FeedReceiver& feed);
