// The panel host as a library: the public API that front ends (the command line, the web server,
// the flight recorder, tests) build on. Everything else under host/ is internal to its layer.
//
// A session holds a panel: the gauges of a panel file in their windows, or a single module (a
// panel of one gauge at its own size, without windows of its own). It plays the simulator's
// panel system for them: one services table, one token store, one frame clock, one set of panel
// windows and named variables, one mixer. A frame is one update of every installed gauge and one
// frame's share of sound; drawing is asked for separately.
//
// Modules are code: opening a session runs each module's start-up and its gauge's install
// routine in this process.
//
// One session at a time per process: the services table and the sound device are the process's.
// Problems met while serving the gauges (a missing bitmap, a tree that is not a tree, a token
// set with the wrong kind through the token sink) do not stop the session; they are kept as
// messages for take_errors, each starting with the module's file name where one is to blame.
#pragma once

#include "framework/token_catalogue.h"
#include "host/draw/compose.h"
#include "host/draw/image.h"
#include "host/panel/token_sink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class InstalledGauge;
class TokenStore;

struct ServiceCall;

struct SessionOptions {
    int fps = 0;                           // frames a second; 0: the panel file's, or 18
    std::vector<std::string> module_dirs;  // searched for a panel's modules before the host's own
    bool install_gauges = true;            // false: load only (tests of the lifecycle)
    std::vector<ServiceCall>* call_log = nullptr;  // every service call from the first on
};

constexpr int kDefaultFramesPerSecond = 18;

struct GaugeInfo {
    std::string module;      // the module's file name: "lampkey.so"
    std::string name;        // the gauge header's name: "Panel.toggle.32"
    int32_t window = 0;      // its panel window (a single module: none, 0)
    double x = 0, y = 0;     // screen point of the root image's top-left corner
    double scale_x = 1, scale_y = 1;  // screen pixels per root-image pixel
    bool installed = false;
};

struct WindowInfo {
    int32_t id;
    std::string title;
    bool shown;
    bool configured;         // named by the panel file (else only switched by a gauge)
    PixelRect rect;          // on the screen; empty for windows the panel does not configure
};

struct NamedInfo {
    std::string name;
    int32_t type_code;
    int32_t value;           // the 32-bit word the module published
    std::string module;      // the module that registered it
};

struct ClickResult {
    bool hit = false;        // a gauge's click routine ran
    size_t gauge = 0;
    int x = 0, y = 0;        // the point in the gauge's root-image pixels
    int32_t result = 0;      // what the routine returned
    std::optional<int32_t> window;  // the window that held the point (panels only)
};

struct TokenReading {
    uint32_t token;
    TokenKind kind;          // the catalogue's kind
    double number;           // the value read as a float
    uint32_t integer;        // its low word
    std::string text;        // for text tokens, the text
};

// One service call as the call log keeps it: the service's name, its arguments in call order
// (pointers as numbers; a size as width, height), and the text of a name argument.
struct ServiceCall {
    std::string service;
    std::vector<uint64_t> args;
    std::string text;
    bool operator==(const ServiceCall&) const = default;
};

class Session;

// What gives the panel its token values frame by frame (the world model of a flight, a network
// feed): the session calls it at the start of every frame, before the gauges update.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual void before_frame(Session& session) = 0;
};

class Session {
public:
    // A panel file (".toml") or a single module; installs every gauge. Null with *error set when
    // a file cannot be read, is not what it should be, or another session is open.
    static std::unique_ptr<Session> open(const std::string& path, const SessionOptions& options,
                                         std::string* error);
    ~Session();  // kills every installed gauge, de-initialises and unloads every module
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool is_panel() const;
    const std::string& title() const;
    int fps() const;

    // ----- gauges
    size_t gauge_count() const;
    GaugeInfo gauge(size_t index) const;
    // By module ("mapscope", "mapscope.so") or gauge name ("Navexa").
    std::optional<size_t> find_gauge(std::string_view module_or_name) const;
    // install and kill fail (with *error set) for a gauge installed already, or not installed.
    bool install(size_t gauge, std::string* error);
    bool kill(size_t gauge, std::string* error);
    // The first click box of the gauge, as a screen point at its centre; false when it has none.
    bool gauge_click_point(size_t gauge, int* x, int* y) const;

    // ----- tokens, checked against the catalogue's kinds: a float only on float tokens, an
    // integer on integer or float tokens, a text on text or float tokens.
    bool set_number(uint32_t token, double value, std::string* error);
    bool set_integer(uint32_t token, uint32_t value, std::string* error);
    bool set_text(uint32_t token, std::string_view cp1252_text, std::string* error);
    // The same checks, problems kept for take_errors: for writers such as the world model.
    TokenSink& token_sink();
    // Every token set so far, in token order.
    std::vector<TokenReading> tokens() const;
    // While on, every frame sets the time base (token 0x1) to the clock: 18 ticks a second.
    void set_time_base_running(bool running);

    // ----- the clock
    // The source asked for token values at the start of every frame (null: none). Not owned.
    void set_frame_source(FrameSource* source);
    // Runs `frames` frames; stops early after a frame in which problems were found. Returns
    // the frames run.
    int64_t advance(int64_t frames = 1);
    int64_t frame_number() const;       // frames run so far
    double seconds() const;             // frame_number / fps

    // ----- clicks and windows
    // A single module: a point in root-image pixels, anywhere. A panel: a screen point, given to
    // the top-most shown window that holds it and the gauge whose registered click box holds it.
    ClickResult click(int x, int y);
    std::vector<WindowInfo> windows() const;
    // Shows or hides a window as a user would; false when the panel has no such window.
    bool set_window_shown(int32_t id, bool shown);

    // ----- drawing
    // Calls every installed gauge's draw routine, then puts the panel's picture together.
    void draw();
    // The picture of the last draw; null before the first. A single module's frame is in
    // root-image pixels and may start left of or above 0 (a display's knob above its screen).
    const Frame* frame() const;

    // ----- states
    // {"elements":[...]}: one gauge's elements in drawing order with i (1-based), kind, id (not
    // for strings), x, y, hidden, and by kind angle, state, text with fg and key, or channels.
    std::string dump_json(size_t gauge) const;
    // {"windows":[{"id":32,"shown":true}]}: the panel's windows, and every one switched, by id.
    std::string windows_json() const;
    // {"named":[{"name":"gtest_bcast","type":19,"value":0}]}, in order of registration.
    std::string named_json() const;
    std::vector<NamedInfo> named() const;

    // ----- sound
    bool sound_present() const;     // whether this host hears the modules' sound
    uint32_t sample_rate() const;   // stereo sample frames a second
    // {"voices":[...]}: every voice of the sound device.
    std::string sound_report() const;
    // Streams what the mixer plays from now on to a WAV file, until finish_sound.
    bool record_sound(const std::string& path, std::string* error);
    bool finish_sound(std::string* error);
    // Moves the interleaved stereo samples mixed since the last call (at most two seconds) to
    // the end of *out.
    void take_samples(std::vector<int16_t>* out);

    // ----- problems
    std::vector<std::string> take_errors();
    bool has_errors() const;

    // ----- for tests, inspect and benchmarks
    void set_call_log(std::vector<ServiceCall>* log);
    InstalledGauge& installed_gauge(size_t index);
    TokenStore& raw_tokens();  // unchecked: fixtures read tokens of their own

    struct Impl;

private:
    explicit Session(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
