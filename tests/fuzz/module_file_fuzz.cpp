// libFuzzer target: mutated copies of module files, each loaded and inspected in a child process
// as panelhost inspect does. The system loader and the module's own code may do anything with a
// damaged file, and do it in the child; what the host itself does must never fail: a child that
// crashes, ends or hangs while the host reads the module's records, mouse list or resources is
// a finding. Seeded with every module of the native build.
#include "host/common/child_run.h"
#include "host/inspect/inspect.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <string>

namespace {

// The folder of this run's module files, removed when the run ends. A plain array: it must
// outlive every other static object, since the removal runs at exit.
char work_folder_path[64];

void remove_work_folder() {
    for (const char* file : {"/module.so", "/libsoftsound.so"})
        std::remove((std::string(work_folder_path) + file).c_str());
    std::remove(work_folder_path);
}

std::string work_folder() {
    if (work_folder_path[0] == '\0') {
        std::snprintf(work_folder_path, sizeof work_folder_path, "/tmp/module_file_fuzz.%d", int(getpid()));
        mkdir(work_folder_path, 0700);
        // A module may need the software sound device beside it, as in the build's folder.
        symlink(MODULE_DIR "/libsoftsound.so", (std::string(work_folder_path) + "/libsoftsound.so").c_str());
        std::atexit(&remove_work_folder);
    }
    return work_folder_path;
}

int inspect_work(const std::vector<std::string>& args, ChildChannel& channel, std::ostream& out,
                 std::ostream& err) {
    return inspect_module(args.at(0), true, out, err, [&](const char* step) { channel.step(step); });
}

bool host_step(const std::string& step) {
    return step == "records" || step == "mouse list" || step == "resources";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // A new file each time: the system loader knows a file it has seen by its inode.
    const std::string path = work_folder() + "/module.so";
    std::remove(path.c_str());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(bytes, 1, size, f);
    std::fclose(f);

    static const ChildTask task{"inspect", &inspect_work};
    ChildOutcome o = run_in_child(task, {path}, 5);
    if (o.kind != ChildOutcome::kFinished && o.kind != ChildOutcome::kNotStarted &&
        host_step(o.step)) {
        std::fprintf(stderr, "the host failed while the %s of the module were read: outcome %d, "
                     "status %lld\n", o.step.c_str(), int(o.kind), static_cast<long long>(o.status));
        __builtin_trap();
    }
    return 0;
}
