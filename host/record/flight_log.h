// The log of a flight: one line of JSON per logged frame (docs/flights.md lists the fields):
// the time, the aircraft, the events and clicks of the frame, every token by name, the windows,
// each gauge's element states, the named variables, the sound's voices, and where a network
// feed gave the tokens, its sender and frame. Lines are written as they come.
#pragma once

#include "host/flight/flight.h"
#include "host/session.h"

#include <cstdio>
#include <string>

class FlightLog {
public:
    FlightLog() = default;
    ~FlightLog();
    FlightLog(const FlightLog&) = delete;
    FlightLog& operator=(const FlightLog&) = delete;

    bool open(const std::string& path, std::string* error);

    struct Line {
        int64_t frame = 0;
        double t = 0;                  // seconds flown
        bool aircraft = true;          // the world's state (not while a feed gives the tokens)
        std::string_view keyframe;     // the key frame written at this frame, if any
        std::string_view feed;         // a JSON object on the feed, if any
    };
    // The frame the session has just run; false once a write failed.
    bool write(const Session& session, const Flight& flight, const Line& line);
    // False with *error set when any line could not be written.
    bool close(std::string* error);

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string text_;  // the line being made
    bool failed_ = false;
};

// "HH:MM:SS" of a time of day in seconds.
std::string clock_text(double time_of_day_s);
