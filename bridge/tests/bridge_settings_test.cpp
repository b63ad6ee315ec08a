// The bridge's settings file: what each line sets, what is ignored and counted.
#include "bridge/bridge_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row: the text for apply_bridge_settings, then the fields and ignored count expected when it
// starts from a default BridgeSettings.
struct Case {
    const char* what;
    std::string text;
    uint32_t to_ip;
    uint16_t port;
    uint32_t interface;
    int ttl;
    bool names;
    uint32_t ignored;
};

TEST(BridgeSettings, LinesSetOrAreIgnoredAndCounted) {
    const uint32_t lo = kUdpLoopback, group = 0xefff4601;  // 239.255.70.1
    // The "bad values" row has seven lines, each rejected, so 7; in the over-long row only that
    // line is ignored and "ttl = 3" still applies.
    const Case cases[] = {
        {"empty file: the defaults", "", lo, 52718, 0, 1, false, 0},
        {"comments and blank lines", "# to = 10.0.0.1:1\n\n   \n", lo, 52718, 0, 1, false, 0},
        {"unicast", "to = 192.168.1.20:5000\n", 0xc0a80114, 5000, 0, 1, false, 0},
        {"no spaces, CRLF", "to=192.168.1.255:5000\r\nnames=yes\r\n", 0xc0a801ff, 5000, 0, 1, true, 0},
        {"group and interface",
         "to = 239.255.70.1:52718\ninterface = 127.0.0.1\nttl = 4\n", group, 52718, lo, 4, false, 0},
        {"group with its interface", "to = 239.255.70.1:1@127.0.0.1\n", group, 1, lo, 1, false, 0},
        {"last line without line end", "ttl = 2", lo, 52718, 0, 2, false, 0},
        {"bad values keep the defaults",
         "to = example.org:1\nto = 127.0.0.1\nto = 127.0.0.1:0\nttl = 256\nttl = -1\nnames = maybe\n"
         "interface = 127.0.0\n",
         lo, 52718, 0, 1, false, 7},
        {"unknown key and no equals sign", "port = 1\nto 127.0.0.1:1\n", lo, 52718, 0, 1, false, 2},
        {"a line over 255 characters", "to = 10.0.0.1:1 #" + std::string(300, 'x') + "\nttl = 3\n",
         lo, 52718, 0, 3, false, 1},
        {"a later line wins", "to = 10.0.0.1:1\nto = 10.0.0.2:2\n", 0x0a000002, 2, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh default per row keeps one case from leaking into the next.
        BridgeSettings s;
        EXPECT_EQ(apply_bridge_settings(c.text.data(), c.text.size(), &s), c.ignored);
        EXPECT_EQ(s.to.ip, c.to_ip);
        EXPECT_EQ(s.to.port, c.port);
        EXPECT_EQ(s.multicast_interface, c.interface);
        EXPECT_EQ(s.multicast_ttl, c.ttl);
        EXPECT_EQ(s.names, c.names);
    }
}

TEST(BridgeSettings, FileBesideTheModule) {
    struct PathCase {
        const char* module;
        const char* settings;
    } cases[] = {
        {"/panel/gauges/bridge.so", "/panel/gauges/bridge.ini"},
        {"C:\\FS\\Gauges\\bridge.dll", "C:\\FS\\Gauges\\bridge.ini"},
        {"C:\\My.Panel\\bridge", "C:\\My.Panel\\bridge.ini"},
        {"./feed.bridge.dll", "./feed.bridge.ini"},
    };
    for (const PathCase& c : cases) {
        // 64 bytes holds each expected path with its terminator.
        char out[64];
        ASSERT_TRUE(bridge_settings_path(c.module, out, sizeof out));
        EXPECT_STREQ(out, c.settings);
    }
    // Ten bytes cannot hold the 20-byte stem plus ".ini" and terminator.
    char small[10];
    EXPECT_FALSE(bridge_settings_path("/panel/gauges/bridge.so", small, sizeof small));
    BridgeSettings s;
    // A missing file is no error: nothing ignored, defaults kept.
    EXPECT_EQ(read_bridge_settings("/no/such/folder/bridge.ini", &s), 0u);
    EXPECT_EQ(s.to.port, feed::kDefaultPort);
}

}  // namespace
