// The bridge's settings: where its feed goes. Read from a small text file beside the module,
// named like it with ".ini" in place of its extension; docs/feed.md shows the file. Module-side
// code: plain characters, no allocation.
#pragma once

#include "framework/feed_format.h"
#include "platform/udp_socket.h"

#include <cstddef>
#include <cstdint>

struct BridgeSettings {
    UdpAddress to{kUdpLoopback, feed::kDefaultPort};
    uint32_t multicast_interface = 0;  // 0: the system's choice
    int multicast_ttl = 1;
    bool names = false;
};

// The longest settings line the bridge reads; a longer one is ignored.
inline constexpr size_t kMaxSettingsLine = 255;
// The most of a settings file the bridge reads.
inline constexpr size_t kMaxSettingsFile = 4096;

// Applies the lines of `text` to *settings. Returns the number of lines ignored: unknown keys,
// bad values, lines without "=", lines over kMaxSettingsLine characters.
uint32_t apply_bridge_settings(const char* text, size_t size, BridgeSettings* settings);

// The settings file's path for a module at `module_path`: "DIR/NAME.ini" for "DIR/NAME.EXT".
// False when it does not fit `capacity`.
bool bridge_settings_path(const char* module_path, char* out, size_t capacity);

// Reads the file at `path` into *settings (defaults when there is none); returns the number of
// lines ignored.
uint32_t read_bridge_settings(const char* path, BridgeSettings* settings);
