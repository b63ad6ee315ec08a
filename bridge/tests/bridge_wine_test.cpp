// The Win32 bridge under Wine against the native one: the same script run by the native host
// with bridge.so and by panelhost.exe with bridge.dll, each bridge sending to a socket of this
// program on 127.0.0.1. Both must send the same datagrams, byte for byte but for the sender id,
// carrying the values the script set.
//
//   bridge_wine_test NATIVE_PANELHOST BRIDGE.so WINE PANELHOST.exe BRIDGE.dll SCRATCH_DIR
#include "host/live/feed_parser.h"
#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> arguments;

const char kScript[] =
    "set 0x51 90.5\n"
    "set 0x3d -250.25\n"
    "seti 0x2b 1\n"
    "seti 0x2a 4294967295\n"
    "sets 0x2f SPL\n"
    "update\n"
    "set 0x51 91.75\n"
    "sets 0x13 NDB\n"
    "update 2\n"
    "named\n";

std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    std::erase(text, '\r');  // Wine's console may end lines with CRLF
    return text;
}

struct BridgeRun {
    int status = -1;
    std::string out;
    std::vector<std::string> datagrams;
};

// Copies the module into a folder of its own with settings naming `port`, runs the script
// through `host_command` and collects what arrives on `socket`.
BridgeRun run_bridge(const std::string& side, const std::string& host_command, const std::string& module,
               UdpSocket& socket, uint16_t port) {
    fs::path dir = fs::path(arguments[5]) / side;
    fs::create_directories(dir);
    fs::path copy = dir / fs::path(module).filename();
    fs::copy_file(module, copy, fs::copy_options::overwrite_existing);
    std::ofstream(dir / "bridge.ini") << "to = 127.0.0.1:" << port << "\n";
    std::ofstream(dir / "feed.script") << kScript;

    BridgeRun run;
    std::string command = "cd " + shell_quoted(dir.string()) + " && " + host_command + " script " +
                          shell_quoted(copy.filename().string()) + " feed.script >out.txt 2>err.txt";
    run.status = std::system(command.c_str());
    run.out = read_file(dir / "out.txt");
    if (run.status != 0) ADD_FAILURE() << side << ": " << command << "\n" << read_file(dir / "err.txt");

    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[feed::kMaxDatagramSize + 1];
    while (run.datagrams.size() < 3 && std::chrono::steady_clock::now() < give_up) {
        size_t size = 0;
        if (socket.receive(buffer, sizeof buffer, &size, nullptr) == UdpStatus::Ok)
            run.datagrams.emplace_back(buffer, size);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return run;
}

TEST(BridgeUnderWine, SendsWhatTheNativeBridgeSends) {
    UdpSocket socket;
    ASSERT_TRUE(socket.open_receiver(UdpAddress{kUdpLoopback, 0}, 0));
    const uint16_t port = socket.local_address().port;

    BridgeRun native = run_bridge("native", shell_quoted(arguments[0]), arguments[1], socket, port);
    BridgeRun win32 = run_bridge("win32", shell_quoted(arguments[2]) + " " + shell_quoted(arguments[3]), arguments[4],
                           socket, port);

    const std::string named =
        "{\"named\":[{\"name\":\"feed_bridge_sent\",\"type\":19,\"value\":3},"
        "{\"name\":\"feed_bridge_errors\",\"type\":19,\"value\":0}]}\n";
    EXPECT_EQ(native.out, named);
    EXPECT_EQ(win32.out, named);
    ASSERT_EQ(native.datagrams.size(), 3u);
    ASSERT_EQ(win32.datagrams.size(), 3u);

    auto parsed = std::make_unique<ParsedDatagram>();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("datagram " + std::to_string(i));
        const std::string& n = native.datagrams[i];
        const std::string& w = win32.datagrams[i];
        // "panelfeed 1 " and the 8 digits of the sender id differ; nothing else may.
        ASSERT_GT(n.size(), 20u);
        EXPECT_EQ(n.substr(0, 12), w.substr(0, 12));
        EXPECT_EQ(n.substr(20), w.substr(20));

        ASSERT_EQ(parse_datagram(w.data(), w.size(), parsed.get()), DatagramFault::None) << w;
        EXPECT_EQ(parsed->sequence, i);
        EXPECT_EQ(parsed->frame, i);
        EXPECT_EQ(parsed->value_count, kTokenCatalogueSize);
        EXPECT_EQ(parsed->dropped_lines(), 0u);
        for (size_t k = 0; k < parsed->value_count; ++k) {
            const FeedValue& v = parsed->values[k];
            switch (v.token) {
                case 0x51: EXPECT_EQ(v.number, i == 0 ? 90.5 : 91.75); break;
                case 0x3d: EXPECT_EQ(v.number, -250.25); break;
                case 0x2b: EXPECT_EQ(v.integer, 1u); break;
                case 0x2a: EXPECT_EQ(v.integer, 4294967295u); break;
                case 0x2f: EXPECT_EQ(parsed->text(v), "SPL"); break;
                case 0x13: EXPECT_EQ(parsed->text(v), i == 0 ? "" : "NDB"); break;
                default: break;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: bridge_wine_test NATIVE_PANELHOST BRIDGE.so WINE "
                             "PANELHOST.exe BRIDGE.dll SCRATCH_DIR\n");
        return 2;
    }
    arguments.assign(argv + 1, argv + argc);
    return RUN_ALL_TESTS();
}
