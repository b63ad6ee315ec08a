/*
 * Keeps a module's address ranges sorted and apart, and answers the checks made against them. run
 * measures how many bytes from an address are accessible without a break. holds, place_of,
 * list_problem and read_module_text build on it to give yes-or-no answers and the words used in
 * the host's messages.
 */
#include "host/load/module_memory.h"

#include <algorithm>

ModuleMemory::ModuleMemory(std::vector<Range> ranges) {
    std::erase_if(ranges, [](const Range& r) { return r.end <= r.begin || r.access == 0; });
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.begin < b.begin; });
    // Overlaps are cut off the later range; neighbours with the same access are joined.
    for (const Range& r : ranges) {
        Range next = r;
        // Each kept range starts at or after the previous one ends, so back().end is the highest
        // end so far. Example: {0x1000,0x3000,R} then {0x2000,0x4000,R}; the second is cut to
        // start at 0x3000 and then joined, giving {0x1000,0x4000,R}.
        if (!ranges_.empty() && next.begin < ranges_.back().end) next.begin = ranges_.back().end;
        if (next.end <= next.begin) continue;
        if (!ranges_.empty() && ranges_.back().end == next.begin &&
            ranges_.back().access == next.access)
            ranges_.back().end = next.end;
        else
            ranges_.push_back(next);
    }
}

size_t ModuleMemory::run(const void* p, unsigned access) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), at,
                               [](uintptr_t a, const Range& r) { return a < r.end; });
    // *it is the first range that ends after `at`; from there on, ranges that touch.
    uintptr_t reached = at;
    // The first range must start at or before at, each later one exactly where the last ended, and
    // each must grant every requested bit. Example: [0x1000,0x2000) R|X and [0x2000,0x3000) R give
    // run(0x1800, R) = 0x1800 but run(0x1800, X) = 0x800.
    for (; it != ranges_.end() && it->begin <= reached && (it->access & access) == access; ++it)
        reached = it->end;
    return size_t(reached - at);
}

bool ModuleMemory::holds(const void* p, size_t size, unsigned access) const {
    // A size of 0 asks for at least one accessible byte.
    return size != 0 ? run(p, access) >= size : run(p, access) > 0;
}

RecordPlace place_of(const ModuleMemory& memory, const void* record, size_t size, size_t alignment,
                     unsigned access) {
    if (record == nullptr) return RecordPlace::kNull;
    // Readability and alignment are tested before the requested access, so kReadOnly means the
    // record can be read but lacks a bit that was asked for.
    if (!memory.holds(record, size, kMemoryRead)) return RecordPlace::kOutside;
    if (reinterpret_cast<uintptr_t>(record) % alignment != 0) return RecordPlace::kMisaligned;
    if (!memory.holds(record, size, access)) return RecordPlace::kReadOnly;
    return RecordPlace::kInside;
}

std::string place_problem(RecordPlace place) {
    switch (place) {
    case RecordPlace::kInside: return "";
    case RecordPlace::kNull: return "is null";
    case RecordPlace::kOutside: return "points outside the module";
    case RecordPlace::kMisaligned: return "points to a misaligned address";
    case RecordPlace::kReadOnly: return "points to read-only memory, where the host must write";
    }
    return "";
}

std::string list_problem(const std::string& what, const ListScan& scan, size_t limit,
                         const char* unit) {
    switch (scan.end) {
    case ListScan::kEnded:
    case ListScan::kNull:
        return "";
    case ListScan::kOutside:
        return what + " " + place_problem(scan.place);
    case ListScan::kRunsOut:
        return what + " has no end within " + std::to_string(scan.count) + " " + unit +
               ": the module's memory ends there";
    case ListScan::kTooLong:
        return what + " is longer than " + std::to_string(limit) + " " + unit;
    }
    return "";
}

std::string read_module_text(const ModuleMemory& memory, const char* text, size_t limit,
                             std::string* out) {
    out->clear();
    if (text == nullptr) return "is null";
    const size_t available = memory.run(text);
    if (available == 0) return "points outside the module";
    size_t n = 0;
    while (n < available && n < limit && text[n] != '\0') ++n;
    out->assign(text, n);
    // n equals available only when no NUL came within the readable bytes; when limit is reached
    // first, the text is cut and no problem is reported.
    if (n == available) return "has no end within the module's memory";
    return "";
}
