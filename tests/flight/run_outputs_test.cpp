// panelhost run as a user meets it: every output of a short flight, the horn heard exactly while
// the log says its warning holds, the log against geometry worked on paper, and bad scenarios
// that leave nothing behind.
#include "tests/flight/tool_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using namespace flight_test;

const std::string kPanel = std::string(PANEL_DIR) + "/demo.toml";

// A flight on the demo panel: `body` adds to the aircraft and the timeline.
std::string scenario(double duration, const std::string& body) {
    return "panel = \"" + kPanel + "\"\nstart = \"10:50:00\"\nduration = " + std::to_string(duration) +
           "\n[aircraft]\nposition = [52.0, 4.0]\naltitude = 3000\nheading = 90\nias = 220\n" + body;
}

// The 16-bit stereo samples of a WAV file we wrote (RIFF, "fmt ", then "data").
std::vector<int16_t> wav_samples(const fs::path& path, uint32_t* rate) {
    const std::string bytes = read_text(path);
    std::vector<int16_t> samples;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        const std::string id = bytes.substr(at, 4);
        if (id == "fmt ") std::memcpy(rate, bytes.data() + at + 12, 4);
        if (id == "data") {
            samples.resize(std::min<size_t>(size, bytes.size() - at - 8) / 2);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

// An animated WebP's canvas and its frames, from its chunks: VP8X (with the animation flag),
// ANIM, then one ANMF a frame.
struct WebpAnimation {
    bool animated = false;
    int width = 0, height = 0, frames = 0;
};

WebpAnimation webp_animation(const fs::path& path) {
    const std::string b = read_text(path);
    WebpAnimation a;
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WEBP") return a;
    auto u24 = [&](size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16; };
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size;
        std::memcpy(&size, b.data() + at + 4, 4);
        const std::string id = b.substr(at, 4);
        if (id == "VP8X" && at + 18 <= b.size()) {
            a.animated = (uint8_t(b[at + 8]) & 0x02) != 0;
            a.width = u24(at + 12) + 1;
            a.height = u24(at + 15) + 1;
        }
        if (id == "ANMF") ++a.frames;
        at += 8 + size + (size & 1);
    }
    return a;
}

TEST(RunOutputs, AShortFlightWritesEveryOutput) {
    const fs::path dir = fresh_folder("");
    write_text(dir / "short.toml", scenario(2, R"(
[[event]]
at = 0.5
click = "Panel.toggle.32"
[[event]]
at = 1
heading = 120
)"));
    ToolRun r = panelhost({"run", (dir / "short.toml").string(), "-o", (dir / "out").string(),
                           "--log-every", "4", "--keyframe-every", "1", "--picture-fps", "6"},
                          dir / "run");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(folder_names(dir / "out"), (std::vector<std::string>{"short-keyframes", "short.jsonl",
                                                                   "short.mp4", "short.wav", "short.webp"}))
        << "and nothing hidden left over";

    // 2 s at 18 frames a second, both ends included: 37 frames.
    Process probe({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                   "stream=codec_type,codec_name,width,height,nb_frames", "-of", "csv=p=0",
                   (dir / "out/short.mp4").string()},
                  dir / "probe");
    ASSERT_EQ(probe.wait(), 0) << probe.err();
    EXPECT_NE(probe.out().find("h264,video,1900,640,37"), std::string::npos) << probe.out();
    EXPECT_NE(probe.out().find("aac,audio"), std::string::npos) << probe.out();

    WebpAnimation picture = webp_animation(dir / "out/short.webp");
    EXPECT_TRUE(picture.animated);
    EXPECT_EQ(picture.width, 950);
    EXPECT_EQ(picture.height, 320);
    EXPECT_GE(picture.frames, 3) << "6 a second, frames without change merged";

    uint32_t rate = 0;
    std::vector<int16_t> samples = wav_samples(dir / "out/short.wav", &rate);
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(samples.size() / 2, 37u * rate / 18) << "the sound of exactly the frames flown";

    std::vector<nlohmann::json> log = read_log(dir / "out/short.jsonl");
    ASSERT_EQ(log.size(), 10u) << "frames 0, 4, ... 36";
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i]["frame"], 4 * i);
        EXPECT_NEAR(log[i]["t"].get<double>(), 4 * i / 18.0, 1e-12);
        EXPECT_EQ(log[i]["tokens"]["time_base"], 4 * i);
        EXPECT_EQ(log[i]["gauges"].size(), 4u);
        EXPECT_TRUE(log[i].contains("aircraft") && log[i].contains("windows") && log[i].contains("sound"));
    }
    EXPECT_EQ(log[3]["windows"][1], (nlohmann::json{{"id", 32}, {"shown", true}})) << "at 0.67 s";
    EXPECT_EQ(log[2]["windows"][1], (nlohmann::json{{"id", 32}, {"shown", false}})) << "at 0.44 s";

    // Every second, at each event (0.5 s, 1 s) and at the end.
    EXPECT_EQ(folder_names(dir / "out/short-keyframes"),
              (std::vector<std::string>{"00000.000s.png", "00000.500s.png", "00001.000s.png", "00002.000s.png"}));
}

// The horn loops while gear up, throttle below 3 % and in the air hold together (the log's
// tokens), and is silent otherwise: checked frame by frame against the recorded sound.
TEST(RunOutputs, HornSoundsExactlyWhileItsWarningHolds) {
    const fs::path dir = fresh_folder("");
    write_text(dir / "horn.toml", scenario(5, R"(gear = "up"
throttle = 0.6
[[event]]
at = 1
throttle = 0
[[event]]
at = 2
gear = "down"
[[event]]
at = 3
gear = "up"
[[event]]
at = 4
on_ground = true
)"));
    ToolRun r = panelhost({"run", (dir / "horn.toml").string(), "-o", (dir / "out").string(), "--no-video",
                           "--no-picture"},
                          dir / "run");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> log = read_log(dir / "out/horn.jsonl");
    uint32_t rate = 0;
    std::vector<int16_t> samples = wav_samples(dir / "out/horn.wav", &rate);
    ASSERT_EQ(log.size(), 91u);
    int warning_frames = 0;
    for (const nlohmann::json& line : log) {
        const int64_t k = line["frame"];
        const nlohmann::json& t = line["tokens"];
        const bool warning = t["gear_up"] != 0 && t["throttle"] < 3 && t["on_ground"] == 0;
        warning_frames += warning;
        // The frame's own samples: the frames share out the samples of each second exactly.
        int peak = 0;
        for (size_t i = size_t(k * rate / 18) * 2; i < size_t((k + 1) * rate / 18) * 2 && i < samples.size(); ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        EXPECT_EQ(peak > 1000, warning) << "frame " << k << ", peak " << peak;
    }
    EXPECT_EQ(warning_frames, 18 + 18) << "1 s to 2 s, and 3 s to 4 s";
}

// The radial, distance and ADF bearing of the log, against great-circle geometry worked on
// paper (a sphere of 6371 km: one degree of arc is 60.04 NM):
//   course from A to B: atan2(sin dlon cos lat2, cos lat1 sin lat2 - sin lat1 cos lat2 cos dlon)
//   distance:           acos(sin lat1 sin lat2 + cos lat1 cos lat2 cos dlon) x 3440.065 NM
TEST(RunOutputs, LogAgreesWithGeometryWorkedOnPaper) {
    struct Case {
        const char* vor;        // station, aircraft and NDB as [lat, lon]
        const char* aircraft;
        const char* ndb;
        double heading;
        double radial, distance, adf;  // expected: degrees, NM, degrees from the nose
    } cases[] = {
        // On the equator one degree east of the station; the NDB due north of the aircraft.
        {"[0, 0]", "[0, 1]", "[1, 1]", 0, 90.0, 60.04, 0.0},
        // South-west of the station: radial 225.004 (not 225: the meridians converge); the NDB
        // due west, behind the aircraft's right wing at heading 100.
        {"[1, 1]", "[0, 0]", "[0, -1]", 100, 225.004, 84.908, 170.0},
        // Due north of the station at 52 N; the NDB on the same latitude one degree east, whose
        // great circle leaves at 089.603.
        {"[52, 4]", "[52.5, 4]", "[52.5, 5]", 200, 0.0, 30.02, -110.397},
        {"[40, -75]", "[41, -73]", "[40, -74]", 315, 56.027, 109.277, -97.425},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("aircraft at ") + c.aircraft);
        const fs::path dir = fresh_folder(std::string("case") + c.aircraft);
        write_text(dir / "geo.toml",
                   "panel = \"" + kPanel + "\"\nstart = \"12:00:00\"\nduration = 0.1\n[aircraft]\nposition = " +
                       c.aircraft + "\naltitude = 3000\nheading = " + std::to_string(c.heading) +
                       "\nias = 200\n[[station]]\nident = \"VOR\"\nkind = \"vor\"\nposition = " + c.vor +
                       "\nrange = 200\n[[station]]\nident = \"NDB\"\nkind = \"ndb\"\nposition = " + c.ndb +
                       "\nrange = 200\n[radios]\nnav1 = \"VOR\"\nadf = \"NDB\"\n");
        ToolRun r = panelhost({"run", (dir / "geo.toml").string(), "-o", (dir / "out").string(), "--no-video",
                               "--no-picture"},
                              dir / "run");
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json t = read_log(dir / "out/geo.jsonl").at(0)["tokens"];
        const double radial = t["vor1_radial"].get<double>() / 182;
        EXPECT_NEAR(std::remainder(radial - c.radial, 360), 0, 0.1) << radial;
        EXPECT_NEAR(t["vor1_distance"].get<double>(), c.distance, 0.1);
        EXPECT_NEAR(t["adf_bearing"].get<double>(), c.adf, 0.1);
    }
}

// A scenario refused, a panel that cannot be had, a flight that fails on the way: a message with
// file and line where there is one, a non-zero exit, and the output folder as it was (not made,
// or holding only what it held).
TEST(RunOutputs, AFailedRunLeavesNothingBehind) {
    const fs::path dir = fresh_folder("");
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // the start of the message after the file's name
        std::vector<std::string> environment;
    } cases[] = {
        {"syntax", scenario(10, "ias = = 3\n"), ":9:", {}},
        {"range", scenario(10, "[[event]]\nat = 20\nheading = 10\n"), ":10: event.at 20 is past the end", {}},
        {"gauge", scenario(10, "[[event]]\nat = 1\nclick = \"Gear Horn\"\n"), ":9: event.click: the panel has no gauge", {}},
        {"panel", "panel = \"nowhere.toml\"\n" + scenario(10, "").substr(scenario(10, "").find('\n') + 1), ":1:", {}},
        // Fails at its first frame: no encoder to be found.
        {"no_ffmpeg", scenario(10, ""), "", {"PATH=/nonexistent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".toml");
        write_text(file, c.text);
        for (bool existing : {false, true}) {
            const fs::path out = dir / (std::string(c.name) + (existing ? "_existing" : "_new"));
            if (existing) write_text(out / "earlier.txt", "an earlier result\n");
            ToolRun r = panelhost({"run", file.string(), "-o", out.string()}, out.string() + "_run", c.environment);
            EXPECT_EQ(r.status, 1);
            if (!c.message.empty())
                EXPECT_EQ(r.err.rfind(file.string() + c.message, 0), 0u) << r.err;
            else
                EXPECT_NE(r.err.find("ffmpeg not found"), std::string::npos) << r.err;
            if (existing)
                EXPECT_EQ(folder_names(out), std::vector<std::string>{"earlier.txt"});
            else
                EXPECT_FALSE(fs::exists(out));
        }
    }
}

}  // namespace
