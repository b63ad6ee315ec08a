// The folder of the running program, so the host finds its modules and panel art beside it: in
// the build tree (build/<form>/tools/panelhost/ -> build/<form>/modules) and when installed
// (bin/ -> lib/panelgauges/modules; in the Win32 zip, modules/ beside panelhost.exe).
#pragma once

#include <string>
#include <vector>

// The running program's folder, without a trailing slash; empty when it cannot be told.
std::string program_dir();

// The folders, in order, where the host looks for modules named without a folder: the build
// tree's and the installed layout's, relative to the program.
std::vector<std::string> default_module_dirs();
// The same for the pictures a panel file names (the demo panel's art).
std::vector<std::string> default_panel_dirs();

// The suffix of module files in this form of the host: ".so" or ".dll".
const char* module_suffix();
