// module_version_check VERSION SO_DIR DLL_DIR MODULE...
//
// The version every delivered module carries, read without loading the DLL: its version
// resource found by walking the PE file's resource directory, checked against the project's
// VERSION ("0.8.0"): file and product version A.B.C.0 in the fixed part, FileVersion and
// ProductVersion text. The native module of the same name (loaded) must carry the very same
// bytes, and the file description must start with the gauge's name as its header gives it
// ("Navexa: ..."). Each failure names the module and what is wrong; exit status 1 on any.
#include "host/load/module_file.h"
#include "host/load/pe_file.h"
#include "host/load/version_resource.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

int failures = 0;

void fail(const std::string& module, const std::string& what) {
    std::cerr << "FAIL " << module << ": " << what << "\n";
    ++failures;
}

bool read_file(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The DLL's version resource, or an empty vector (failure reported).
std::vector<uint8_t> dll_version(const std::string& name, const std::string& path) {
    std::vector<uint8_t> file;
    if (!read_file(path, &file)) {
        fail(name, "cannot read " + path + " (was the module built for Win32?)");
        return {};
    }
    std::vector<uint8_t> found;
    std::string error;
    switch (pe_file_resource(file.data(), file.size(), kResourceVersion, kVersionResourceId,
                             &found, &error)) {
    case PeLookup::kMalformed:
        fail(name, path + ": " + error);
        return {};
    case PeLookup::kAbsent:
        fail(name, "the DLL has no version resource");
        return {};
    case PeLookup::kFound:
        break;
    }
    return found;
}

// The gauge's name from the native module's header, and that module's version resource.
bool native_facts(const std::string& name, const std::string& path, std::string* gauge,
                  std::vector<uint8_t>* version) {
    std::string error;
    std::unique_ptr<ModuleFile> module = ModuleFile::open(path, &error);
    if (module == nullptr) {
        fail(name, error);
        return false;
    }
    const ModuleLinkage* linkage = module->linkage();
    const GaugeHeader* header = linkage->gauges[0];
    if (header == nullptr || header->name == nullptr) {
        fail(name, "the native module's gauge header has no name");
        return false;
    }
    for (size_t i = 0; i < 256 && header->name[i] != '\0'; ++i) *gauge += header->name[i];
    if (!module->find_version(version)) {
        fail(name, "the native module has no version resource");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: module_version_check VERSION SO_DIR DLL_DIR MODULE...\n";
        return 2;
    }
    const std::string version = argv[1];
    const std::string numbers = version + ".0";
    for (int i = 4; i < argc; ++i) {
        const std::string name = argv[i];
        const int before = failures;
        const std::vector<uint8_t> bytes = dll_version(name, std::string(argv[3]) + "/" + name + ".dll");
        if (bytes.empty()) continue;
        VersionInfo info;
        std::string error;
        if (!version_resource_read(bytes.data(), bytes.size(), &info, &error)) {
            fail(name, "the DLL's version resource: " + error);
            continue;
        }
        const std::pair<std::string, std::string> expected[] = {
            {"file version", numbers}, {"product version", numbers},
            {"FileVersion", version},  {"ProductVersion", version}};
        const std::string found[] = {version_numbers_text(info.file_version),
                                     version_numbers_text(info.product_version),
                                     info.text("FileVersion"), info.text("ProductVersion")};
        for (size_t k = 0; k < 4; ++k)
            if (found[k] != expected[k].second)
                fail(name, expected[k].first + " is \"" + found[k] + "\", expected \"" +
                               expected[k].second + "\"");
        if (info.file_type != 2) fail(name, "the version resource does not say it is a DLL");

        std::string gauge;
        std::vector<uint8_t> native;
        if (native_facts(name, std::string(argv[2]) + "/" + name + ".so", &gauge, &native)) {
            const std::string description = info.text("FileDescription");
            if (description.rfind(gauge + ": ", 0) != 0)
                fail(name, "the file description \"" + description +
                               "\" does not start with the gauge's name \"" + gauge + ": \"");
            if (native != bytes)
                fail(name, "the native module's version resource (" +
                               std::to_string(native.size()) + " bytes) differs from the DLL's (" +
                               std::to_string(bytes.size()) + " bytes)");
        }
        if (failures == before)
            std::cout << name << ".dll: version " << version << ", \""
                      << info.text("FileDescription") << "\", the same record as " << name
                      << ".so\n";
    }
    if (failures != 0) {
        std::cerr << "module_version_check: " << failures << " problem(s)\n";
        return 1;
    }
    return 0;
}
