# Header-only libraries from Debian's packages (toml11, CLI11, nlohmann-json, stb), for both
# forms. The Win32 tree may not search /usr/include (it holds the Linux C library's headers), so
# each build gets a folder of links to just these libraries.
set(_header_dir ${CMAKE_BINARY_DIR}/header_libraries)
file(MAKE_DIRECTORY ${_header_dir})
foreach(entry toml.hpp toml CLI nlohmann stb)
    if(NOT EXISTS /usr/include/${entry})
        message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/install-deps.sh")
    endif()
    if(NOT EXISTS ${_header_dir}/${entry})
        file(CREATE_LINK /usr/include/${entry} ${_header_dir}/${entry} SYMBOLIC)
    endif()
endforeach()
add_library(header_libraries INTERFACE)
target_include_directories(header_libraries SYSTEM INTERFACE ${_header_dir} ${_header_dir}/stb)
