// The memory of a loaded module: the address ranges its image occupies, each with what the
// process may do there right now (read, write, execute). Every record the host reads from a
// module (linkage, import table, gauge header, elements and their lists, mouse lists, module
// variables, names) is checked against it first, so that a list without its end or a pointer
// bent away from the module gives a message instead of a fault.
//
// Natively the ranges are the object's loadable segments (dl_iterate_phdr) cut to the pages the
// process may actually touch (/proc/self/maps): module_memory_native.cpp. On Win32 they are the
// image's sections (its PE headers) cut to what VirtualQuery reports: module_memory_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the process may do with a range of memory: bits, combined with |.
constexpr unsigned kMemoryRead = 1;
constexpr unsigned kMemoryWrite = 2;
constexpr unsigned kMemoryExecute = 4;

class ModuleMemory {
public:
    struct Range {
        uintptr_t begin;
        uintptr_t end;    // one past the last byte
        unsigned access;  // kMemory* bits
    };

    ModuleMemory() = default;  // holds nothing: every check fails
    explicit ModuleMemory(std::vector<Range> ranges);

    // The memory of the module loaded under `handle` (a dlopen handle natively, an HMODULE on
    // Win32) as it is now; empty when it cannot be found.
    static ModuleMemory of_loaded_module(void* handle);

    // Whether [p, p + size) lies wholly in the module with at least `access` on every byte.
    bool holds(const void* p, size_t size, unsigned access = kMemoryRead) const;
    // How many bytes from p on the module holds with `access` without a break; 0 outside.
    size_t run(const void* p, unsigned access = kMemoryRead) const;
    // Whether a routine address lies in the module's code.
    template <class Function>
    bool holds_code(Function* routine) const {
        return holds(reinterpret_cast<const void*>(routine), 1, kMemoryExecute);
    }

    const std::vector<Range>& ranges() const { return ranges_; }
    bool empty() const { return ranges_.empty(); }

private:
    std::vector<Range> ranges_;  // sorted by address, not overlapping
};

// How a record reference from the module fares against its memory.
enum class RecordPlace {
    kInside,      // readable (and writable when asked), aligned for its type
    kNull,
    kOutside,     // not (wholly) in the module's memory
    kMisaligned,  // inside, but not at an address its type can be read from
    kReadOnly,    // inside, but the host must write into it and cannot
};

RecordPlace place_of(const ModuleMemory& memory, const void* record, size_t size, size_t alignment,
                     unsigned access = kMemoryRead);

template <class T>
RecordPlace place_of(const ModuleMemory& memory, const T* record, unsigned access = kMemoryRead) {
    return place_of(memory, record, sizeof(T), alignof(T), access);
}

// "points outside the module", "is misaligned", "lies in read-only memory"; empty for kInside.
std::string place_problem(RecordPlace place);

// A list of records read from the module up to its end entry.
struct ListScan {
    enum End {
        kEnded,     // the end entry was found after `count` entries
        kNull,      // no list at all
        kOutside,   // the list's first entry is not in the module (see `place`)
        kRunsOut,   // the module's memory ends after `count` entries, none of them the end
        kTooLong,   // `count` (the limit) entries read, none of them the end
    };
    End end = kNull;
    size_t count = 0;  // entries before the end entry, or read before giving up
    RecordPlace place = RecordPlace::kInside;
};

// Reads entries of a list at `list` while `is_end(entry)` is false, at most `limit` of them,
// never past the module's memory.
template <class T, class IsEnd>
ListScan scan_module_list(const ModuleMemory& memory, const T* list, size_t limit, IsEnd is_end) {
    ListScan scan;
    if (list == nullptr) return scan;
    scan.place = place_of(memory, list);
    if (scan.place != RecordPlace::kInside) {
        scan.end = ListScan::kOutside;
        return scan;
    }
    // Entries follow each other without gaps, so one run of readable bytes bounds them all.
    const size_t available = memory.run(list) / sizeof(T);
    for (;; ++scan.count) {
        if (scan.count == limit) {
            scan.end = ListScan::kTooLong;
            return scan;
        }
        if (scan.count == available) {
            scan.end = ListScan::kRunsOut;
            return scan;
        }
        if (is_end(list[scan.count])) {
            scan.end = ListScan::kEnded;
            return scan;
        }
    }
}

// The problem with a scanned list in words, starting with `what` ("the mouse list"), counting
// in `unit` ("entries", "pairs"); empty for a list that ended (or none).
std::string list_problem(const std::string& what, const ListScan& scan, size_t limit,
                         const char* unit);

// A NUL-terminated text of the module: *out gets at most `limit` bytes of it. Returns the
// problem in words ("points outside the module", "has no end within the module's memory") or
// an empty string; a text longer than `limit` is cut without being a problem.
std::string read_module_text(const ModuleMemory& memory, const char* text, size_t limit,
                             std::string* out);
