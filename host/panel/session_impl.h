// The session's state, shared by the session's own code (session.cpp, session_draw.cpp) and the
// services table (services.cpp), which routes every service call a module makes to the gauge its
// arguments name. Internal to the host.
#pragma once

#include "framework/gauge_records.h"
#include "host/gauge/installed_gauge.h"
#include "host/panel/panel_file.h"
#include "host/panel/panel_windows.h"
#include "host/panel/token_store.h"
#include "host/session.h"
#include "host/sound/mixer.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct NamedVariable {
    std::string name;
    int32_t type_code;
    const void* address;       // a 32-bit word of the module
    const InstalledGauge* owner;
};

// Token writes from writers that cannot stop for an error: checked, problems kept.
class CheckedTokenSink final : public TokenSink {
public:
    CheckedTokenSink(Session& session, std::vector<std::string>& errors)
        : session_(session), errors_(errors) {}
    void number(uint32_t token, double value) override;
    void integer(uint32_t token, uint32_t value) override;
    void text(uint32_t token, std::string_view text) override;

private:
    Session& session_;
    std::vector<std::string>& errors_;
};

struct Session::Impl {
    struct PanelGauge {
        std::unique_ptr<InstalledGauge> gauge;
        int32_t window = 0;
        double x = 0, y = 0;           // screen point of the root image's corner
        std::optional<int> width, height;  // as the panel shows it; else the root's size
        int line = 0;                  // of its entry in the panel file
        double scale_x() const;
        double scale_y() const;
    };

    explicit Impl(Session& session) : sink(session, errors) {}

    bool panel = false;
    std::string title;
    int fps = kDefaultFramesPerSecond;
    PanelSpec spec;
    std::vector<PanelGauge> gauges;
    TokenStore tokens;
    PanelWindows windows;
    std::vector<NamedVariable> named;
    Mixer mixer;
    std::vector<std::string> errors;
    std::vector<ServiceCall>* call_log = nullptr;
    PanelServices services{};
    int64_t frame = 0;
    bool time_base_running = false;
    FrameSource* source = nullptr;
    Frame canvas;
    ComposeScratch scratch;
    bool has_canvas = false;
    const Frame* last_frame = nullptr;
    InstalledGauge* current = nullptr;  // the gauge whose code the host is running
    mutable std::vector<NamedRecording> recordings;
    mutable bool recordings_known = false;
    CheckedTokenSink sink;

    static Impl* active;

    // Loads one module, checks it and hands it the services; null with *error set.
    std::unique_ptr<InstalledGauge> load(const std::string& path, std::string* error);
    void unload_all();

    // Runs a call into a gauge's code with that gauge as the current one.
    template <typename F>
    auto with_gauge(InstalledGauge* g, F&& f) {
        InstalledGauge* outer = current;
        current = g;
        struct Restore {
            InstalledGauge*& current;
            InstalledGauge* outer;
            ~Restore() { current = outer; }
        } restore{current, outer};
        return f();
    }

    // Service routing: the gauge a root element or gauge header belongs to. A call whose
    // argument names none goes to the gauge whose code is running, and is reported.
    InstalledGauge* gauge_for_root(ElementHeader* root, const char* service);
    InstalledGauge* gauge_for_header(GaugeHeader* header, const char* service);
    void log(const char* service, std::initializer_list<uint64_t> args, std::string_view text = {});
    void session_error(const std::string& message);

    int32_t switch_panel_window(int32_t id);
    // The memory of the loaded module that holds p; null when none does.
    const ModuleMemory* memory_holding(const void* p) const;
    // A name handed over by a module, read within that module's memory: the problem, or "".
    std::string module_text(const char* text, std::string* out) const;
    // Whether a module variable record lies in a module's memory (writable, when asked).
    bool module_record(const ModuleVariable* variable, bool writable) const;
    void register_named_variable(void* address, int32_t type_code, const std::string& name,
                                 const std::string& name_problem);
    void unregister_named_variable(const std::string& name);
    void refresh_module_variable(ModuleVariable* variable);

    void compose();
    const std::vector<NamedRecording>& module_recordings() const;
};

// The one services table of the process, routed to the open session.
void fill_services(PanelServices* table);
