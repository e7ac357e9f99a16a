// What /proc tells the benchmarks of the machine and of its processes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

/// The load average over 1, 5 and 15 minutes, as "a b c".
inline std::string loadavg() {
    std::ifstream in("/proc/loadavg");
    double a = 0, b = 0, c = 0;
    if (!(in >> a >> b >> c)) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
    return text;
}

/// The process id of the X server DISPLAY names, read from its lock file
/// (/tmp/.X<n>-lock); -1 when it does not run on this machine.
inline long xserver() {
    const char* d = std::getenv("DISPLAY");
    if (!d || d[0] != ':') return -1;
    std::ifstream lock("/tmp/.X" + std::to_string(std::atoi(d + 1)) + "-lock");
    long pid = -1;
    return lock >> pid ? pid : -1;
}

/// The number after "key:" in /proc/<pid>/status (pid "self": this process),
/// as it stands there (memory in kB); -1 when it cannot be read.
inline double status(const std::string& pid, const std::string& key) {
    std::ifstream in("/proc/" + pid + "/status");
    const std::string field = key + ":";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + field.size());
    }
    return -1;
}

/// The CPU time (user and system) process pid has used, ms, in the kernel's
/// ticks (10 ms); -1 when it cannot be read.
inline double cputime(long pid) {
    if (pid <= 0) return -1;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');  // the name may hold spaces
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {  // utime and stime: fields 14 and 15
        if (i == 14 || i == 15) ticks += std::atof(field.c_str());
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}
