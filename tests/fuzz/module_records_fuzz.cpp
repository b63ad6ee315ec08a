// libFuzzer target: reading a gauge's records from module memory that holds anything. The input
// is the module's memory, placed at a fixed address (so that pointers in it can point into it);
// its first four words are where the host's reading starts: the root element, the mouse list, a
// failure list and a name. Whatever they hold, the reading stays inside the input: the bytes
// after it are poisoned, so one byte read too far is a finding.
//
// FUZZ_RECORDS_SEED=FILE module_records_fuzz -runs=0 writes a seed: a small well-formed tree (a
// root with a needle, an icon and a string), a mouse list, a failure list and a name.
#include "host/load/element_tree.h"
#include "host/load/module_memory.h"
#include "host/load/mouse_list.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uintptr_t kBase = 0x5a0000000000;  // where the module's memory sits
constexpr size_t kSpace = 1 << 20;           // the most memory an input can be
volatile uint8_t record_sum;

uint8_t* space() {
    static uint8_t* at = [] {
        void* p = mmap(reinterpret_cast<void*>(kBase), kSpace, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (p != reinterpret_cast<void*>(kBase)) std::abort();
        return static_cast<uint8_t*>(p);
    }();
    return at;
}

// Reads every byte of a record the walk handed out: the walk promises they are the module's.
uint8_t touch(const void* p, size_t size) {
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum ^= static_cast<const volatile uint8_t*>(p)[i];
    return sum;
}

template <class T>
T* word(const uint8_t* memory, size_t index) {
    uint64_t value;
    std::memcpy(&value, memory + index * 8, 8);
    return reinterpret_cast<T*>(uintptr_t(value));
}

void write_seed(const char* path) {
    uint8_t image[2048] = {};
    auto at = [&](size_t offset) { return kBase + offset; };
    auto put = [&](size_t offset, const void* record, size_t size) {
        std::memcpy(image + offset, record, size);
    };
    ElementHeader root{kElementStatic, 0x1000, {0, 0}, {0, 0}, {0, 0}, nullptr, nullptr,
                       reinterpret_cast<ElementHeader**>(at(1024)), nullptr, 1, {0, 0, 0}};
    NeedleElement needle{};
    needle.header = {kElementNeedle, 0x3000, {6, 8}, {0, 0}, {1, 1}, nullptr, nullptr, nullptr,
                     reinterpret_cast<FailureRecord*>(at(1100)), 0, {0, 0, 0}};
    IconElement icon{};
    icon.header = {kElementIcon, 0x2000, {8, 1}, {0, 0}, {0, 0}, nullptr, nullptr,
                   reinterpret_cast<ElementHeader**>(at(1048)), nullptr, 0, {0, 0, 0}};
    icon.state_count = 3;
    StringElement text{};
    text.header = {kElementString, 0xFFFFFFFF, {0, 12}, {0, 0}, {0, 0}, nullptr, nullptr, nullptr,
                   nullptr, 0, {0, 0, 0}};
    text.length = 4;
    std::memcpy(text.font_face, "Small Fonts", 12);
    put(64, &root, sizeof root);
    put(192, &needle, sizeof needle);
    put(384, &icon, sizeof icon);
    put(512, &text, sizeof text);
    const uint64_t children[] = {at(192), at(384), 0, at(512), 0};  // root's list, icon's list
    put(1024, children, sizeof children);
    const FailureRecord failures[] = {{1, 3}, {0, 0}};
    put(1100, failures, sizeof failures);
    const MouseRect mouse[] = {{kMouseParent, 0, 0, 0, 0, -1, 0, 0, nullptr, 0},
                               {kMouseChild, 0, 0, 8, 8, 5, 0, kMouseClick, nullptr, 0},
                               {kMouseEndParent, 0, 0, 0, 0, -1, 0, 0, nullptr, 0},
                               {kMouseEnd, 0, 0, 0, 0, -1, 0, 0, nullptr, 0}};
    put(1200, mouse, sizeof mouse);
    put(1400, "gtest_bcast", 12);
    const uint64_t starts[] = {at(64), at(1200), at(1100), at(1400)};
    put(0, starts, sizeof starts);
    if (std::FILE* f = std::fopen(path, "wb")) {
        std::fwrite(image, 1, sizeof image, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seed = std::getenv("FUZZ_RECORDS_SEED")) write_seed(seed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 32 || size > kSpace) return 0;
    uint8_t* memory = space();
    ASAN_UNPOISON_MEMORY_REGION(memory, kSpace);
    std::memcpy(memory, bytes, size);
    ASAN_POISON_MEMORY_REGION(memory + size, kSpace - size);
    // Writable data, as element records must be; none of it is code.
    const ModuleMemory module({{kBase, kBase + size, kMemoryRead | kMemoryWrite}});

    uint8_t sum = 0;
    ElementTree tree = walk_element_tree(word<ElementHeader>(memory, 0), module);
    for (const TreeEntry& entry : tree.order) {
        sum ^= touch(entry.element, element_record_size(entry.element->kind));
        describe_element(*entry.element);
    }
    MouseListScan mouse = scan_mouse_list(word<MouseRect>(memory, 1), module);
    for (MouseRect* e : mouse.entries) {
        sum ^= touch(e, sizeof *e);
        if (mouse_entry_clickable(*e, module)) __builtin_trap();  // no routine lies in code
    }
    const FailureRecord* failures = word<const FailureRecord>(memory, 2);
    ListScan scan = scan_module_list(module, failures, 64, [](const FailureRecord& f) { return f.key == 0; });
    if (scan.end != ListScan::kOutside && scan.end != ListScan::kNull)
        sum ^= touch(failures, scan.count * sizeof(FailureRecord));
    std::string name;
    read_module_text(module, word<const char>(memory, 3), 256, &name);
    ASAN_UNPOISON_MEMORY_REGION(memory, kSpace);
    record_sum = sum;  // keeps the reads
    return 0;
}
