/*
 * Starts a private Xvfb server for window tests and drives or inspects the windows on it. The
 * constructor finds the program, walks a range of display numbers and launches a child on the
 * first one that works; the destructor ends that child. The functions that take a display name
 * open their own short Xlib connection for each call. Those that run xdotool, xwininfo or import
 * go through sh() and take no display name, so they reach whichever display the environment's
 * DISPLAY names.
 */
#include "tests/window/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
using clock_type = std::chrono::steady_clock;

constexpr int first = 100;  ///< display numbers tried, first..last
constexpr int last = 199;

// lstat does not follow links, so a dangling symlink still counts as present.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string lockfile(int n) {
    return "/tmp/.X" + std::to_string(n) + "-lock";
}
std::string socketfile(int n) {
    return "/tmp/.X11-unix/X" + std::to_string(n);
}

/// True when something accepts connections on display n's local socket.
bool accepts(int n) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = socketfile(n);
    // The address was zeroed and at most size - 1 bytes are copied, so the path stays terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

/// The process id written in display n's lock file; -1 if none can be read.
pid_t lockowner(int n) {
    std::ifstream in(lockfile(n));
    long pid = -1;
    // Extraction skips leading blanks, so a pid padded with spaces reads correctly.
    if (!(in >> pid)) return -1;
    return static_cast<pid_t>(pid);
}

/// Ends process pid: SIGTERM, then SIGKILL if it has not gone within ~3 s.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    const auto until = clock_type::now() + std::chrono::seconds(3);
    while (clock_type::now() < until) {
        // pid must be a child not yet reaped: waitpid both notices the exit and clears the zombie.
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
}  // namespace

std::string xvfb::program() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry means the current directory: "/usr/bin::/bin" tries "./Xvfb" second.
        const std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

xvfb::xvfb(int timeout_ms, int w, int h) : w_(w), h_(h) {
    const std::string path = program();
    if (path.empty()) {
        error_ = "Xvfb is not installed";
        return;
    }
    for (int n = first; n <= last; ++n) {
        // Either file is enough to skip the number, even one left behind by a dead server.
        if (exists(lockfile(n)) || exists(socketfile(n))) continue;  // taken
        if (launch(path, n, timeout_ms)) return;
        if (!error_.empty()) return;  // it started but never answered: give up
    }
    if (error_.empty()) error_ = "no free display number in :100..:199";
}

// Returns true once the server answers. False with error_ empty means the child exited early and
// the next number is worth trying; false with error_ set (fork failed or time ran out) ends the
// constructor's search.
bool xvfb::launch(const std::string& path, int n, int timeout_ms) {
    const std::string name = ":" + std::to_string(n);
    const std::string screen = std::to_string(w_) + "x" + std::to_string(h_) + "x24";
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // The server goes when the test does, even if the test is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl. If it died between fork and
        // prctl, the parent id has already changed, so the child leaves here.
        if (getppid() != parent) _exit(127);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execl(path.c_str(), "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
              "tcp", "-wr", "-noreset", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit keeps the child from running the test process's exit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }

    // Poll until the server accepts connections. If it exits first, another
    // server took the number after all: the caller tries the next one.
    const auto until = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    while (clock_type::now() < until) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        // A connection alone could come from another server that won the same number; the lock
        // file must also name this child.
        if (accepts(n) && lockowner(n) == pid) {
            pid_ = pid;
            number_ = n;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop(pid);
    error_ =
        "Xvfb " + name + " did not accept connections within " + std::to_string(timeout_ms) + " ms";
    return false;
}

xvfb::~xvfb() {
    // pid_ is set only by a successful launch. The test matters because kill() with 0 or -1
    // signals a whole group of processes.
    if (pid_ > 0) stop(pid_);
}

// Xlib last: its macros (None, Bool, Status...) stay out of everything above.
#include <X11/Xlib.h>

// Asks the window's client to close it, as a window manager's close button does. True means the
// request was sent, not that the window closed.
bool xclose(const std::string& display, unsigned long win) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(d, win, False, NoEventMask, &ev);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

bool xfocus(const std::string& display, unsigned long win) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    // A win of 0 takes the focus from every window, and key presses are then dropped until a focus
    // is set again.
    XSetInputFocus(d, win ? win : None, RevertToNone, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

// Maps a window over the given area and removes it again, so that what lay beneath is exposed. The
// cover is gone on return. w and h must be above 0, as X rejects empty windows.
bool xcover(const std::string& display, int x, int y, int w, int h) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes a{};
    a.override_redirect = True;  // placed where asked, as a window manager would
    a.background_pixel = WhitePixel(d, screen);
    const Window top = XCreateWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, top);
    XSync(d, False);
    XUnmapWindow(d, top);
    XDestroyWindow(d, top);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

// Runs cmd in the shell and returns its standard output; stderr is included only if cmd redirects
// it. *status gets the raw wait status, not the exit code (on Linux, exit 1 gives 256), or -1 if
// popen fails.
std::string sh(const std::string& cmd, int* status) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const int st = pclose(f);
    if (status) *status = st;
    return out;
}

bool installed(const std::string& tool) {
    return sh("command -v " + tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

bool xdo(const std::string& args) {
    int status = 0;
    // args is shell text, so "key a" becomes two arguments. The output is dropped and only the
    // status counts.
    sh("xdotool " + args + " 2>&1", &status);
    return status == 0;
}

// Returns the rest of the line after the first key, leading blanks included: key "Width:" in
// "Width: 640\nHeight: 480" gives " 640". Empty if the key is absent.
std::string field(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    // Without a newline the count is still larger than what remains, and substr cuts it to the end
    // of the text.
    return text.substr(from, text.find('\n', from) - from);
}

xwindow xfind(const std::string& title) {
    xwindow w;
    // xdotool reads title as a regular expression; the anchors make it match the whole name.
    std::istringstream ids(sh("xdotool search --name '^" + title + "$'"));
    for (std::string line; std::getline(ids, line);) {
        // Every match is counted but only the first id is kept, so a caller can tell when a title
        // is not unique.
        if (w.count++ == 0) w.id = std::strtoul(line.c_str(), nullptr, 10);
    }
    if (w.id == 0) return w;
    const std::string info = sh("xwininfo -id " + std::to_string(w.id));
    // atoi skips the blanks field() leaves, and gives 0 when the line is missing.
    w.left = std::atoi(field(info, "Absolute upper-left X:").c_str());
    w.top = std::atoi(field(info, "Absolute upper-left Y:").c_str());
    return w;
}

std::vector<unsigned char> xscreenshot() {
    // Headerless RGB, three bytes a pixel, row by row from the top left: on a 1024-wide screen,
    // pixel (10, 2) starts at 3 * (2 * 1024 + 10) = 6174. Empty if import writes nothing.
    const std::string raw = sh("import -window root -depth 8 rgb:- 2>/dev/null");
    return {raw.begin(), raw.end()};
}
