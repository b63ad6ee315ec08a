// rsrcpack: turns a module's resource list into the two forms a module carries its resources in.
//
//   rsrcpack LIST PACK RC [VERSION]
//
// LIST has one resource a line, "BITMAP <id> <file.bmp>" or "RCDATA <NAME> <file>", paths
// relative to the list. PACK receives the resource pack of a native module (bitmaps without their
// 14-byte file header, as Windows stores them), RC a resource script for the Win32 build.
//
// VERSION, when given, describes the module's version resource, which the pack then carries as
// its last entry (type 16, number 1) in the layout a Windows module keeps it. One entry a line:
// "numbers A.B.C.D" (file and product version), then "KEY TEXT" for each entry of the string
// table, in order. The Win32 build compiles its own version resource from the same facts.
#include "host/load/version_resource.h"
#include "platform/resource_pack.h"
#include "tools/art/le_bytes.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using art::put_le32;

struct Item {
    uint32_t type;
    uint32_t id;
    std::string name;
    std::string path;
    std::vector<uint8_t> bytes;
};

bool read_file(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Reads a version description (see the top of this file) into the bytes of a version resource.
bool read_version(const std::string& path, std::vector<uint8_t>* bytes, std::string* problem) {
    std::ifstream in(path);
    if (!in) {
        *problem = "rsrcpack: cannot read " + path;
        return false;
    }
    VersionInfo info;
    bool numbered = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string text = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "numbers") {
            unsigned n[4];
            char end;
            if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &n[0], &n[1], &n[2], &n[3], &end) != 4 ||
                n[0] > 0xFFFF || n[1] > 0xFFFF || n[2] > 0xFFFF || n[3] > 0xFFFF) {
                *problem = where + "expected numbers A.B.C.D, each 0 to 65535";
                return false;
            }
            info.file_version = {uint16_t(n[0]), uint16_t(n[1]), uint16_t(n[2]), uint16_t(n[3])};
            info.product_version = info.file_version;
            numbered = true;
        } else if (text.empty()) {
            *problem = where + "expected KEY TEXT";
            return false;
        } else {
            info.strings.emplace_back(key, text);
        }
    }
    if (!numbered) {
        *problem = path + ": no numbers line";
        return false;
    }
    try {
        *bytes = version_resource_write(info);
    } catch (const std::exception& e) {
        *problem = path + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: rsrcpack LIST PACK RC [VERSION]\n";
        return 2;
    }
    std::string list_path = argv[1];
    std::string dir = list_path.substr(0, list_path.find_last_of('/') + 1);
    std::ifstream list(list_path);
    if (!list) {
        std::cerr << "rsrcpack: cannot read " << list_path << "\n";
        return 1;
    }
    std::vector<Item> items;
    std::string line;
    for (int number = 1; std::getline(list, line); ++number) {
        std::istringstream words(line);
        std::string kind, key, file;
        if (!(words >> kind) || kind[0] == '#') continue;
        if (!(words >> key >> file)) {
            std::cerr << list_path << ":" << number << ": expected KIND KEY FILE\n";
            return 1;
        }
        Item item;
        item.path = file[0] == '/' ? file : dir + file;
        if (kind == "BITMAP") {
            item.type = kResourceBitmap;
            item.id = uint32_t(std::stoul(key, nullptr, 0));
        } else if (kind == "RCDATA") {
            item.type = kResourceRawData;
            item.id = 0;
            item.name = key;
            if (key.size() > 31) {
                std::cerr << list_path << ":" << number << ": name longer than 31 characters\n";
                return 1;
            }
        } else {
            std::cerr << list_path << ":" << number << ": unknown resource kind " << kind << "\n";
            return 1;
        }
        if (!read_file(item.path, &item.bytes)) {
            std::cerr << list_path << ":" << number << ": cannot read " << item.path << "\n";
            return 1;
        }
        if (item.type == kResourceBitmap) {
            if (item.bytes.size() < 14 || item.bytes[0] != 'B' || item.bytes[1] != 'M') {
                std::cerr << item.path << ": not a BMP file\n";
                return 1;
            }
            item.bytes.erase(item.bytes.begin(), item.bytes.begin() + 14);
        }
        items.push_back(std::move(item));
    }
    if (argc == 5) {
        Item version{kResourceVersion, kVersionResourceId, {}, argv[4], {}};
        std::string problem;
        if (!read_version(argv[4], &version.bytes, &problem)) {
            std::cerr << problem << "\n";
            return 1;
        }
        items.push_back(std::move(version));
    }

    std::vector<uint8_t> pack(kResourcePackMagic, kResourcePackMagic + 8);
    put_le32(pack, uint32_t(items.size()));
    put_le32(pack, 0);
    uint32_t offset = uint32_t(kResourcePackHeaderSize + items.size() * kResourcePackEntrySize);
    for (const Item& item : items) {
        put_le32(pack, item.type);
        put_le32(pack, item.id);
        char name[32] = {};
        item.name.copy(name, 31);
        pack.insert(pack.end(), name, name + 32);
        put_le32(pack, offset);
        put_le32(pack, uint32_t(item.bytes.size()));
        offset += uint32_t((item.bytes.size() + 3) & ~size_t(3));
    }
    for (const Item& item : items) {
        pack.insert(pack.end(), item.bytes.begin(), item.bytes.end());
        pack.resize((pack.size() + 3) & ~size_t(3), 0);
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(pack.data()), std::streamsize(pack.size()));
    std::ofstream rc(argv[3]);
    for (const Item& item : items) {
        if (item.type == kResourceBitmap)
            rc << item.id << " BITMAP \"" << item.path << "\"\n";
        else if (item.type == kResourceRawData)
            rc << item.name << " RCDATA \"" << item.path << "\"\n";
    }
    if (!out || !rc) {
        std::cerr << "rsrcpack: cannot write outputs\n";
        return 1;
    }
    return 0;
}
