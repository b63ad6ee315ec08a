// The session: opening a panel or a module, its gauges' lifecycle, tokens, the frame clock,
// clicks, windows, states and sound. Drawing is in session_draw.cpp, the services table in
// services.cpp.
#include "host/panel/session_impl.h"

#include "host/common/file_read.h"
#include "host/common/file_read.h"
#include "host/common/program_dir.h"
#include "host/load/element_tree.h"
#include "host/load/module_check.h"
#include "host/panel/state_json.h"
#include "host/panel/text_arena.h"

#include <cmath>
#include <cstring>

namespace {

std::string strip_suffix(const std::string& name) {
    // Cuts at the last dot only: "a.b.gau" becomes "a.b", and a name without a dot is returned
    // unchanged.
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string token_label(uint32_t token) {
    std::string label = hex_id(token);
    // The hex id gets the token's name appended in parentheses when the token table knows it;
    // otherwise the label is the id alone.
    if (const TokenInfo* info = find_token(token)) label += " (" + std::string(info->name) + ")";
    return label;
}

}  // namespace

double Session::Impl::PanelGauge::scale_x() const {
    int natural = gauge->reference_size().width;
    // The shown width over the root's reference width: shown 200 over reference 100 gives 2.0. No
    // shown width, or a reference of 0 or less, gives 1.0, so the scale never divides by zero.
    return width && natural > 0 ? double(*width) / natural : 1.0;
}

double Session::Impl::PanelGauge::scale_y() const {
    int natural = gauge->reference_size().height;
    return height && natural > 0 ? double(*height) / natural : 1.0;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

std::unique_ptr<InstalledGauge> Session::Impl::load(const std::string& path, std::string* error) {
    std::unique_ptr<ModuleFile> module = ModuleFile::open(path, error);
    if (module == nullptr) return nullptr;
    ModuleCheck check = check_module(*module);
    if (!check.runnable()) {
        *error = file_display_name(path) + ": not a gauge module: " + check.fatal;
        return nullptr;
    }
    // The services table's address is written into the module before module_init runs, so start-up
    // code can already call services.
    check.services_entry->pointer = &services;
    auto gauge = std::make_unique<InstalledGauge>(std::move(module), check, tokens, errors);
    const ModuleLinkage* linkage = gauge->module().linkage();
    // module_init runs with this gauge as the current one, so its service calls and errors are
    // routed to it even though it is not yet in the session's list.
    if (linkage->module_init != nullptr) with_gauge(gauge.get(), [&] { linkage->module_init(); });
    return gauge;
}

void Session::Impl::unload_all() {
    // Gauges are torn down in reverse order of loading: kill (when installed), then de-init, each
    // with the gauge as the current one; errors from kill are dropped.
    for (auto it = gauges.rbegin(); it != gauges.rend(); ++it) {
        InstalledGauge* g = it->gauge.get();
        std::string ignored;
        if (g->installed()) with_gauge(g, [&] { return g->kill(&ignored); });
        const ModuleLinkage* linkage = g->module().linkage();
        if (linkage->module_deinit != nullptr) with_gauge(g, [&] { linkage->module_deinit(); });
        // Named variables owned by this gauge are dropped before its module goes, because their
        // addresses point into that module's memory.
        std::erase_if(named, [&](const NamedVariable& v) { return v.owner == g; });  // points into it
        // A frame pointer into this gauge would dangle once the gauge is destroyed.
        if (last_frame == g->frame()) last_frame = nullptr;
    }
    // Gauges are destroyed only after every module has been de-initialised.
    gauges.clear();
}

Session::Session(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Session::~Session() {
    // Unloading comes first, while active still names this session, so service calls made by kill
    // and de-init code are still routed here.
    impl_->unload_all();
    std::string ignored;
    // The recording is closed after all module code has run; a failure to finish it is dropped.
    impl_->mixer.finish_recording(&ignored);
    if (Impl::active == impl_.get()) Impl::active = nullptr;
}

std::unique_ptr<Session> Session::open(const std::string& path, const SessionOptions& options,
                                       std::string* error) {
    if (Impl::active != nullptr) {
        *error = "another session is open in this process";
        return nullptr;
    }
    // Text tokens want their fixed addresses before any module takes them.
    text_arena(nullptr);
    // The session is made in two steps because Impl's token sink keeps a reference to the Session
    // it belongs to.
    std::unique_ptr<Session> session(new Session(nullptr));
    session->impl_ = std::make_unique<Impl>(*session);
    Impl& s = *session->impl_;
    fill_services(&s.services);
    s.call_log = options.call_log;
    // active is set before any module loads, so module_init can already reach this session; on
    // every early return below, the destructor clears it again.
    Impl::active = &s;

    if (!is_panel_file(path)) {
        std::unique_ptr<InstalledGauge> gauge = s.load(path, error);
        if (gauge == nullptr) return nullptr;
        s.title = gauge->gauge_name();
        // A lone module has no panel file, so the frame rate comes from the options or the
        // default; its gauge sits at 0,0 in window 0 at its own size.
        s.fps = options.fps > 0 ? options.fps : kDefaultFramesPerSecond;
        Impl::PanelGauge only;
        only.gauge = std::move(gauge);
        s.gauges.push_back(std::move(only));
    } else {
        std::vector<std::string> module_dirs = options.module_dirs;
        // Directories given in the options come before the default ones in the list passed to
        // read_panel_file.
        for (const std::string& d : default_module_dirs()) module_dirs.push_back(d);
        if (!read_panel_file(path, module_dirs, default_panel_dirs(), &s.spec, error)) return nullptr;
        s.panel = true;
        s.title = s.spec.title;
        s.fps = options.fps > 0 ? options.fps : s.spec.fps;
        for (const PanelWindowSpec& w : s.spec.windows) {
            PanelWindow window;
            window.id = w.id;
            window.title = w.title;
            window.configured = true;
            window.shown = w.shown;
            window.rect = {w.x, w.y, w.width, w.height};
            window.colour = w.colour;
            if (!w.picture.empty()) {
                std::string bytes, reason;
                Image picture;
                // A picture that cannot be read or decoded fails the whole open, with an error
                // giving the panel file's line and the picture's name.
                if (!read_small_file(w.picture, kMaxPictureFileBytes, &bytes, &reason) ||
                    !decode_png(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &picture, &reason)) {
                    *error = path + ":" + std::to_string(w.picture_line) + ": background picture \"" +
                             w.picture_name + "\": " + reason;
                    return nullptr;
                }
                // The picture is scaled once here to the window's size; compose then draws it at
                // scale 1.
                window.background = scaled_image(picture, w.width, w.height);
            }
            s.windows.add(std::move(window));
        }
        for (const PanelGaugeSpec& g : s.spec.gauges) {
            const std::string where = path + ":" + std::to_string(g.line) + ": ";
            std::string reason;
            // Gauges are loaded in panel-file order, and that order later sets drawing order and
            // click priority.
            std::unique_ptr<InstalledGauge> gauge = s.load(g.module_path, &reason);
            if (gauge == nullptr) {
                *error = where + reason;
                return nullptr;
            }
            if (gauge->gauge_name() != g.name) {
                *error = where + "gauge name \"" + g.name + "\" does not match the gauge of " +
                         gauge->file_name() + ", \"" + gauge->gauge_name() + "\"";
                // The module was initialised: it is de-initialised with the others.
                Impl::PanelGauge refused;
                // When the function returns null the session is destroyed, and the destructor's
                // unload_all runs this gauge's de-init.
                refused.gauge = std::move(gauge);
                s.gauges.push_back(std::move(refused));
                return nullptr;
            }
            const PanelWindow* window = s.windows.find(g.window);
            // The gauge's screen position is its window's corner plus its offset in the panel
            // file.
            Impl::PanelGauge placed{std::move(gauge), g.window, double(window->rect.x + g.x),
                                    double(window->rect.y + g.y), g.width, g.height, g.line};
            s.gauges.push_back(std::move(placed));
        }
    }
    for (Impl::PanelGauge& g : s.gauges) {
        std::string ignored;
        // Gauges are installed only once all of them are loaded, each as the current gauge; an
        // install failure does not fail the open.
        if (options.install_gauges) s.with_gauge(g.gauge.get(), [&] { return g.gauge->install(&ignored); });
    }
    return session;
}

bool Session::is_panel() const { return impl_->panel; }
const std::string& Session::title() const { return impl_->title; }
int Session::fps() const { return impl_->fps; }

// ---------------------------------------------------------------------------------------------
// Gauges

size_t Session::gauge_count() const { return impl_->gauges.size(); }

GaugeInfo Session::gauge(size_t index) const {
    const Impl::PanelGauge& g = impl_->gauges.at(index);
    return {g.gauge->file_name(), g.gauge->gauge_name(), g.window, g.x, g.y,
            g.scale_x(), g.scale_y(), g.gauge->installed()};
}

std::optional<size_t> Session::find_gauge(std::string_view word) const {
    for (size_t i = 0; i < impl_->gauges.size(); ++i) {
        const InstalledGauge& g = *impl_->gauges[i].gauge;
        // Accepts the file name, the file name without its suffix, or the gauge name: "vsi" finds
        // "vsi.gau". The first gauge that matches is returned.
        if (word == g.file_name() || word == strip_suffix(g.file_name()) || word == g.gauge_name()) return i;
    }
    return std::nullopt;
}

bool Session::install(size_t index, std::string* error) {
    InstalledGauge* g = impl_->gauges.at(index).gauge.get();
    return impl_->with_gauge(g, [&] { return g->install(error); });
}

bool Session::kill(size_t index, std::string* error) {
    InstalledGauge* g = impl_->gauges.at(index).gauge.get();
    return impl_->with_gauge(g, [&] { return g->kill(error); });
}

bool Session::gauge_click_point(size_t index, int* x, int* y) const {
    const Impl::PanelGauge& g = impl_->gauges.at(index);
    int bx, by, bw, bh;
    // A gauge without a click box has no point to give.
    if (!g.gauge->first_click_box(&bx, &by, &bw, &bh)) return false;
    *x = int(std::floor(g.x + (bx + bw / 2.0) * g.scale_x()));
    *y = int(std::floor(g.y + (by + bh / 2.0) * g.scale_y()));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tokens

bool Session::set_number(uint32_t token, double value, std::string* error) {
    // Only number tokens take a number.
    if (token_kind(token) != TokenKind::Number) {
        *error = "token " + token_label(token) + " holds " + token_kind_name(token_kind(token));
        return false;
    }
    return impl_->tokens.set_number(token, value, error);
}

bool Session::set_integer(uint32_t token, uint32_t value, std::string* error) {
    // An integer is refused only by text tokens.
    if (token_kind(token) == TokenKind::Text) {
        *error = "token " + token_label(token) + " holds " + token_kind_name(TokenKind::Text);
        return false;
    }
    return impl_->tokens.set_integer(token, value, error);
}

bool Session::set_text(uint32_t token, std::string_view text, std::string* error) {
    // Text is refused only by integer tokens.
    if (token_kind(token) == TokenKind::Integer) {
        *error = "token " + token_label(token) + " holds " + token_kind_name(TokenKind::Integer);
        return false;
    }
    return impl_->tokens.set_text(token, text, error);
}

void CheckedTokenSink::number(uint32_t token, double value) {
    std::string error;
    // The sink's writers cannot fail, so each refusal is kept in the error list instead of being
    // returned.
    if (!session_.set_number(token, value, &error)) errors_.push_back(error);
}

void CheckedTokenSink::integer(uint32_t token, uint32_t value) {
    std::string error;
    if (!session_.set_integer(token, value, &error)) errors_.push_back(error);
}

void CheckedTokenSink::text(uint32_t token, std::string_view text) {
    std::string error;
    if (!session_.set_text(token, text, &error)) errors_.push_back(error);
}

TokenSink& Session::token_sink() { return impl_->sink; }

std::vector<TokenReading> Session::tokens() const {
    std::vector<TokenReading> list;
    for (uint32_t token : impl_->tokens.tokens_set()) {
        TokenStore::Value v = impl_->tokens.read(token);
        TokenReading r{token, token_kind(token), 0, 0, {}};
        // The same stored bytes are copied both as a double (8 bytes) and as a 32-bit integer; the
        // kind tells the reader which one applies.
        std::memcpy(&r.number, v.data(), 8);
        std::memcpy(&r.integer, v.data(), 4);
        if (r.kind == TokenKind::Text) r.text = std::string(impl_->tokens.text(token));
        list.push_back(std::move(r));
    }
    return list;
}

void Session::set_time_base_running(bool running) { impl_->time_base_running = running; }

// ---------------------------------------------------------------------------------------------
// The clock

void Session::set_frame_source(FrameSource* source) { impl_->source = source; }

int64_t Session::advance(int64_t frames) {
    Impl& s = *impl_;
    int64_t done = 0;
    while (done < frames) {
        // The frame source writes its tokens before the gauges update, so they see this frame's
        // values.
        if (s.source != nullptr) s.source->before_frame(*this);
        // The time base is frame × 18 / fps: frame 60 at 30 fps sets 36.
        if (s.time_base_running) s.tokens.set_number(0x1, double(s.frame) * 18.0 / s.fps);
        for (Impl::PanelGauge& g : s.gauges)
            if (g.gauge->installed()) s.with_gauge(g.gauge.get(), [&] { g.gauge->update(); });
        s.mixer.mix_frame(s.frame, s.fps);
        ++s.frame;
        ++done;
        // A frame that leaves any error, including one raised before the call, ends the run after
        // that frame; the count returned says how many frames ran.
        if (!s.errors.empty()) break;
    }
    return done;
}

int64_t Session::frame_number() const { return impl_->frame; }
// Frame count over frame rate: frame 90 at 30 fps is 3 seconds.
double Session::seconds() const { return double(impl_->frame) / impl_->fps; }

// ---------------------------------------------------------------------------------------------
// Clicks and windows

ClickResult Session::click(int x, int y) {
    Impl& s = *impl_;
    ClickResult r;
    if (!s.panel) {
        InstalledGauge* g = s.gauges.front().gauge.get();
        r.x = x, r.y = y;
        // A lone module takes the point as given, in its own pixels, and the result reports the
        // same point.
        r.hit = s.with_gauge(g, [&] { return g->click(x, y, &r.result); });
        return r;
    }
    // Only the topmost window at the point gets the click; a point in no window hits nothing.
    const PanelWindow* window = s.windows.top_at(x, y);
    if (window == nullptr) return r;
    r.window = window->id;
    // Gauges are tried last to first, so a gauge listed later, which compose draws on top, is
    // asked first; the first gauge that takes the click ends the search.
    for (size_t i = s.gauges.size(); i-- > 0;) {
        Impl::PanelGauge& g = s.gauges[i];
        if (g.window != window->id) continue;
        const int gx = int(std::floor((x + 0.5 - g.x) / g.scale_x()));
        // The pixel's centre is mapped into the gauge and floored: x 105 for a gauge at 100 with
        // scale 2 gives (5.5)/2 = 2.75, so 2.
        const int gy = int(std::floor((y + 0.5 - g.y) / g.scale_y()));
        InstalledGauge* gauge = g.gauge.get();
        if (s.with_gauge(gauge, [&] { return gauge->click(gx, gy, &r.result); })) {
            r.hit = true, r.gauge = i, r.x = gx, r.y = gy;
            return r;
        }
    }
    return r;
}

std::vector<WindowInfo> Session::windows() const {
    std::vector<WindowInfo> list;
    for (const PanelWindow* w : impl_->windows.by_id())
        list.push_back({w->id, w->title, w->shown, w->configured, w->rect});
    return list;
}

bool Session::set_window_shown(int32_t id, bool shown) {
    const PanelWindow* w = impl_->windows.find(id);
    // Only windows configured in the panel file can be shown or hidden; an unknown id gives false.
    return w != nullptr && w->configured && impl_->windows.set_shown(id, shown);
}

// ---------------------------------------------------------------------------------------------
// States

std::string Session::dump_json(size_t index) const { return ::dump_json(*impl_->gauges.at(index).gauge); }
std::string Session::windows_json() const { return ::windows_json(impl_->windows); }
std::string Session::named_json() const { return ::named_json(impl_->named); }

std::vector<NamedInfo> Session::named() const {
    std::vector<NamedInfo> list;
    for (const NamedVariable& v : impl_->named) {
        int32_t value;
        // Each entry reports the word at its address as it is when the list is made.
        std::memcpy(&value, v.address, sizeof value);
        list.push_back({v.name, v.type_code, value, v.owner != nullptr ? v.owner->file_name() : ""});
    }
    return list;
}

// ---------------------------------------------------------------------------------------------
// Sound

const std::vector<NamedRecording>& Session::Impl::module_recordings() const {
    // The list is built once, on first use, and then kept; it is mutable so that a const caller
    // can fill it.
    if (!recordings_known) {
        for (const PanelGauge& g : gauges) {
            for (const ModuleResourceInfo& r : g.gauge->module().resources()) {
                NamedRecording rec{r.name, {}};
                // Only resources of type 10 that have a name and whose raw bytes can be found are
                // taken.
                if (r.type == 10 && !r.name.empty() && g.gauge->module().find_raw(r.name, &rec.bytes))
                    recordings.push_back(std::move(rec));
            }
        }
        recordings_known = true;
    }
    return recordings;
}

bool Session::sound_present() const { return impl_->mixer.present(); }
uint32_t Session::sample_rate() const { return impl_->mixer.rate(); }
std::string Session::sound_report() const { return impl_->mixer.report(impl_->module_recordings()); }

bool Session::record_sound(const std::string& path, std::string* error) {
    if (!sound_present()) {
        *error = "this host does not hear the modules' sound";
        return false;
    }
    return impl_->mixer.record_to(path, error);
}

bool Session::finish_sound(std::string* error) { return impl_->mixer.finish_recording(error); }
void Session::take_samples(std::vector<int16_t>* out) { impl_->mixer.take_samples(out); }

// ---------------------------------------------------------------------------------------------
// Problems, and access for tests

std::vector<std::string> Session::take_errors() {
    std::vector<std::string> taken;
    // The swap hands over every error and empties the session's list, so advance no longer stops
    // at the next frame.
    taken.swap(impl_->errors);
    return taken;
}

bool Session::has_errors() const { return !impl_->errors.empty(); }
void Session::set_call_log(std::vector<ServiceCall>* log) { impl_->call_log = log; }
InstalledGauge& Session::installed_gauge(size_t index) { return *impl_->gauges.at(index).gauge; }
TokenStore& Session::raw_tokens() { return impl_->tokens; }
