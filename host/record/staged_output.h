// The outputs of a run, written under temporary names and put in place together at the end, so
// that a run that fails or is interrupted leaves nothing that looks like a result. They are
// written into a hidden folder inside the output folder (on the same file system, so putting
// them in place is a rename each) and moved out by commit; discard, or destruction without a
// commit, removes the hidden folder, and the output folder too when this made it and it is empty.
#pragma once

#include <string>
#include <vector>

class StagedOutput {
public:
    StagedOutput() = default;
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    ~StagedOutput() { discard(); }

    // Makes the output folder if need be, and the hidden folder in it. False with *error set.
    bool open(const std::string& folder, std::string* error);
    // Where to write the output of that name (a file or a folder) for now.
    std::string path(const std::string& name) const;
    // Moves each named output into the folder, in place of what has that name there, and
    // removes the hidden folder. False with *error set when one cannot be moved: those moved
    // stay, the rest is removed.
    bool commit(const std::vector<std::string>& names, std::string* error);
    void discard();

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::string staging_;
    bool made_folder_ = false;
};
