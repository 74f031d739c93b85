/*
 * Runs the window front end against a private Xvfb server for whole-program tests. XSession forks
 * Xvfb on an unused display number and holds one Xlib connection to it. Process forks a program
 * pointed at that display, with its output written into files of its working directory. Window
 * lookups walk the window tree by title prefix, and capture packs pixels as 0x00RRGGBB, the same
 * layout read_png produces, so the two compare directly. Every XSession method that talks to the
 * server needs available() to be true, and name() is the display to hand to Process.
 */
#include "xsession.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace xtest {
namespace {

// The header keeps the connection as void* so it need not include Xlib; this turns it back.
Display* dpy(void* d) { return static_cast<Display*>(d); }

// access with X_OK also succeeds on a searchable directory, so directories are excluded.
bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0 && !std::filesystem::is_directory(path); }

// Empty when the window has no name; the name Xlib returns is freed in every case.
std::string title_of(Display* d, Window w) {
    char* name = nullptr;
    std::string out;
    if (XFetchName(d, w, &name) && name) out = name;
    if (name) XFree(name);
    return out;
}

// Depth-first: a viewable window whose title begins with title is returned before its children are
// looked at, so "vok" matches "vok - paused". Returns 0 when nothing matches.
Window search(Display* d, Window w, const std::string& title) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && title_of(d, w).rfind(title, 0) == 0) return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        // Stops at the first match; the child list is freed either way.
        for (unsigned i = 0; i < n && !found; ++i) found = search(d, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

// Xlib's default handler ends the process on an error, for instance when a window vanishes
// mid-walk; with this handler the failing call just returns zero.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

} // namespace

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::optional<Picture> read_png(const std::string& path) {
    png_image png;
    // The simplified libpng API needs a zeroed struct with its version set before begin_read.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    // Sized after the format is set, so three bytes per pixel; stride 0 means packed rows.
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
    Picture p;
    p.width = static_cast<int>(png.width);
    p.height = static_cast<int>(png.height);
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        // Example: bytes 12h, 34h, 56h give 0x123456.
        p.pixels[i] = static_cast<std::uint32_t>(rgb[i * 3]) << 16 | static_cast<std::uint32_t>(rgb[i * 3 + 1]) << 8 |
                      rgb[i * 3 + 2];
    }
    return p;
}

// With VOK_BUILD_DIR=/b and name foo, tries /b/foo/foo, /b/foo, /b/bin/foo in that order; empty
// when the variable is unset or none is executable.
std::string find_program(const std::string& name) {
    const char* build = std::getenv("VOK_BUILD_DIR");
    if (!build) return {};
    const std::string b = build;
    for (const std::string& p : {b + "/" + name + "/" + name, b + "/" + name, b + "/bin/" + name}) {
        if (executable(p)) return p;
    }
    return {};
}

std::string make_temp_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vok-sdl-XXXXXX").string();
    // mkdtemp fills in the X's in place and creates the directory; empty on failure.
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

Process::Process(const std::vector<std::string>& argv, const std::string& dir, const std::string& display,
                 const std::vector<std::string>& env)
    : dir_(dir) {
    pid_ = fork();
    // The parent returns at once; the rest runs only in the child.
    if (pid_ != 0) return;
    if (chdir(dir.c_str()) != 0) _exit(127);
    // Opened after chdir, so the files land in dir, where stderr_text looks for them.
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    setenv("DISPLAY", display.c_str(), 1);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, so argv[0] must be a path; exit code 127 reports a failed chdir
    // or exec.
    execv(args[0], args.data());
    _exit(127);
}

Process::~Process() {
    // Kills only a child whose status was never collected; waitpid reaps it.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int st = 0;
        waitpid(pid_, &st, 0);
    }
}

// Checks every 20 ms without blocking until the child is reaped or the deadline passes. The status
// is kept, because the child can be reaped only once. A signal maps to 128 plus its number, so
// SIGKILL gives 137.
std::optional<int> Process::wait(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!status_) {
        int st = 0;
        const pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        if (std::chrono::steady_clock::now() >= end) break;
        sleep_ms(20);
    }
    return status_;
}

// wait(0) makes exactly one check.
bool Process::running() { return !wait(0); }

std::string Process::stderr_text() const {
    std::ifstream in(dir_ + "/stderr.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

XSession::XSession() {
    // Each failure leaves why_not_ set and display_ null, so available() is false.
    if (!executable("/usr/bin/Xvfb")) {
        why_not_ = "Xvfb is not installed";
        return;
    }
    if (!executable("/usr/bin/xdotool")) {
        why_not_ = "xdotool is not installed";
        return;
    }
    // A display number of our own: the lock file of a free one does not exist.
    int number = 60 + static_cast<int>(getpid() % 200);
    while (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
    name_ = std::string(":").append(std::to_string(number));
    server_ = fork();
    if (server_ == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // -nolisten tcp leaves only the local socket.
        execl("/usr/bin/Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    XSetErrorHandler(ignore_errors);
    // Up to 100 tries 50 ms apart, about five seconds for the server to come up.
    for (int i = 0; i < 100 && !display_; ++i) {
        sleep_ms(50);
        display_ = XOpenDisplay(name_.c_str());
    }
    if (!display_) why_not_ = "Xvfb " + name_ + " did not start";
}

XSession::~XSession() {
    // The connection is closed before the server gets SIGTERM; waitpid then waits for it to exit.
    if (display_) XCloseDisplay(dpy(display_));
    if (server_ > 0) {
        kill(server_, SIGTERM);
        int st = 0;
        waitpid(server_, &st, 0);
    }
}

unsigned long XSession::find_window(const std::string& title, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The do-while searches at least once, even with a zero timeout.
    do {
        if (Window w = search(dpy(display_), DefaultRootWindow(dpy(display_)), title)) return w;
        sleep_ms(50);
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

std::string XSession::title(unsigned long window) { return title_of(dpy(display_), window); }

void XSession::focus(unsigned long window) {
    XRaiseWindow(dpy(display_), window);
    XSetInputFocus(dpy(display_), window, RevertToParent, CurrentTime);
    // XSync waits until the server has processed the raise and focus, so keys typed next reach
    // this window.
    XSync(dpy(display_), False);
}

// The attributes start zeroed, so a failed query yields 0.
int XSession::window_width(unsigned long window) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy(display_), window, &a);
    return a.width;
}

int XSession::window_height(unsigned long window) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy(display_), window, &a);
    return a.height;
}

std::optional<Picture> XSession::capture(unsigned long window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy(display_), window, &a)) return std::nullopt;
    XImage* img = XGetImage(dpy(display_), window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img) return std::nullopt;
    Picture p;
    p.width = a.width;
    p.height = a.height;
    p.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            p.pixels[static_cast<std::size_t>(y) * a.width + x] = static_cast<std::uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

// Sends the WM_DELETE_WINDOW client message a window manager sends; with an empty event mask it
// goes to the client that created the window.
void XSession::close(unsigned long window) {
    Display* d = dpy(display_);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &ev);
    XSync(d, False);
}

bool XSession::keys(const std::string& names) {
    // names is pasted into a shell command, so several space-separated names are pressed in turn,
    // 80 ms apart; true when xdotool exits with 0.
    const std::string cmd = "DISPLAY=" + name_ + " /usr/bin/xdotool key --delay 80 " + names + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

} // namespace xtest
