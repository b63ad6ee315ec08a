// Reading module records only within the module's memory: the ranges and their access, lists
// that end, run out or are too long, texts without their NUL; and the memory of a real module.
#include "host/load/module_file.h"
#include "host/load/module_memory.h"
#include "host_fixture.h"

#include <cstring>

namespace {

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(ModuleMemory, RangesJoinAndEachCheckAsksForItsAccess) {
    // The buffer is static so its address stays fixed across the ranges built from it. alignas(8)
    // makes offsets 8 and 9 predictable when alignment is checked.
    alignas(8) static char block[64];
    const uintptr_t b = address(block);
    // Read-only, then read-write right after it, then a gap, then read-write again.
    ModuleMemory memory({{b + 48, b + 64, kMemoryRead | kMemoryWrite},
                         {b, b + 16, kMemoryRead},
                         {b + 16, b + 32, kMemoryRead | kMemoryWrite}});
    // Access defaults to read. Bytes 0 to 16 are read-only and 16 to 32 are read-write, and both
    // give read, so 32 bytes are held as one stretch.
    EXPECT_TRUE(memory.holds(block, 32));             // across the two touching ranges
    // Byte 32 starts the gap that runs up to 48.
    EXPECT_FALSE(memory.holds(block, 33));            // into the gap
    EXPECT_FALSE(memory.holds(block, 8, kMemoryWrite));
    EXPECT_TRUE(memory.holds(block + 16, 16, kMemoryRead | kMemoryWrite));
    EXPECT_FALSE(memory.holds(block + 40, 1));
    EXPECT_FALSE(memory.holds(block + 48, 1, kMemoryExecute));
    // run counts the contiguous bytes with the access from the pointer onward. From b+4 that is
    // readable up to b+32, so 32 - 4 = 28.
    EXPECT_EQ(memory.run(block + 4), 28u);
    // The result is 0 because b+4 lies in the read-only range.
    EXPECT_EQ(memory.run(block + 4, kMemoryWrite), 0u);
    // From b+50 to the end of the last read-write range at b+64 gives 14 bytes.
    EXPECT_EQ(memory.run(block + 50, kMemoryWrite), 14u);
    EXPECT_EQ(memory.run(block + 64), 0u);
    EXPECT_FALSE(ModuleMemory().holds(block, 1));

    EXPECT_EQ(place_of(memory, reinterpret_cast<const int32_t*>(block + 8)), RecordPlace::kInside);
    // The result is kMisaligned because b+9 is not a multiple of 4 for an int32_t.
    EXPECT_EQ(place_of(memory, reinterpret_cast<const int32_t*>(block + 9)), RecordPlace::kMisaligned);
    // Asking for write as well as read at b+8 meets the read-only range, so the answer is
    // kReadOnly.
    EXPECT_EQ(place_of(memory, reinterpret_cast<const int32_t*>(block + 8), kMemoryRead | kMemoryWrite),
              RecordPlace::kReadOnly);
    // The 8 bytes run from b+28 past b+32 into the gap.
    EXPECT_EQ(place_of(memory, reinterpret_cast<const int64_t*>(block + 28)), RecordPlace::kOutside);
    EXPECT_EQ(place_of(memory, static_cast<const int32_t*>(nullptr)), RecordPlace::kNull);
}

TEST(ModuleMemory, ListsEndRunOutOrAreTooLong) {
    alignas(8) static int32_t items[8];
    const auto is_end = [](int32_t v) { return v == 0; };
    struct Case {
        int end_at;  // index of the 0 entry; -1 for none
        size_t limit;
        ListScan::End end;
        size_t count;
        std::string problem;
    };
    // In the last case the list runs out of memory at 8 entries and also reaches its limit of 8.
    // The expected answer is kTooLong, not kRunsOut.
    const Case cases[] = {
        {3, 100, ListScan::kEnded, 3, ""},
        {0, 100, ListScan::kEnded, 0, ""},
        {-1, 100, ListScan::kRunsOut, 8,
         "the list has no end within 8 entries: the module's memory ends there"},
        {-1, 5, ListScan::kTooLong, 5, "the list is longer than 5 entries"},
        {6, 5, ListScan::kTooLong, 5, "the list is longer than 5 entries"},
        {-1, 8, ListScan::kTooLong, 8, "the list is longer than 8 entries"},
    };
    ModuleMemory memory({{address(items), address(items + 8), kMemoryRead}});
    for (const Case& c : cases) {
        // The static array is shared by every case, so each case refills it before placing its end
        // entry.
        for (int32_t& v : items) v = 7;
        if (c.end_at >= 0) items[c.end_at] = 0;
        ListScan scan = scan_module_list(memory, items, c.limit, is_end);
        EXPECT_EQ(scan.end, c.end) << c.end_at << " " << c.limit;
        EXPECT_EQ(scan.count, c.count) << c.end_at << " " << c.limit;
        EXPECT_EQ(list_problem("the list", scan, c.limit, "entries"), c.problem);
    }
    // items + 8 is one past the only range, so the scan's first entry is already outside.
    ListScan outside = scan_module_list(memory, items + 8, 100, is_end);
    EXPECT_EQ(list_problem("the list", outside, 100, "entries"), "the list points outside the module");
    EXPECT_EQ(scan_module_list(memory, static_cast<int32_t*>(nullptr), 100, is_end).end, ListScan::kNull);
}

TEST(ModuleMemory, TextsAreReadUpToTheirEndOrTheMemorysEnd) {
    static char text[16] = "gtest_bcast";
    // "gtest_bcast" is 11 characters long, so its NUL at index 11 falls just outside this range.
    ModuleMemory memory({{address(text), address(text + 11), kMemoryRead}});  // the NUL left out
    std::string out;
    EXPECT_EQ(read_module_text(memory, text, 256, &out), "has no end within the module's memory");
    // A limit of 5 is reached before the memory ends, so no problem is reported and only the first
    // 5 characters are kept.
    EXPECT_EQ(read_module_text(memory, text, 5, &out), "");
    EXPECT_EQ(out, "gtest");  // cut at the limit
    ModuleMemory whole({{address(text), address(text + 16), kMemoryRead}});
    EXPECT_EQ(read_module_text(whole, text, 256, &out), "");
    EXPECT_EQ(out, "gtest_bcast");
    // text + 16 is one past the whole range.
    EXPECT_EQ(read_module_text(whole, text + 16, 256, &out), "points outside the module");
    EXPECT_EQ(read_module_text(whole, nullptr, 256, &out), "is null");
}

TEST(ModuleMemory, OfALoadedModuleAreItsSegmentsWithTheirPresentAccess) {
    std::string error;
    auto module = ModuleFile::open(module_path("fixture_plain"), &error);
    ASSERT_NE(module, nullptr) << error;
    const ModuleMemory& memory = module->memory();
    ASSERT_FALSE(memory.empty());
    GaugeHeader* gauge = module->linkage()->gauges[0];
    EXPECT_TRUE(memory.holds(module->linkage(), sizeof(ModuleLinkage)));
    // The import table is expected with write access as well as read.
    EXPECT_TRUE(memory.holds(module->import_table(), sizeof(ImportEntry), kMemoryRead | kMemoryWrite));
    EXPECT_TRUE(memory.holds_code(gauge->install));
    // Code is held for execute but not for write.
    EXPECT_FALSE(memory.holds(reinterpret_cast<const void*>(gauge->install), 1, kMemoryWrite));
    // The root element the gauge points to is expected to be readable and writable.
    EXPECT_TRUE(memory.holds(*gauge->root, sizeof(ElementHeader), kMemoryRead | kMemoryWrite));
    // Nothing of the host is the module's.
    static int host_word = 0;
    EXPECT_FALSE(memory.holds(&host_word, sizeof host_word));
    // A host function's address is not the module's code.
    EXPECT_FALSE(memory.holds_code(&ModuleFile::open));
}

}  // namespace
