// Loading and lifecycle of the one gauge, the service table's trampolines, and the services that
// keep host-side registers: mouse lists and clicks, panel windows, named and module variables.
#include "host/panel/panel_host.h"

#include "host/common/file_checks.h"
#include "host/load/mouse_list.h"
#include "host/panel/text_arena.h"

#include <algorithm>
#include <cstring>

// The host whose module is loaded. The trampolines find it here because the table's entries carry
// no context. load sets it and unload clears it, so at most one host has a module at a time.
PanelHost* PanelHost::active_ = nullptr;

namespace {

// Widens a pointer to 64 bits for the call log.
uint64_t ptr(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

constexpr size_t kMaxImportEntries = 64;
constexpr size_t kMaxNameLength = 256;  // a longer name is cut

}  // namespace

// ---------------------------------------------------------------------------------------------
// The services table: each entry forwards to the active host, and does nothing without one.

// The trampolines are static members of a friend, so each carries the calling convention of the
// table's entries on every platform.
struct PanelServiceCalls {
    static PanelHost* host() { return PanelHost::active_; }

    // Only logs; the host takes no action for this service.
    static void GAUGE_CALL query_elements(ElementHeader* root) {
        if (host() != nullptr) host()->log("QueryElements", {ptr(root)});
    }
    // `resources` is logged but not passed on.
    static void GAUGE_CALL install_elements(ElementHeader* root, void* resources) {
        if (host() == nullptr) return;
        host()->log("InstallElements", {ptr(root), ptr(resources)});
        host()->install_elements(root);
    }
    static void GAUGE_CALL initialize_elements(ElementHeader* root) {
        if (host() != nullptr) host()->log("InitializeElements", {ptr(root)});
    }
    static void GAUGE_CALL update_elements(ElementHeader* root) {
        if (host() == nullptr) return;
        host()->log("UpdateElements", {ptr(root)});
        host()->update_elements(root);
    }
    static void GAUGE_CALL generate_elements(ElementHeader* root, int32_t phase) {
        // The phase is logged sign-extended through number().
        if (host() != nullptr) host()->log("GenerateElements", {ptr(root), number(phase)});
    }
    static void GAUGE_CALL draw_elements(ElementHeader* root) {
        if (host() == nullptr) return;
        host()->log("DrawElements", {ptr(root)});
        host()->draw_elements(root);
    }
    static void GAUGE_CALL kill_elements(ElementHeader* root) {
        if (host() == nullptr) return;
        host()->log("KillElements", {ptr(root)});
        host()->kill_elements(root);
    }
    // The size is only logged; install_mouse_list gets the list alone.
    static void GAUGE_CALL install_mouse_list(MouseRect* list, GaugeHeader* gauge, PixelSize size) {
        if (host() == nullptr) return;
        host()->log("InstallMouseList",
                    {ptr(list), ptr(gauge), number(size.width), number(size.height)});
        host()->install_mouse_list(list);
    }
    static void GAUGE_CALL register_mouse_list(MouseRect* list, GaugeHeader* gauge) {
        if (host() == nullptr) return;
        host()->log("RegisterMouseList", {ptr(list), ptr(gauge)});
        host()->set_mouse_list_registered(list, true);
    }
    static void GAUGE_CALL unregister_mouse_list(MouseRect* list, GaugeHeader* gauge) {
        if (host() == nullptr) return;
        host()->log("UnregisterMouseList", {ptr(list), ptr(gauge)});
        host()->set_mouse_list_registered(list, false);
    }
    // Gives 0 without a host, otherwise whatever switch_panel_window returns.
    static int32_t GAUGE_CALL switch_panel_window(int32_t id) {
        if (host() == nullptr) return 0;
        host()->log("SwitchPanelWindow", {number(id)});
        return host()->switch_panel_window(id);
    }
    static void GAUGE_CALL register_named_variable(void* address, int32_t type, const char* name) {
        if (host() == nullptr) return;
        std::string text;
        // The name is read from module memory with a cap of kMaxNameLength. The text read,
        // possibly cut, is logged even when a problem was found, and register_named_variable then
        // reports that problem.
        std::string problem = host()->module_text(name, &text);
        host()->log("RegisterNamedVariable", {ptr(address), number(type)}, text);
        host()->register_named_variable(address, type, text, problem);
    }
    static void GAUGE_CALL initialize_module_variable(ModuleVariable* v) {
        if (host() == nullptr) return;
        host()->log("InitializeModuleVariable", {ptr(v), token_of(v)});
        // InitializeModuleVariable and RefreshModuleVariable do the same work.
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
        std::string problem = host()->module_text(name, &text);
        host()->log("UnregisterNamedVariable", {}, text);
        // A name that could not be read is reported, and no entry is removed.
        if (!problem.empty()) {
            host()->error("UnregisterNamedVariable: the name " + problem);
            return;
        }
        host()->unregister_named_variable(text);
    }

    // Sign-extends, so -1 logs as 0xFFFFFFFFFFFFFFFF.
    static uint64_t number(int32_t v) { return uint64_t(int64_t(v)); }
    // The token of a module variable record for the call log; 0 when the record cannot be read.
    static uint64_t token_of(const ModuleVariable* v) {
        // Reads `token` only after checking that the record lies in the module's read-write
        // memory. The token is zero-extended from 32 bits. Callers have already checked that a
        // host exists.
        return host()->module_variable_usable(v) ? uint64_t(uint32_t(v->token)) : 0;
    }
};

// The table's address is handed to the module only by check_module, after every check has passed.
void PanelHost::fill_services(PanelServices* t) {
    t->QueryElements = &PanelServiceCalls::query_elements;
    t->InstallElements = &PanelServiceCalls::install_elements;
    t->InitializeElements = &PanelServiceCalls::initialize_elements;
    t->UpdateElements = &PanelServiceCalls::update_elements;
    t->GenerateElements = &PanelServiceCalls::generate_elements;
    t->DrawElements = &PanelServiceCalls::draw_elements;
    t->KillElements = &PanelServiceCalls::kill_elements;
    t->InstallMouseList = &PanelServiceCalls::install_mouse_list;
    t->RegisterMouseList = &PanelServiceCalls::register_mouse_list;
    t->UnregisterMouseList = &PanelServiceCalls::unregister_mouse_list;
    t->SwitchPanelWindow = &PanelServiceCalls::switch_panel_window;
    t->RegisterNamedVariable = &PanelServiceCalls::register_named_variable;
    t->InitializeModuleVariable = &PanelServiceCalls::initialize_module_variable;
    t->RefreshModuleVariable = &PanelServiceCalls::refresh_module_variable;
    t->UnregisterNamedVariable = &PanelServiceCalls::unregister_named_variable;
}

PanelHost::PanelHost() { fill_services(&services_); }

// unload kills an installed gauge before the module's de-initialisation runs.
PanelHost::~PanelHost() { unload(); }

void PanelHost::log(const char* service, std::vector<uint64_t> args, std::string text) {
    // Records only while a call log is attached. The arguments and text are moved in.
    if (call_log_ != nullptr) call_log_->push_back({service, std::move(args), std::move(text)});
}

// Errors pile up with the module's name in front until take_errors is called.
void PanelHost::error(const std::string& message) { errors_.push_back(module_name_ + ": " + message); }

std::vector<std::string> PanelHost::take_errors() {
    std::vector<std::string> taken;
    // The swap leaves errors_ empty for the next batch.
    taken.swap(errors_);
    return taken;
}

// ---------------------------------------------------------------------------------------------
// Loading

std::string PanelHost::module_error(const std::string& module, const std::string& message) {
    return module + ": not a gauge module: " + message;
}

// Validates the linkage and gauge header against the module's memory before any module code runs.
// Only once every check passes does it keep gauge_ and write the services table's address into the
// import entry, so a rejected module never receives the table.
bool PanelHost::check_module(std::string* error) {
    const ModuleMemory& memory = module_->memory();
    const ModuleLinkage* linkage = module_->linkage();
    if (linkage->module_id != kModuleIdentifier) {
        *error = module_error(module_name_, "module identifier " + hex_id(uint32_t(linkage->module_id)) +
                                                ", expected 0x13");
        return false;
    }
    GaugeHeader* gauge = linkage->gauges[0];
    if (gauge == nullptr) {
        *error = module_error(module_name_, "the linkage lists no gauge header");
        return false;
    }
    // Both routines are optional, but when present each must lie in the module's code.
    for (const auto& [what, routine] : {std::pair{"module initialisation", linkage->module_init},
                                        std::pair{"module de-initialisation", linkage->module_deinit}}) {
        if (routine != nullptr && !memory.holds_code(routine)) {
            *error = module_error(module_name_, std::string("the ") + what +
                                                    " routine lies outside the module's code");
            return false;
        }
    }
    RecordPlace place = place_of(memory, gauge);
    if (place != RecordPlace::kInside) {
        *error = module_error(module_name_, "the linkage's gauge header " + place_problem(place));
        return false;
    }
    ImportEntry* services_entry = nullptr;
    ImportEntry* imports = module_->import_table();
    // Scans up to kMaxImportEntries entries for one whose id is 0. If several entries carry
    // kPanelServicesImportId, the last one before the end receives the table. A scan that did not
    // end is reported before a missing services entry.
    ListScan scan = scan_module_list(memory, imports, kMaxImportEntries,
                                     [](const ImportEntry& e) { return e.id == 0; });
    for (size_t i = 0; i < scan.count; ++i)
        if (imports[i].id == kPanelServicesImportId) services_entry = &imports[i];
    if (scan.end != ListScan::kEnded) {
        *error = module_error(module_name_, list_problem("the import table", scan, kMaxImportEntries, "entries"));
        return false;
    }
    if (services_entry == nullptr) {
        *error = module_error(module_name_, "the import table has no entry 0x0000000F");
        return false;
    }
    // Each level is placed before it is dereferenced: first the slot gauge->root, then the element
    // it points to, which must also be writable.
    if (gauge->root == nullptr || (place = place_of(memory, gauge->root)) != RecordPlace::kInside) {
        *error = module_error(module_name_, gauge->root == nullptr
                                                ? "the gauge header names no root element"
                                                : "the gauge header's root element slot " + place_problem(place));
        return false;
    }
    if (*gauge->root == nullptr) {
        *error = module_error(module_name_, "the gauge header names no root element");
        return false;
    }
    if ((place = place_of(memory, *gauge->root, kMemoryRead | kMemoryWrite)) != RecordPlace::kInside) {
        *error = module_error(module_name_, "the root element " + place_problem(place));
        return false;
    }
    if ((*gauge->root)->kind != kElementStatic) {
        *error = module_error(module_name_, "the root element is a " + kind_name((*gauge->root)->kind) +
                                                ", not a static image");
        return false;
    }
    // Presence is checked for every routine before any is checked for code, so a null routine gets
    // the "has no" message rather than the "outside" one.
    const std::pair<const char*, bool> routines[] = {
        {"query", gauge->query != nullptr},       {"install", gauge->install != nullptr},
        {"initialize", gauge->initialize != nullptr}, {"update", gauge->update != nullptr},
        {"generate", gauge->generate != nullptr}, {"draw", gauge->draw != nullptr},
        {"kill", gauge->kill != nullptr},
    };
    for (const auto& [name, present] : routines) {
        if (!present) {
            *error = module_error(module_name_, std::string("the gauge header has no ") + name + " routine");
            return false;
        }
    }
    const std::pair<const char*, bool> in_code[] = {
        {"query", memory.holds_code(gauge->query)},       {"install", memory.holds_code(gauge->install)},
        {"initialize", memory.holds_code(gauge->initialize)}, {"update", memory.holds_code(gauge->update)},
        {"generate", memory.holds_code(gauge->generate)}, {"draw", memory.holds_code(gauge->draw)},
        {"kill", memory.holds_code(gauge->kill)},
    };
    for (const auto& [name, inside] : in_code) {
        if (!inside) {
            *error = module_error(module_name_, std::string("the gauge header's ") + name +
                                                    " routine lies outside the module's code");
            return false;
        }
    }
    gauge_ = gauge;
    services_entry->pointer = &services_;
    return true;
}

bool PanelHost::load(const std::string& path, std::string* error) {
    // A second module is refused on this host, and on any host while another is active, since
    // active_ is a single slot.
    if (loaded()) {
        *error = "a module is loaded already: " + module_name_;
        return false;
    }
    if (active_ != nullptr) {
        *error = "another panel host has a module loaded";
        return false;
    }
    // Text tokens want their fixed addresses before any module takes them.
    text_arena(nullptr);
    // Set before opening the file so the messages below can name the module.
    module_name_ = file_display_name(path);
    module_ = ModuleFile::open(path, error);
    if (module_ == nullptr) return false;
    if (!check_module(error)) {
        // On a failed check the module is released and active_ stays unset, so none of its code
        // has run.
        module_.reset();
        return false;
    }
    // Set before module_init so that services the init routine calls reach this host.
    active_ = this;
    if (module_->linkage()->module_init != nullptr) module_->linkage()->module_init();
    return true;
}

void PanelHost::unload() {
    if (!loaded()) return;
    // The gauge's kill routine runs while its module is still loaded and before de-initialisation.
    if (installed_) {
        std::string ignored;
        kill(&ignored);
    }
    if (module_->linkage()->module_deinit != nullptr) module_->linkage()->module_deinit();
    if (active_ == this) active_ = nullptr;
    elements_.clear();
    elements_installed_ = false;
    mouse_lists_.clear();
    // Everything that points into the module is dropped before the module itself is released.
    named_.clear();  // the addresses point into the module
    gauge_ = nullptr;
    module_.reset();
}

// ---------------------------------------------------------------------------------------------
// The gauge's routines

bool PanelHost::install(std::string* error) {
    if (!loaded() || installed_) {
        *error = loaded() ? "the gauge is installed already" : "no module loaded";
        return false;
    }
    // Marked installed before the routine runs, so calls the routine makes back into the host
    // already find the gauge installed.
    installed_ = true;
    gauge_->install(module_->resource_handle());
    return true;
}

bool PanelHost::kill(std::string* error) {
    if (!installed_) {
        *error = "the gauge is not installed";
        return false;
    }
    // Runs while the gauge is still marked installed; installed_ is cleared only afterwards.
    gauge_->kill();
    installed_ = false;
    return true;
}

void PanelHost::query() {
    if (loaded()) gauge_->query();  // hands over the root only: valid without install
}
void PanelHost::initialize() {
    // This and the routines below do nothing before install or after kill.
    if (installed_) gauge_->initialize();
}
void PanelHost::update() {
    if (installed_) gauge_->update();
}
void PanelHost::generate(int32_t phase) {
    if (installed_) gauge_->generate(phase);
}
void PanelHost::draw() {
    if (installed_) gauge_->draw();
}

// ---------------------------------------------------------------------------------------------
// Mouse lists and clicks

void PanelHost::install_mouse_list(MouseRect* list) {
    MouseListScan scan = scan_mouse_list(list, module_->memory());
    // Scan problems are reported, but the list is still recorded.
    for (const std::string& problem : scan.problems) error(problem);
    // Installing a list again replaces its entries and leaves it unregistered until it is
    // registered anew.
    auto it = std::find_if(mouse_lists_.begin(), mouse_lists_.end(),
                           [&](const InstalledMouseList& m) { return m.list == list; });
    // A new record goes at the end, in install order.
    if (it == mouse_lists_.end()) it = mouse_lists_.insert(mouse_lists_.end(), InstalledMouseList{});
    it->list = list;
    it->entries = list != nullptr ? scan.entries : std::vector<MouseRect*>{};
    it->registered = false;
}

void PanelHost::set_mouse_list_registered(MouseRect* list, bool registered) {
    auto it = std::find_if(mouse_lists_.begin(), mouse_lists_.end(),
                           [&](const InstalledMouseList& m) { return m.list == list; });
    if (it == mouse_lists_.end()) {
        // Unregistering a list that was never installed is ignored.
        if (!registered) return;
        error("RegisterMouseList with a mouse list that was never installed");
        install_mouse_list(list);
        // install_mouse_list has just appended this list's record, so it is the last one.
        it = mouse_lists_.end() - 1;
    }
    it->registered = registered;
}

bool PanelHost::click(int x, int y, int32_t* result) {
    // Lists are tried in install order and entries in list order. The first registered, clickable
    // entry whose box holds the point has its routine called with (0, 0), and the search ends
    // there.
    for (const InstalledMouseList& m : mouse_lists_) {
        if (!m.registered) continue;
        for (MouseRect* e : m.entries) {
            if (!mouse_entry_clickable(*e, module_->memory()) || !mouse_box_contains(*e, x, y))
                continue;
            int32_t r = e->routine(0, 0);
            if (result != nullptr) *result = r;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Panel windows, named variables, module variables

int32_t PanelHost::switch_panel_window(int32_t id) {
    bool& shown = windows_[id];  // every window starts hidden
    // Each call toggles. The first call for id 5 makes it shown, and the second hides it again.
    shown = !shown;
    return 1;
}

std::string PanelHost::module_text(const char* text, std::string* out) const {
    // Returns a description of the problem, empty when the text was read. Without a module it
    // reads against a default ModuleMemory.
    return read_module_text(module_ != nullptr ? module_->memory() : ModuleMemory(), text,
                            kMaxNameLength, out);
}

bool PanelHost::module_variable_usable(const ModuleVariable* variable) const {
    // True only when a module is open and the whole record lies in its read-write memory.
    return module_ != nullptr &&
           place_of(module_->memory(), variable, kMemoryRead | kMemoryWrite) == RecordPlace::kInside;
}

void PanelHost::register_named_variable(void* address, int32_t type_code, const std::string& key,
                                        const std::string& name_problem) {
    if (!name_problem.empty()) {
        error("RegisterNamedVariable: the name " + name_problem);
        return;
    }
    // The host reads the published 32-bit word whenever it reports the named variables.
    RecordPlace place = place_of(module_->memory(), static_cast<const int32_t*>(address));
    if (place != RecordPlace::kInside) {
        error("RegisterNamedVariable \"" + key + "\": the address " + place_problem(place));
        return;
    }
    // A key registered again has its type and address replaced instead of being listed twice, and
    // it keeps its first position.
    for (NamedVariable& v : named_) {
        if (v.name == key) {
            v.type_code = type_code;
            v.address = address;
            return;
        }
    }
    named_.push_back({key, type_code, address});
}

void PanelHost::unregister_named_variable(const std::string& key) {
    // Removes every entry with that key. An unknown key changes nothing.
    std::erase_if(named_, [&](const NamedVariable& v) { return v.name == key; });
}

void PanelHost::refresh(ModuleVariable& variable) {
    // A token of 0 leaves the record's value as it is.
    if (variable.token == 0) return;
    TokenStore::Value value = tokens_.read(uint32_t(variable.token));
    // Copies the token's current value, 8 bytes, into the record.
    std::memcpy(variable.value.bytes, value.data(), 8);
}

void PanelHost::refresh_module_variable(ModuleVariable* variable) {
    // Both module variable services come here, so a bad record is reported the same way for
    // either.
    if (variable == nullptr) {
        error("a module variable service called without a record");
        return;
    }
    // The host writes the value into the record: it must be the module's own writable data.
    RecordPlace place = place_of(module_->memory(), variable, kMemoryRead | kMemoryWrite);
    if (place != RecordPlace::kInside) {
        error("a module variable record " + place_problem(place));
        return;
    }
    refresh(*variable);
}
