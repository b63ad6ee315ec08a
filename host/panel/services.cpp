// The services table: each entry forwards to the open session, which routes the call to the
// gauge its arguments name (a root element, a gauge header) or handles it for the whole panel
// (windows, named variables, module variables). Without an open session a call does nothing.
#include "host/load/module_memory.h"
#include "host/load/record_limits.h"
#include "host/panel/session_impl.h"

// The session every table entry forwards to: Session::open refuses to open while it is set and
// sets it before loading any module, and the destructor clears it only if it still names that
// session, so module code reaches at most one session per process.
Session::Impl* Session::Impl::active = nullptr;

namespace {

// Each pointer is logged as its address widened to 64 bits, so every log argument is one word on
// any platform.
uint64_t ptr(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }
// Widening goes through int64_t, so a negative value keeps its sign: -1 is logged as
// 0xFFFFFFFFFFFFFFFF, not 0x00000000FFFFFFFF.
uint64_t number(int32_t v) { return uint64_t(int64_t(v)); }
// The token of a module variable record for the call log; 0 when the record cannot be read.
uint64_t token_of(const ModuleVariable* v) {
    const Session::Impl* host = Session::Impl::active;
    // The token is read only after module_record places the record inside a loaded module's
    // readable and writable memory, so logging a stray pointer never reads through it; the 32-bit
    // token is then zero-extended.
    return host != nullptr && host->module_record(v, true) ? uint64_t(uint32_t(v->token)) : 0;
}

// The trampolines are static members, so each carries the calling convention of the table's
// entries on every platform.
struct Calls {
    using Impl = Session::Impl;
    // Each trampoline looks the session up on every call, and without one does nothing and returns
    // early, or returns 0 where a value is due.
    static Impl* host() { return Impl::active; }

    // QueryElements, InitializeElements and GenerateElements are only logged; they change no
    // gauge.
    static void GAUGE_CALL query_elements(ElementHeader* root) {
        if (host() != nullptr) host()->log("QueryElements", {ptr(root)});
    }
    static void GAUGE_CALL install_elements(ElementHeader* root, void* resources) {
        if (host() == nullptr) return;
        host()->log("InstallElements", {ptr(root), ptr(resources)});
        // An unknown root falls back to the gauge whose code is running, with an error on that
        // gauge; with none running it is recorded and g is null, so nothing runs.
        if (InstalledGauge* g = host()->gauge_for_root(root, "InstallElements")) g->install_elements();
    }
    static void GAUGE_CALL initialize_elements(ElementHeader* root) {
        if (host() != nullptr) host()->log("InitializeElements", {ptr(root)});
    }
    static void GAUGE_CALL update_elements(ElementHeader* root) {
        if (host() == nullptr) return;
        host()->log("UpdateElements", {ptr(root)});
        if (InstalledGauge* g = host()->gauge_for_root(root, "UpdateElements")) g->update_elements();
    }
    static void GAUGE_CALL generate_elements(ElementHeader* root, int32_t phase) {
        if (host() != nullptr) host()->log("GenerateElements", {ptr(root), number(phase)});
    }
    static void GAUGE_CALL draw_elements(ElementHeader* root) {
        if (host() == nullptr) return;
        host()->log("DrawElements", {ptr(root)});
        if (InstalledGauge* g = host()->gauge_for_root(root, "DrawElements")) g->draw_elements();
    }
    static void GAUGE_CALL kill_elements(ElementHeader* root) {
        if (host() == nullptr) return;
        host()->log("KillElements", {ptr(root)});
        if (InstalledGauge* g = host()->gauge_for_root(root, "KillElements")) g->kill_elements();
    }
    static void GAUGE_CALL install_mouse_list(MouseRect* list, GaugeHeader* gauge, PixelSize size) {
        if (host() == nullptr) return;
        host()->log("InstallMouseList", {ptr(list), ptr(gauge), number(size.width), number(size.height)});
        // Mouse-list services are routed by the gauge header instead of the root, with the same
        // fallback to the running gauge.
        if (InstalledGauge* g = host()->gauge_for_header(gauge, "InstallMouseList"))
            g->install_mouse_list(list, size);
    }
    static void GAUGE_CALL register_mouse_list(MouseRect* list, GaugeHeader* gauge) {
        if (host() == nullptr) return;
        host()->log("RegisterMouseList", {ptr(list), ptr(gauge)});
        if (InstalledGauge* g = host()->gauge_for_header(gauge, "RegisterMouseList"))
            g->set_mouse_list_registered(list, true);
    }
    static void GAUGE_CALL unregister_mouse_list(MouseRect* list, GaugeHeader* gauge) {
        if (host() == nullptr) return;
        host()->log("UnregisterMouseList", {ptr(list), ptr(gauge)});
        if (InstalledGauge* g = host()->gauge_for_header(gauge, "UnregisterMouseList"))
            g->set_mouse_list_registered(list, false);
    }
    static int32_t GAUGE_CALL switch_panel_window(int32_t id) {
        if (host() == nullptr) return 0;
        host()->log("SwitchPanelWindow", {number(id)});
        // The result is the session's, which is 1 for any id; it is 0 only when no session is
        // open.
        return host()->switch_panel_window(id);
    }
    static void GAUGE_CALL register_named_variable(void* address, int32_t type, const char* name) {
        if (host() == nullptr) return;
        std::string text;
        // The name is read only within the memory of the module holding it; a problem is returned
        // rather than thrown, and text holds what could be read.
        const std::string problem = host()->module_text(name, &text);
        // The call is logged before it is checked, so a refused registration still shows in the
        // log with its name.
        host()->log("RegisterNamedVariable", {ptr(address), number(type)}, text);
        host()->register_named_variable(address, type, text, problem);
    }
    // Initialising a record does the same as refreshing it: the record's value is written from the
    // session's tokens.
    static void GAUGE_CALL initialize_module_variable(ModuleVariable* v) {
        if (host() == nullptr) return;
        host()->log("InitializeModuleVariable", {ptr(v), token_of(v)});
        host()->refresh_module_variable(v);
    }
    static void GAUGE_CALL refresh_module_variable(ModuleVariable* v) {
        if (host() == nullptr) return;
        host()->log("RefreshModuleVariable", {ptr(v), token_of(v)});
        host()->refresh_module_variable(v);
    }
    static void GAUGE_CALL unregister_named_variable(const char* name) {
        if (host() == nullptr) return;
        std::string text;
        const std::string problem = host()->module_text(name, &text);
        host()->log("UnregisterNamedVariable", {}, text);
        // An unreadable name is reported and nothing is removed.
        if (!problem.empty()) host()->session_error("UnregisterNamedVariable: the name " + problem);
        else host()->unregister_named_variable(text);
    }
};

}  // namespace

// The table holds only function addresses and no session pointer, so the same entries serve
// whichever session is active when a module calls them.
void fill_services(PanelServices* t) {
    t->QueryElements = &Calls::query_elements;
    t->InstallElements = &Calls::install_elements;
    t->InitializeElements = &Calls::initialize_elements;
    t->UpdateElements = &Calls::update_elements;
    t->GenerateElements = &Calls::generate_elements;
    t->DrawElements = &Calls::draw_elements;
    t->KillElements = &Calls::kill_elements;
    t->InstallMouseList = &Calls::install_mouse_list;
    t->RegisterMouseList = &Calls::register_mouse_list;
    t->UnregisterMouseList = &Calls::unregister_mouse_list;
    t->SwitchPanelWindow = &Calls::switch_panel_window;
    t->RegisterNamedVariable = &Calls::register_named_variable;
    t->InitializeModuleVariable = &Calls::initialize_module_variable;
    t->RefreshModuleVariable = &Calls::refresh_module_variable;
    t->UnregisterNamedVariable = &Calls::unregister_named_variable;
}

// ---------------------------------------------------------------------------------------------
// Routing and the panel-wide services

void Session::Impl::log(const char* service, std::initializer_list<uint64_t> args, std::string_view text) {
    // Nothing is recorded unless a log was given through SessionOptions or set_call_log; the
    // arguments and text are copied, because the text view refers to a string owned by the caller.
    if (call_log != nullptr) call_log->push_back({service, std::vector<uint64_t>(args), std::string(text)});
}

void Session::Impl::session_error(const std::string& message) {
    // An error raised while a gauge's code runs goes to that gauge; any other error goes to the
    // session's list, whose entries make advance stop.
    if (current != nullptr) current->error(message);
    else errors.push_back(message);
}

InstalledGauge* Session::Impl::gauge_for_root(ElementHeader* root, const char* service) {
    // A linear search over the gauges in load order, so the first gauge whose root matches wins.
    for (PanelGauge& g : gauges)
        if (g.gauge->root() == root) return g.gauge.get();
    if (current != nullptr)
        current->error(std::string(service) + " with an element that is not the gauge's root: taken as its root");
    else
        errors.push_back(std::string(service) + " with an element of no gauge: ignored");
    // This is the running gauge when there is one, and null otherwise; the callers skip a null
    // result.
    return current;
}

InstalledGauge* Session::Impl::gauge_for_header(GaugeHeader* header, const char* service) {
    for (PanelGauge& g : gauges)
        if (g.gauge->header() == header) return g.gauge.get();
    if (current != nullptr)
        current->error(std::string(service) + " with a gauge header not the gauge's own: taken as its own");
    else
        errors.push_back(std::string(service) + " with the header of no gauge: ignored");
    return current;
}

int32_t Session::Impl::switch_panel_window(int32_t id) {
    // The id is handed to the window set unchecked; the call answers 1 whatever toggle did.
    windows.toggle(id);
    return 1;
}

const ModuleMemory* Session::Impl::memory_holding(const void* p) const {
    for (const PanelGauge& g : gauges) {
        const ModuleMemory& memory = g.gauge->module().memory();
        // Only the first byte at p is checked, and the first module in load order whose memory
        // holds it is chosen.
        if (memory.holds(p, 1)) return &memory;
    }
    return nullptr;
}

std::string Session::Impl::module_text(const char* text, std::string* out) const {
    const ModuleMemory* memory = memory_holding(text);
    // A pointer that lies in no module's memory is checked against a default-constructed
    // ModuleMemory, and at most kMaxNameLength characters are read.
    return read_module_text(memory != nullptr ? *memory : ModuleMemory(), text, kMaxNameLength, out);
}

bool Session::Impl::module_record(const ModuleVariable* v, bool writable) const {
    const ModuleMemory* memory = memory_holding(v);
    // When writable is asked for, the record must lie in memory that is both readable and
    // writable.
    return memory != nullptr &&
           place_of(*memory, v, writable ? kMemoryRead | kMemoryWrite : kMemoryRead) == RecordPlace::kInside;
}

void Session::Impl::register_named_variable(void* address, int32_t type_code, const std::string& key,
                                             const std::string& name_problem) {
    if (!name_problem.empty()) {
        // A name problem is reported before the address is looked at, so only one problem is
        // reported per call.
        session_error("RegisterNamedVariable: the name " + name_problem);
        return;
    }
    // The host reads the published 32-bit word whenever it reports the named variables.
    const ModuleMemory* memory = memory_holding(address);
    // The address is checked as one 32-bit word inside a module's memory; an address in no module
    // is reported as null when it is null and as outside otherwise, so the message says which.
    const RecordPlace place = memory != nullptr ? place_of(*memory, static_cast<const int32_t*>(address))
                                                : address == nullptr ? RecordPlace::kNull : RecordPlace::kOutside;
    if (place != RecordPlace::kInside) {
        session_error("RegisterNamedVariable \"" + key + "\": the address " + place_problem(place));
        return;
    }
    for (NamedVariable& v : named) {
        // A name already registered is updated in place, so each name appears once and keeps its
        // first position; the owner becomes the gauge now running, which may be null.
        if (v.name == key) {
            v.type_code = type_code;
            v.address = address;
            v.owner = current;
            return;
        }
    }
    named.push_back({key, type_code, address, current});
}

void Session::Impl::unregister_named_variable(const std::string& key) {
    // Every entry with that name is removed; an unknown name changes nothing.
    std::erase_if(named, [&](const NamedVariable& v) { return v.name == key; });
}

void Session::Impl::refresh_module_variable(ModuleVariable* variable) {
    if (variable == nullptr) {
        session_error("a module variable service called without a record");
        return;
    }
    // The host writes the value into the record: it must be a module's own writable data.
    if (!module_record(variable, true)) {
        const ModuleMemory* memory = memory_holding(variable);
        session_error("a module variable record " +
                      place_problem(memory != nullptr ? place_of(*memory, variable, kMemoryRead | kMemoryWrite)
                                                      : RecordPlace::kOutside));
        return;
    }
    // Only a record that passed the checks above reaches the token store, which writes its value
    // into it.
    tokens.refresh(*variable);
}
