/*
 * Stages a run's outputs in a hidden folder and moves them into the output folder at the end. open
 * makes the output folder when missing and a hidden folder named after the process id inside it;
 * path maps each output name into that hidden folder; commit renames the named entries out and
 * then discards. discard does the cleanup for a failed open, a commit and destruction alike: it
 * removes the output folder only when this object made it and it is still empty. Calls go open,
 * then path for each output, then commit or discard.
 */
#include "host/record/staged_output.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define current_process_id _getpid
#else
#include <unistd.h>
#define current_process_id getpid
#endif

namespace fs = std::filesystem;

bool StagedOutput::open(const std::string& folder, std::string* error) {
    std::error_code ec;
    fs::path dir(folder);
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        *error = folder + ": not a folder";
        return false;
    }
    if (!fs::exists(dir, ec)) {
        if (!fs::create_directories(dir, ec)) {
            *error = folder + ": cannot make the folder: " + ec.message();
            return false;
        }
        made_folder_ = true;
    }
    folder_ = folder;
    // The process id keeps two runs into one folder apart.
    fs::path staging = dir / (".run-" + std::to_string(current_process_id()) + ".partial");
    // A hidden folder left by an earlier run with the same process id is cleared first, so
    // create_directory below finds the path free.
    fs::remove_all(staging, ec);
    if (!fs::create_directory(staging, ec)) {
        *error = folder + ": cannot write in the folder: " + ec.message();
        // made_folder_ may already be set here, so a folder open just made is removed again.
        discard();
        return false;
    }
    staging_ = staging.string();
    return true;
}

std::string StagedOutput::path(const std::string& name) const {
    return (fs::path(staging_) / name).string();
}

bool StagedOutput::commit(const std::vector<std::string>& names, std::string* error) {
    bool ok = true;
    for (const std::string& name : names) {
        std::error_code ec;
        fs::path from = fs::path(staging_) / name, to = fs::path(folder_) / name;
        // Names never written are skipped, so the caller may list every output it might have made.
        if (!fs::exists(from, ec)) continue;
        // A folder of the same name (the key frames of an earlier run) is replaced whole.
        if (fs::is_directory(to, ec)) fs::remove_all(to, ec);
        fs::rename(from, to, ec);
        if (ec) {
            *error = to.string() + ": " + ec.message();
            ok = false;
            break;
        }
    }
    made_folder_ = false;  // the folder holds results now
    discard();
    return ok;
}

void StagedOutput::discard() {
    std::error_code ec;
    if (!staging_.empty()) fs::remove_all(staging_, ec);
    staging_.clear();
    if (made_folder_ && fs::is_empty(folder_, ec)) fs::remove(folder_, ec);
    made_folder_ = false;
}
