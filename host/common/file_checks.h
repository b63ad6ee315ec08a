// What kind of file a path names, checked before the host opens it: a directory or a device
// given where a file of data belongs gets a clear reason instead of a read that throws, blocks
// or never ends.
#pragma once

#include <string>

enum class FileUse {
    kWholeFile,  // read whole or mapped (a module): only a regular file will do
    kStream,     // read line by line (a script): a pipe or a terminal will do as well
};

// Why `path` cannot be used that way ("is a directory", "is not a regular file"); empty when it
// can, or when it does not exist or cannot be examined: the opener then gives the system's own
// reason.
std::string unusable_file_reason(const std::string& path, FileUse use);

// The last part of a path, for messages: "lampkey.so"; the path itself when that part is empty
// ("/tmp/").
std::string file_display_name(const std::string& path);
