// Modules that are not what they should be: files that are no library, libraries that are no
// gauge module, missing bitmaps, element trees and mouse lists that are not well formed. Each
// gives a clear message; none crashes or hangs the host.
#include "host/load/elf_sections.h"
#include "host_fixture.h"

#include <fstream>
#include <iterator>

namespace {

std::string scratch(const std::string& name) { return std::string(SCRATCH_DIR) + "/" + name; }

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool contains(const std::vector<std::string>& list, const std::string& part) {
    for (const std::string& s : list)
        if (s.find(part) != std::string::npos) return true;
    return false;
}

TEST(ModuleLoading, FileThatIsNoLibraryIsRefusedWithTheSystemsReason) {
    write_file(scratch("text.so"), {'h', 'e', 'l', 'l', 'o', '\n'});
    TestHost host;
    std::string error;
    EXPECT_FALSE(host.load(scratch("text.so"), &error));
    EXPECT_EQ(error.rfind("Failed loading text.so: ", 0), 0u) << error;
    EXPECT_FALSE(host.load(scratch("absent.so"), &error));
    EXPECT_EQ(error.rfind("Failed loading absent.so: ", 0), 0u) << error;
}

TEST(ModuleLoading, LibraryWithoutTheRecordsIsNoGaugeModule) {
    TestHost host;
    std::string error;
    EXPECT_FALSE(host.load(module_path("fixture_noexports"), &error));
    EXPECT_EQ(error, "fixture_noexports.so: not a gauge module: no export Linkage");
    // The host is free for a good module afterwards.
    EXPECT_TRUE(host.load(module_path("fixture_plain"), &error)) << error;
}

TEST(ModuleLoading, TruncatedModuleGivesAMessage) {
    std::vector<uint8_t> whole = read_file(module_path("fixture_plain"));
    ASSERT_GT(whole.size(), 4096u);
    for (size_t keep : {size_t(0), size_t(3), size_t(64), size_t(1000), whole.size() / 2}) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + ptrdiff_t(keep));
        write_file(scratch("truncated.so"), part);
        TestHost host;
        std::string error;
        EXPECT_FALSE(host.load(scratch("truncated.so"), &error)) << keep;
        EXPECT_NE(error.find("truncated.so"), std::string::npos) << error;
    }
}

TEST(ModuleLoading, OnlyOneHostAtATimeHasAModule) {
    TestHost first, second;
    std::string error;
    ASSERT_TRUE(first.load(module_path("fixture_plain"), &error)) << error;
    EXPECT_FALSE(second.load(module_path("fixture_tree"), &error));
    EXPECT_EQ(error, "another session is open in this process");
    first.unload();
    EXPECT_TRUE(second.load(module_path("fixture_tree"), &error)) << error;
}

TEST(ModuleInstall, MissingBitmapIsNamedAndTheRestWorks) {
    TestHost host;
    std::string error;
    ASSERT_TRUE(host.load(module_path("fixture_missing"), &error)) << error;
    ASSERT_TRUE(host.install(&error));
    EXPECT_EQ(host.take_errors(),
              std::vector<std::string>{
                  "fixture_missing.so: bitmap 0x2003 (icon 0x2000, state 1) not found"});
    host.tokens().set_number(0x10, 1);  // the missing state: nothing drawn, nothing broken
    host.update();
    host.draw();
    ASSERT_NE(host.frame(), nullptr);
    EXPECT_EQ(host.frame()->image.at(3, 3), kBlue);
}

TEST(ModuleInstall, AStringLongerThanTheHostGivesRoomForRefusesTheWholeTree) {
    // The record promises 5000 characters and its routine writes them all: a shorter buffer
    // would be written past, so no buffer at all is made and no routine of the tree runs.
    TestHost host;
    std::string error;
    ASSERT_TRUE(host.load(module_path("fixture_longstring"), &error)) << error;
    ASSERT_TRUE(host.install(&error));
    EXPECT_EQ(host.take_errors(),
              std::vector<std::string>{"fixture_longstring.so: string at (0,0): length 5000 out of "
                                       "range 0 to 4096: the element tree is not installed"});
    host.update();
    EXPECT_EQ(host.take_errors(), std::vector<std::string>{
                                      "fixture_longstring.so: UpdateElements before InstallElements: "
                                      "nothing updated"});
    EXPECT_FALSE(host.gauge().elements_installed());
}

TEST(ModuleInstall, BrokenTreeIsReportedAndWalkedSafely) {
    TestHost host;
    std::string error;
    ASSERT_TRUE(host.load(module_path("fixture_badtree"), &error)) << error;
    ASSERT_TRUE(host.install(&error));
    std::vector<std::string> errors = host.take_errors();
    EXPECT_TRUE(contains(errors, "leads back to element 1 (static image 0x1000): a cycle"));
    EXPECT_TRUE(contains(errors, "element 2 (static image 0x1100) stands in more than one child list"));
    EXPECT_TRUE(contains(errors, "element 3 has unknown kind 3"));
    EXPECT_TRUE(contains(errors, "bitmap 0x1100 (static image 0x1100) not found"));
    EXPECT_TRUE(contains(errors, "mouse entry 1 (child): a child outside any parent"));
    host.update();  // must come back despite the cycle
    host.draw();
    EXPECT_NE(host.frame(), nullptr);
}

// Each list ends in the last bytes of a page whose next page is inaccessible: one entry read
// too far would fault.
TEST(ModuleRecords, ListsWithoutTheirEndAreReadOnlyAsFarAsTheModulesMemory) {
    TestHost host;
    std::string error;
    ASSERT_TRUE(host.load(module_path("fixture_guarded"), &error)) << error;
    ASSERT_TRUE(host.install(&error));
    EXPECT_EQ(host.take_errors(),
              (std::vector<std::string>{
                  "fixture_guarded.so: the child list of element 1 has no end within 2 entries: "
                  "the module's memory ends there",
                  "fixture_guarded.so: the mouse list has no end within 2 entries: the module's "
                  "memory ends there",
                  "fixture_guarded.so: RegisterNamedVariable: the name has no end within the "
                  "module's memory"}));
    EXPECT_TRUE(host.named_variables().empty());
    // What was read is used: both children are drawn, the one child box takes clicks.
    host.update();
    host.draw();
    ASSERT_NE(host.frame(), nullptr);
    EXPECT_EQ(host.frame()->image.at(1, 1), kYellow);
    EXPECT_TRUE(host.click(1, 1));
    EXPECT_EQ(host.windows().at(5), true);
    EXPECT_TRUE(host.take_errors().empty());
}

TEST(ModuleRecords, PointersAwayFromTheModuleAreReportedAndNeverFollowed) {
    TestHost host;
    std::string error;
    ASSERT_TRUE(host.load(module_path("fixture_bent"), &error)) << error;
    ASSERT_TRUE(host.install(&error));
    EXPECT_EQ(host.take_errors(),
              (std::vector<std::string>{
                  "fixture_bent.so: entry 2 of the child list of element 1 points outside the module",
                  "fixture_bent.so: entry 3 of the child list of element 1 points to read-only "
                  "memory, where the host must write",
                  "fixture_bent.so: element 3 (string at (0,0)): its update routine lies outside "
                  "the module's code",
                  "fixture_bent.so: mouse entry 2 (child): its routine lies outside the module's code",
                  "fixture_bent.so: RegisterNamedVariable \"bent_word\": the address points "
                  "outside the module"}));
    host.update();  // the string's routine is not called; the bent module variable is refused
    EXPECT_EQ(host.take_errors(), std::vector<std::string>{
                                      "fixture_bent.so: a module variable record points outside the module"});
    host.draw();
    EXPECT_NE(host.frame(), nullptr);
    EXPECT_FALSE(host.click(1, 1));  // the box whose routine lies nowhere
    EXPECT_TRUE(host.click(5, 1));
    EXPECT_EQ(host.windows().at(6), true);
}

TEST(ElfSections, GarbageAndTruncatedFilesAreMalformedNeverReadPastTheEnd) {
    std::vector<uint8_t> whole = read_file(module_path("fixture_plain"));
    ElfSection section;
    std::string error;
    ASSERT_EQ(elf64_find_section(whole.data(), whole.size(), "gauge_resources", &section, &error),
              ElfLookup::kFound);
    EXPECT_EQ(std::string(whole.begin() + ptrdiff_t(section.offset),
                          whole.begin() + ptrdiff_t(section.offset + 8)),
              "GRSCPAK1");
    EXPECT_EQ(elf64_find_section(whole.data(), whole.size(), "no_such", &section, &error),
              ElfLookup::kAbsent);
    // Every cut through the headers: each copy is exactly as long as the cut, so a read past
    // it shows up under the sanitizers.
    for (size_t keep = 0; keep < whole.size(); keep += keep < 256 ? 1 : 997) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + ptrdiff_t(keep));
        ElfLookup r = elf64_find_section(part.data(), part.size(), "gauge_resources", &section, &error);
        if (r == ElfLookup::kFound) {
            EXPECT_LE(section.offset + section.size, keep);
        }
    }
    // Section table fields overwritten with large values.
    std::vector<uint8_t> bad = whole;
    for (size_t at : {size_t(0x28), size_t(0x3A), size_t(0x3C), size_t(0x3E)}) {
        bad = whole;
        bad[at] = 0xFF;
        bad[at + 1] = 0xFF;
        elf64_find_section(bad.data(), bad.size(), "gauge_resources", &section, &error);
    }
    EXPECT_EQ(elf64_find_section(reinterpret_cast<const uint8_t*>("MZ"), 2, "x", &section, &error),
              ElfLookup::kMalformed);
    EXPECT_EQ(error, "not an ELF file");
}

}  // namespace
