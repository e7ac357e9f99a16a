// Whether a process has a software OpenGL rasteriser loaded: Mesa's OpenGL
// libraries in its memory map, llvmpipe's threads. (Linux: read from /proc.)
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>

/// What of the rasteriser process `pid` has loaded, as one line: the first of
/// Mesa's libraries in its map and how many llvmpipe threads it runs; empty
/// when none of either.
inline std::string rasteriser(pid_t pid) {
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::string library;
    std::ifstream maps(proc / "maps");
    for (std::string line; library.empty() && std::getline(maps, line);) {
        for (const char* name :
             {"libGLX_mesa", "libEGL_mesa", "libglapi", "_dri.so", "libgallium", "libLLVM"}) {
            if (line.find(name) != std::string::npos) library = line.substr(line.find('/'));
        }
    }
    int threads = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc / "task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        threads += name.rfind("llvmpipe", 0) == 0;
    }
    if (library.empty() && threads == 0) return {};
    return (library.empty() ? "no library" : library) + ", " + std::to_string(threads) +
           " llvmpipe threads";
}

/// How many threads process `pid` runs.
inline int threadsof(pid_t pid) {
    int n = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        (void)task;
        ++n;
    }
    return n;
}
