// Win32 form of the module loader: LoadLibrary, the two exported records by GetProcAddress, and
// the module's resources found by our own bounded walk of its resource directory (the system's
// resource functions trust the directory, and a damaged one takes them outside the image).
#include "host/load/module_file.h"

#include "host/common/file_read.h"
#include "host/common/system_error_win32.h"
#include "host/load/version_resource.h"
#include "host/sound/dsound_standin_win32.h"

#include <algorithm>
#include <cstring>

namespace {

// Resource names compare as FindResource compares them: without regard to case.
bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
               return upper(x) == upper(y);
           });
}

}  // namespace

std::unique_ptr<ModuleFile> ModuleFile::open(const std::string& path, std::string* error) {
    const std::string name = file_display_name(path);
    std::string unusable = unusable_file_reason(path, FileUse::kWholeFile);
    if (!unusable.empty()) {
        *error = "Failed loading " + name + ": it " + unusable;
        return nullptr;
    }
    // A full path, so the loader takes exactly this file and looks for nothing else.
    char full[MAX_PATH * 4];
    DWORD full_length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    const char* load_path = full_length != 0 && full_length < sizeof full ? full : path.c_str();
    // No message boxes for a missing or broken file while loading: the reason goes to the caller.
    DWORD old_mode = 0;
    BOOL mode_set = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode);
    HMODULE handle = LoadLibraryExA(load_path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    DWORD code = GetLastError();
    if (mode_set) SetThreadErrorMode(old_mode, nullptr);
    if (handle == nullptr) {
        *error = "Failed loading " + name + ": " + system_error_text(code, name);
        return nullptr;
    }
    std::unique_ptr<ModuleFile> file(new ModuleFile);
    file->path_ = path;
    file->handle_ = handle;  // from here on the destructor unloads it
    auto linkage = reinterpret_cast<ModuleLinkage*>(GetProcAddress(handle, "Linkage"));
    auto imports = reinterpret_cast<ImportEntry*>(GetProcAddress(handle, "ImportTable"));
    if (linkage == nullptr || imports == nullptr) {
        *error = name + ": not a gauge module: no export " +
                 (linkage == nullptr ? "Linkage" : "ImportTable");
        return nullptr;
    }
    file->linkage_ = linkage;
    file->import_table_ = imports;
    file->memory_ = ModuleMemory::of_loaded_module(handle);
    if (!file->check_exports(name, error)) return nullptr;
    // The module's sound plays on the host's device, never on the system's.
    std::string standin_reason;
    if (!dsound_standin_attach(handle, &standin_reason)) {
        *error = name + ": its sound cannot be given the host's device: " + standin_reason;
        return nullptr;
    }

    const auto* base = reinterpret_cast<const uint8_t*>(handle);
    const ModuleMemory& memory = file->memory_;
    PeLayout layout;
    std::string reason;
    if (!read_pe_layout(base, [&](size_t offset, size_t size) { return memory.holds(base + offset, size); },
                        &layout, &reason)) {
        *error = name + ": " + reason;
        return nullptr;
    }
    if (layout.resource_rva != 0) {
        PeResources found = read_pe_resources(base, layout.resource_rva, layout.resource_size, memory);
        file->image_resources_ = std::move(found.resources);
        file->image_resource_problems_ = std::move(found.problems);
    }
    return file;
}

ModuleFile::~ModuleFile() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

bool ModuleFile::find_bitmap(uint32_t id, std::vector<uint8_t>* dib) const {
    // Resource ids are 16-bit: a larger id names no resource (and must not wrap onto one).
    if (id == 0 || id > 0xFFFF) return false;
    for (const PeResource& r : image_resources_) {
        if (r.type != 2 || !r.name.empty() || r.id != id) continue;
        dib->assign(r.data, r.data + r.size);
        return true;
    }
    return false;
}

bool ModuleFile::find_raw(const std::string& name, std::vector<uint8_t>* bytes) const {
    if (name.empty()) return false;
    for (const PeResource& r : image_resources_) {
        if (r.type != 10 || !same_name(r.name, name)) continue;
        bytes->assign(r.data, r.data + r.size);
        return true;
    }
    return false;
}

bool ModuleFile::find_version(std::vector<uint8_t>* bytes) const {
    for (const PeResource& r : image_resources_) {
        if (r.type != kResourceVersion || !r.name.empty() || r.id != kVersionResourceId) continue;
        bytes->assign(r.data, r.data + r.size);
        return true;
    }
    return false;
}

std::vector<ModuleResourceInfo> ModuleFile::resources() const {
    std::vector<ModuleResourceInfo> list;
    for (const PeResource& r : image_resources_) list.push_back({r.type, r.id, r.name, r.size});
    return list;
}

std::vector<std::string> ModuleFile::resource_problems() const { return image_resource_problems_; }
