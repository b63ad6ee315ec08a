// A session of one module driven step by step, the way the host tests take a gauge through its
// lifecycle: load without installing, then install, update (one frame at a time), draw, click
// and kill, reading the gauge's results in between.
#pragma once

#include "host/gauge/installed_gauge.h"
#include "host/panel/token_store.h"
#include "host/session.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TestHost {
public:
    // Loads a module without installing its gauge; the call log, when set before, records from
    // the first call on.
    bool load(const std::string& path, std::string* error) {
        SessionOptions options;
        options.install_gauges = false;
        options.call_log = log_;
        session_ = Session::open(path, options, error);
        return session_ != nullptr;
    }
    void unload() { session_.reset(); }
    bool loaded() const { return session_ != nullptr; }

    bool install(std::string* error) { return session_->install(0, error); }
    bool kill(std::string* error) { return session_->kill(0, error); }
    void update() { session_->advance(1); }  // one frame: every update routine, and its sound
    void draw() { session_->draw(); }
    bool click(int x, int y, int32_t* result = nullptr) {
        ClickResult r = session_->click(x, y);
        if (r.hit && result != nullptr) *result = r.result;
        return r.hit;
    }

    TokenStore& tokens() { return session_->raw_tokens(); }
    const Frame* frame() const { return session_->frame(); }
    ElementResult result(const ElementHeader* e) { return gauge().result(e); }
    const char* text_buffer(const ElementHeader* e, size_t* size) { return gauge().text_buffer(e, size); }
    ElementHeader* root() { return gauge().root(); }
    const ModuleFile* module() { return &gauge().module(); }
    // Every window switched so far, by id, and whether it is shown now.
    std::map<int32_t, bool> windows() const {
        std::map<int32_t, bool> shown;
        for (const WindowInfo& w : session_->windows()) shown[w.id] = w.shown;
        return shown;
    }
    std::vector<NamedInfo> named_variables() const { return session_->named(); }
    std::vector<std::string> take_errors() { return session_->take_errors(); }
    void set_call_log(std::vector<ServiceCall>* log) {
        log_ = log;
        if (session_ != nullptr) session_->set_call_log(log);
    }

    InstalledGauge& gauge() { return session_->installed_gauge(0); }
    Session& session() { return *session_; }

private:
    std::unique_ptr<Session> session_;
    std::vector<ServiceCall>* log_ = nullptr;
};
