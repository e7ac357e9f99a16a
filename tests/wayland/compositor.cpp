/*
 * Runs a headless sway or weston in a private runtime folder and lets a test start a program in
 * it, find its window, take screenshots and read its exit status. The constructor starts the
 * compositor and waits until it answers; session() then wraps later commands in the same user and
 * environment. Processes report back through files in that folder, which the methods poll with a
 * time limit, so a failure comes back as -1, an empty optional or error_. The destructor stops the
 * compositor before deleting the folder.
 */
#include "tests/wayland/compositor.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/window/xvfb.h"  // sh(), installed()

using namespace std::chrono_literals;

namespace {
/// The number after `"key": ` in text, from `from` on.
int number(const std::string& text, const std::string& key, std::size_t from) {
    const std::size_t at = text.find("\"" + key + "\": ", from);
    // The 4 skips the two quotes, the colon and the space around the key. A missing key gives -1,
    // as does a from of npos.
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 4);
}

}  // namespace

void pause(std::chrono::milliseconds ms) {
    std::this_thread::sleep_for(ms);
}

// Makes s one shell word. A single quote cannot be escaped inside single quotes, so the word is
// closed, an escaped quote added and the word reopened: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Signal 0 only tests that the pid exists, which still holds for a zombie nobody has reaped; the
// state in /proc makes that count as ended.
bool alive(pid_t pid) {
    return pid > 0 && kill(pid, 0) == 0 && fs::exists("/proc/" + std::to_string(pid) + "/status") &&
           slurp("/proc/" + std::to_string(pid) + "/status").find("State:\tZ") == std::string::npos;
}

// Allows about 3 s for a clean exit before SIGKILL. The guard matters because kill() takes 0 and
// negative pids as process groups.
void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 300 && alive(pid); ++i) pause(10ms);
    if (alive(pid)) kill(pid, SIGKILL);
}

std::optional<shot> readppm(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, most = 0;
    if (!(in >> magic >> w >> h >> most) || magic != "P6" || most != 255 || w <= 0 || h <= 0) {
        return std::nullopt;
    }
    // Exactly one whitespace byte parts the header from the pixels. Skipping more would eat pixel
    // bytes that happen to equal a space or newline.
    in.get();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) {
        return std::nullopt;
    }
    shot s{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
    for (std::size_t i = 0; i < s.px.size(); ++i) {
        // Packs each pixel as 0xRRGGBB, so pure red is 0xff0000.
        s.px[i] =
            std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    }
    return s;
}

std::optional<seen> findwindow(const std::string& tree) {
    const std::size_t app = tree.find("\"app_id\": \"" + std::string(driftwellid) + "\"");
    if (app == std::string::npos) return std::nullopt;
    // The view's keys come before its app_id, and its node list is empty.
    const auto last = [&](const std::string& key) { return tree.rfind("\"" + key + "\": ", app); };
    // Reads the four numbers that follow the nearest such key before the app_id; if the key is
    // absent, all four are -1.
    const auto box = [&](const std::string& key) {
        const std::size_t at = last(key);
        return rect{number(tree, "x", at), number(tree, "y", at), number(tree, "width", at),
                    number(tree, "height", at)};
    };
    seen s{box("rect"), box("window_rect"), false};
    const std::string floating = "\"type\": \"floating_con\"";
    s.floating = tree.compare(last("type"), floating.size(), floating) == 0;
    return s;
}

compositor::compositor(kind k, const std::string& extra) {
    char name[] = "/tmp/driftwell-wayland-XXXXXX";
    if (!mkdtemp(name)) {
        error_ = "cannot make a runtime folder";
        return;
    }
    dir_ = name;
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // sway reads them. Scale 2 makes the output 1920x1080 in logical px.
    std::ofstream(dir_ / "sway.conf") << "output HEADLESS-1 resolution 3840x2160 scale 2\n"
                                      << "xwayland disable\n"
                                      << extra;
    if (geteuid() == 0) {
        // The compositor's user owns its runtime folder, as logind makes it.
        sh("chown -R nobody:nogroup " + quote(dir_.string()));
        as_ = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    }
    chmod(dir_.c_str(), 0700);
    const std::string env = "env XDG_RUNTIME_DIR=" + quote(dir_.string()) +
                            " WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 ";
    const std::string run =
        k == sway ? "sway -c " + quote((dir_ / "sway.conf").string())
                  : "weston --backend=headless-backend.so --socket=wayland-weston --idle-time=0";
    // The output goes to the log, so the shell prints nothing but the pid. setpriv and env replace
    // themselves with the command they run, so that pid is the compositor's own.
    pid_ = std::atoi(
        sh(as_ + env + run + " >" + quote((dir_ / "log").string()) + " 2>&1 & echo $!").c_str());
    bool ready = false;
    // Gives up after 1000 rounds of 10 ms plus the time the queries take, or at once if the
    // compositor dies.
    for (int i = 0; i < 1000 && !ready && alive(pid_); ++i) {
        pause(10ms);
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            if (n.starts_with("wayland-") && !n.ends_with(".lock")) display_ = n;
            if (n.starts_with("sway-ipc.")) ipc_ = e.path().string();
        }
        // For weston the display socket is enough; sway must also answer a query, since later
        // calls depend on swaymsg.
        ready = !display_.empty() &&
                (k == weston || (!ipc_.empty() && !swaymsg("-t get_outputs").empty()));
    }
    if (!ready) error_ = "the compositor did not start: " + slurp(dir_ / "log");
}
compositor::~compositor() {
    end(pid_);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code e;
    fs::remove_all(dir_, e);
}

// cmd is pasted in as shell text, so callers must quote paths themselves.
std::string compositor::session(const std::string& cmd) const {
    return as_ + "env XDG_RUNTIME_DIR=" + quote(dir_.string()) + " WAYLAND_DISPLAY=" + display_ +
           " SWAYSOCK=" + quote(ipc_) + " " + cmd;
}
std::string compositor::swaymsg(const std::string& args) const {
    return sh(session("swaymsg " + args + " 2>/dev/null"));
}
std::optional<shot> compositor::grab() const {
    const fs::path p = dir_ / "shot.ppm";
    // Without this, a failed grim would leave the previous picture to be read as the new one.
    fs::remove(p);
    sh(session("grim -t ppm " + quote(p.string())));
    return readppm(p);
}

// When the session runs as nobody, the program may lie in a folder that user cannot enter, so it
// is copied into the runtime folder, along with any blob.bmp beside it. A program already there is
// not copied onto itself.
std::string compositor::reachable(const std::string& program) const {
    const fs::path from(program);
    const fs::path to = dir_ / "programs" / from.filename();
    if (as_.empty() || from == to) return program;
    std::error_code e;
    fs::create_directories(to.parent_path(), e);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, e);
    if (fs::exists(from.parent_path() / "blob.bmp")) {
        fs::copy_file(from.parent_path() / "blob.bmp", to.parent_path() / "blob.bmp",
                      fs::copy_options::overwrite_existing, e);
    }
    sh("chown -R nobody:nogroup " + quote(to.parent_path().string()));
    return to.string();
}

pid_t compositor::start(const std::string& program, const std::string& env) const {
    const fs::path pidfile = dir_ / "driftwell.pid";
    // Files left by an earlier run would otherwise be taken for this run's pid and exit status.
    fs::remove(pidfile);
    fs::remove(dir_ / "driftwell.status");
    // The inner shell stays as the program's parent so that it can wait for it and record its
    // status; a program killed by SIGTERM gives 143.
    const std::string run = quote(reachable(program)) + " >/dev/null 2>" +
                            quote((dir_ / "driftwell.err").string()) + " & echo $! >" +
                            quote(pidfile.string()) + "; wait $!; echo $? >" +
                            quote((dir_ / "driftwell.status").string());
    sh(session(env + " sh -c " + quote(run)) + " >/dev/null 2>&1 &");
    for (int i = 0; i < 500; ++i) {
        const std::string text = slurp(pidfile);
        // The closing newline shows that the whole number has been written, not just its first
        // digits.
        if (!text.empty() && text.back() == '\n') return std::atoi(text.c_str());
        pause(10ms);
    }
    return -1;
}
std::optional<seen> compositor::window() const {
    for (int i = 0; i < 200; ++i) {
        if (auto s = findwindow(swaymsg("-t get_tree"))) return s;
        pause(50ms);
    }
    return std::nullopt;
}
// Waits about 10 s for the program begun by start() to end; -1 means no status was written by
// then.
int compositor::status() const {
    for (int i = 0; i < 1000; ++i) {
        const std::string text = slurp(dir_ / "driftwell.status");
        if (!text.empty() && text.back() == '\n') return std::atoi(text.c_str());
        pause(10ms);
    }
    return -1;
}
