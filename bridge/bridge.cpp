// "Feed Bridge": a gauge that shows only a small plate and sends every token of the catalogue,
// each update, as one frame of the feed (framework/feed_format.h) to the destination of its
// settings file. It reads the tokens as module variables: bound at install, refreshed at every
// update. It must never hold up the panel's frame: its socket does not block, and whatever goes
// wrong (no socket, a send refused, a text too long, a settings line it cannot use) is counted
// in the named variable "feed_bridge_errors" and otherwise ignored.
#include "bridge/bridge_settings.h"
#include "framework/element_helpers.h"
#include "framework/feed_format.h"
#include "framework/module.h"
#include "framework/token_catalogue.h"
#include "platform/module_self.h"
#include "platform/udp_socket.h"

#include <cstddef>
#include <utility>

namespace {

constexpr int32_t kNamedVariableType = 0x13;
constexpr const char* kSentName = "feed_bridge_sent";
constexpr const char* kErrorsName = "feed_bridge_errors";
constexpr size_t kMaxPath = 1024;

// One module variable per catalogue token, in catalogue order.
struct TokenVariables {
    ModuleVariable records[kTokenCatalogueSize];
};
template <size_t... I>
constexpr TokenVariables make_token_variables(std::index_sequence<I...>) {
    return TokenVariables{{module_variable(int32_t(kTokenCatalogue[I].token))...}};
}
TokenVariables token_variables = make_token_variables(std::make_index_sequence<kTokenCatalogueSize>{});

// Module state: kept from load to unload, through kill and install.
UdpSocket feed_socket;
BridgeSettings settings;
int32_t datagrams_sent = 0;   // published as feed_bridge_sent
int32_t errors = 0;           // published as feed_bridge_errors
uint32_t frame = 0;           // updates since the module was loaded
bool run_started = false;     // the sender id is chosen at the first install

struct SendDatagram {
    void operator()(const char* data, size_t size) const {
        if (feed_socket.send_to(data, size, settings.to) == UdpStatus::Ok)
            ++datagrams_sent;
        else
            ++errors;
    }
};
feed::FrameWriter<SendDatagram> writer{0, SendDatagram{}};

// Reads the settings beside the module and opens the socket they ask for.
void open_feed() {
    settings = BridgeSettings{};
    char module_path[kMaxPath];
    char settings_path[kMaxPath];
    if (module_self_path(module_path, sizeof module_path) &&
        bridge_settings_path(module_path, settings_path, sizeof settings_path))
        errors += int32_t(read_bridge_settings(settings_path, &settings));
    writer.set_names(settings.names);
    if (!feed_socket.open_sender(settings.multicast_interface, settings.multicast_ttl)) ++errors;
}

// The length of a token's text, looking at no more than one byte past the feed's bound.
size_t text_length(const char* text) {
    if (text == nullptr) return 0;
    size_t n = 0;
    while (n <= feed::kMaxTextSize && text[n] != '\0') ++n;
    return n;
}

void send_frame() {
    writer.begin_frame(frame);
    for (size_t i = 0; i < kTokenCatalogueSize; ++i) {
        const TokenInfo& info = kTokenCatalogue[i];
        const ModuleVariable& v = token_variables.records[i];
        switch (info.kind) {
            case TokenKind::Number: writer.number(info.token, v.value.number); break;
            case TokenKind::Integer: writer.integer(info.token, uint32_t(v.value.integer)); break;
            case TokenKind::Text: {
                const char* text = v.value.text != nullptr ? v.value.text : "";
                if (!writer.text(info.token, text, text_length(text))) ++errors;
                break;
            }
        }
    }
    writer.end_frame();
}

}  // namespace

extern GaugeHeader bridge_gauge;
extern MouseRect bridge_mouse[];

ElementHeader bridge_root = element_header(kElementStatic, 0x1000, {0, 0}, {0, 0}, &bridge_gauge,
                                           nullptr, nullptr, 0);
ElementHeader* bridge_root_slot = &bridge_root;

// Nothing to click: a parent without children.
MouseRect bridge_mouse[] = {mouse_parent(), mouse_end_parent(), mouse_end()};

void GAUGE_CALL bridge_install(void* resources) {
    gauge_install_elements(bridge_gauge, resources);
    for (ModuleVariable& v : token_variables.records) panel_services()->InitializeModuleVariable(&v);
    gauge_install_mouse(bridge_gauge, bridge_mouse);
    if (!run_started) {
        writer.start(module_start_nonce());
        run_started = true;
    }
    open_feed();
    panel_services()->RegisterNamedVariable(&datagrams_sent, kNamedVariableType, kSentName);
    panel_services()->RegisterNamedVariable(&errors, kNamedVariableType, kErrorsName);
}

void GAUGE_CALL bridge_update() {
    for (ModuleVariable& v : token_variables.records) panel_services()->RefreshModuleVariable(&v);
    if (feed_socket.is_open()) send_frame();
    ++frame;
    gauge_update_elements(bridge_gauge);
}

void GAUGE_CALL bridge_kill() {
    gauge_unregister_mouse(bridge_gauge, bridge_mouse);
    feed_socket.close();
    gauge_kill_elements(bridge_gauge);
    panel_services()->UnregisterNamedVariable(kSentName);
    panel_services()->UnregisterNamedVariable(kErrorsName);
}

GaugeHeader bridge_gauge = gauge_header<&bridge_gauge, bridge_mouse>(
    "Feed Bridge", &bridge_root_slot, 16, &bridge_install, &bridge_update, &bridge_kill);

GAUGE_MODULE_LINKAGE(bridge_gauge);
