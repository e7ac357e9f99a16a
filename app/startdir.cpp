#include "startdir.h"

#include <unistd.h>

#include <string>

bool startdir() {
    // /proc/self/exe names the running file whatever directory or link the
    // program was started through. readlink does not say how long the name is,
    // so grow the buffer until it fits.
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    path.resize(slash == 0 ? 1 : slash);  // the folder; "/" for a program at the root
    return chdir(path.c_str()) == 0;
}
