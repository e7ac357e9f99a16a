// A private headless Wayland compositor for tests and benchmarks, and what
// they read of it: sway (frames drawn by the compositor, an IPC socket that
// tells where each window is, grim for pictures) or weston (no frames for its
// clients). Sway refuses to run as root, so where the caller is root the
// compositor and everything run in its session run as nobody, with a runtime
// folder of their own.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

/// Driftwell's app id, which sway's tree names its window by.
constexpr const char* driftwellid = "org.driftwell.Driftwell";

void pause(std::chrono::milliseconds ms);
/// s quoted for sh.
std::string quote(const std::string& s);
/// The file's bytes; empty when it cannot be read.
std::string slurp(const fs::path& p);
/// Whether process pid runs (and is no zombie).
bool alive(pid_t pid);
/// Ends a process that is not our child (started through a shell): SIGTERM,
/// then SIGKILL after ~3 s; waits until it has gone.
void end(pid_t pid);

/// A picture: 0xRRGGBB pixels, row by row.
struct shot {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};
/// A binary PPM (grim -t ppm); nothing when it is not one.
std::optional<shot> readppm(const fs::path& p);

/// A rectangle from sway's tree, in the compositor's (logical) px.
struct rect {
    int x = 0, y = 0, w = 0, h = 0;
};
/// What sway's tree says of Driftwell's window.
struct seen {
    rect box;      ///< the container, frame included
    rect content;  ///< the window's own pixels, within the container
    bool floating = false;
};
/// Driftwell's window in sway's tree (swaymsg -t get_tree); nothing when it
/// has none.
std::optional<seen> findwindow(const std::string& tree);

class compositor {
public:
    enum kind { sway, weston };
    /// Starts it and waits until it answers (~10 s at most); ok() says whether
    /// it did. Sway gets one output of 3840 x 2160 px at scale 2, no XWayland
    /// and `extra` lines of configuration.
    explicit compositor(kind k = sway, const std::string& extra = "");
    ~compositor();
    compositor(const compositor&) = delete;
    compositor& operator=(const compositor&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }  ///< why it did not start
    /// Its runtime folder: the sockets, its log, and the files written here.
    const fs::path& dir() const { return dir_; }

    /// `cmd` as a command line run as the compositor's user in its session.
    std::string session(const std::string& cmd) const;
    /// swaymsg's output (JSON) for `args`.
    std::string swaymsg(const std::string& args) const;
    /// The whole output, px (grim).
    std::optional<shot> grab() const;

    /// `program` where the compositor's user may run it: where the caller is
    /// root, a copy in dir() (with the sprite, blob.bmp, when it lies beside
    /// it), as the build may lie in a folder that only root may enter. A path
    /// it gave is given back as it is.
    std::string reachable(const std::string& program) const;
    /// Starts `program` (made reachable()) in the session, with `env` (NAME=value ...) before it;
    /// its pid, its standard error in dir()/driftwell.err and, once it ends,
    /// its exit status in dir()/driftwell.status. -1 if it did not start.
    pid_t start(const std::string& program, const std::string& env = "") const;
    /// Driftwell's window once sway shows it (~10 s at most).
    std::optional<seen> window() const;
    /// Driftwell's exit status once it has ended (~10 s at most); -1 if it
    /// has not.
    int status() const;

private:
    fs::path dir_;
    std::string as_;  ///< the prefix that runs a command as nobody, when root
    std::string display_, ipc_;
    pid_t pid_ = -1;
    std::string error_;
};

/// A program started by compositor::start(), ended with the object.
struct running {
    pid_t pid = -1;
    ~running() { end(pid); }
};
