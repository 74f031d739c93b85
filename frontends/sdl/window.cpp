#include "frontends/sdl/window.hpp"

#include <SDL_syswm.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "frontends/keyboard/keyboard.hpp"
#include "frontends/sdl/keymap.hpp"
#include "frontends/sdl/status_bar.hpp"
#include "hostio/png.hpp"
#include "pc/render.hpp"

namespace frontends::sdl {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How often host input is collected while no frame comes: short against a key's travel.
constexpr auto kInputPoll = 8ms;

bool display_named() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool real_display() {
    // SDL falls back to drivers that draw into memory where nobody sees it.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
           SDL_GetNumVideoDisplays() > 0;
}

Window::Window(std::string title, ScaleMode mode, Mailbox& mailbox)
    : title_(std::move(title)), mode_(mode), mailbox_(mailbox) {}

Window::~Window() {
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();  // also ends SDL's D-Bus connection, which the video subsystem opened
}

std::string Window::open() {
    if (!display_named()) return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("no display: ") + SDL_GetError();
    if (!real_display()) return "no display";
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Size size = default_window_size(usable.w, usable.h);
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
    SDL_SetWindowMinimumSize(window_, 320, 240);

    // VOK_SDL_PRESENTER=gpu|surface overrides the choice (tests of either path).
    const char* choice = std::getenv("VOK_SDL_PRESENTER");
    const std::string forced = choice ? choice : "";
    if (forced != "surface") presenter_ = make_gpu_presenter(window_, forced == "gpu");
    if (!presenter_) {
        // The window surface as X11 shared memory, not through a software GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        presenter_ = make_surface_presenter(window_);
    }
    vsync_ = presenter_->vsync();

    SDL_DisplayMode dm{};
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &dm) == 0 && dm.refresh_rate > 0) {
        refresh_period_ = std::chrono::nanoseconds(1'000'000'000LL / dm.refresh_rate);
    }
    return {};
}

void Window::run() {
    // The emulation thread never calls SDL: it leaves frames in the mailbox and signals the
    // wake descriptor. Meanwhile this thread sleeps in poll() on that descriptor and the X
    // connection, so it runs only for input and frames; elsewhere it looks for input every
    // kInputPoll.
    const int display_fd = display_connection_fd();
    while (!mailbox_.stop) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) handle(ev);
        send_pending_key();
        if (mailbox_.stop) break;
        if (mailbox_.status_changes != status_changes_seen_) take_status();
        if (mailbox_.recording != title_recording_ || mailbox_.ended != title_ended_) update_title();

        // Without vsync the presents are paced by the monitor's refresh period instead.
        const auto next_present = vsync_ ? Clock::time_point{} : last_present_ + refresh_period_;
        const auto now = Clock::now();
        bool waiting = redraw_ || screenshot_due_;
        {
            std::lock_guard lock(mailbox_.mutex);
            waiting = waiting || mailbox_.fresh;
        }
        if (waiting && now >= next_present) {
            take_newest();
            draw();
            continue;
        }
        int timeout_ms = display_fd >= 0 ? 1000 : static_cast<int>(kInputPoll.count());
        if (waiting) {
            const auto until = std::chrono::ceil<std::chrono::milliseconds>(next_present - now).count();
            timeout_ms = std::min<int>(timeout_ms, static_cast<int>(until));
        }
        pollfd fds[2] = {{mailbox_.window_wake.fd(), POLLIN, 0}, {display_fd, POLLIN, 0}};
        // A frame that arrives while one waits for its present time is taken then.
        fds[0].fd = waiting ? -1 : mailbox_.window_wake.fd();
        if (::poll(fds, display_fd >= 0 ? 2 : 1, timeout_ms) > 0 && fds[0].revents) mailbox_.window_wake.drain();
    }
}

int Window::display_connection_fd() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

void Window::handle(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_QUIT:
        ++mailbox_.close_requests;
        mailbox_.emulation_wake.notify_all();
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: release_held_keys(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            all_changed_ = true;
            presenter_->invalidate();
            redraw_ = true;
            break;
        default: break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        all_changed_ = true;
        presenter_->invalidate();
        redraw_ = true;
        break;
    case SDL_KEYDOWN: key_down(ev.key); break;
    case SDL_KEYUP: key_up(ev.key); break;
    case SDL_TEXTINPUT: text_input(ev.text.text); break;
    default: break;
    }
}

void Window::key_down(const SDL_KeyboardEvent& key) {
    const SDL_Scancode sc = key.keysym.scancode;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (swallowed_.count(sc)) return;  // a host key's auto-repeat
    if (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) {
        swallowed_.insert(sc);
        toggle_fullscreen();
        return;
    }
    // Recording on and off: Ctrl+Shift+F5, and Ctrl+Alt+F5 where it reaches a window (an X
    // server keeps Ctrl+Alt+F5 for switching to the fifth virtual console).
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    if (ctrl && (alt || shift) && sc == SDL_SCANCODE_F5) {
        swallowed_.insert(sc);
        ++mailbox_.record_toggles;  // the emulation thread starts or stops the recording
        mailbox_.emulation_wake.notify_all();
        return;
    }
    if (ctrl && sc == SDL_SCANCODE_F5) {
        swallowed_.insert(sc);
        screenshot_due_ = true;
        return;
    }
    if (alt && sc == SDL_SCANCODE_PAUSE) {
        toggle_pause();
        return;
    }
    if (ctrl && (sc == SDL_SCANCODE_PAUSE || sc == SDL_SCANCODE_CANCEL)) {
        mailbox_.push_key(set1_ctrl_break());
        return;
    }
    std::vector<std::uint8_t> bytes = set1_make(sc);
    if (bytes.empty()) {
        return;
    }
    send_pending_key();
    // A dead key of the host's layout (no symbol of its own) waits for the character it
    // makes, which comes as text.
    if (key.keysym.sym == SDLK_UNKNOWN && !ctrl && !alt && !key.repeat) {
        swallowed_.insert(sc);
        return;
    }
    held_.insert(sc);
    // A key that may type a character beyond ASCII on the host's layout waits for the end
    // of the batch of events: the text of such a character replaces it.
    if (!ctrl && !alt && (key.keysym.sym >= 0x20 && key.keysym.sym < 0x7F)) {
        pending_key_ = sc;
        pending_bytes_ = std::move(bytes);
        return;
    }
    mailbox_.push_key(std::move(bytes));  // auto-repeat sends the make code again
}

void Window::send_pending_key() {
    if (pending_bytes_.empty()) return;
    mailbox_.push_key(std::move(pending_bytes_));
    pending_bytes_.clear();
}

void Window::text_input(const char* text) {
    // Characters of code page 437 above 7Fh go to the PC by their code, as typed with Alt
    // and the keypad; ASCII came with its key already; others are dropped.
    std::string_view rest(text);
    bool typed = false;
    while (!rest.empty()) {
        const auto u = keyboard::decode_utf8(rest);
        if (!u || u->length == 0) break;
        rest.remove_prefix(u->length);
        if (u->code_point < 0x80) continue;
        if (const auto code = pc::unicode_to_cp437(u->code_point)) {
            if (!typed && !pending_bytes_.empty()) {
                // The key that made it types something else on the PC's US layout.
                held_.erase(pending_key_);
                swallowed_.insert(pending_key_);
                pending_bytes_.clear();
            }
            mailbox_.push_key(keyboard::alt_keypad_bytes(*code));
            typed = true;
        }
    }
}

void Window::key_up(const SDL_KeyboardEvent& key) {
    send_pending_key();  // its make comes before its break
    const SDL_Scancode sc = key.keysym.scancode;
    if (swallowed_.erase(sc)) return;
    if (held_.erase(sc)) mailbox_.push_key(set1_break(sc));
}

void Window::release_held_keys() {
    // Keys let go while another window has the focus would otherwise stay down in the PC.
    for (SDL_Scancode sc : held_) mailbox_.push_key(set1_break(sc));
    held_.clear();
    swallowed_.clear();
}

void Window::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    redraw_ = true;
}

void Window::toggle_pause() {
    {
        std::lock_guard lock(mailbox_.mutex);
        mailbox_.paused = !mailbox_.paused;
    }
    mailbox_.emulation_wake.notify_all();
    update_title();
}

void Window::update_title() {
    bool paused = false;
    {
        std::lock_guard lock(mailbox_.mutex);
        paused = mailbox_.paused;
    }
    title_recording_ = mailbox_.recording;
    title_ended_ = mailbox_.ended;
    std::string title = title_;
    if (!status_title_.empty()) title += " - " + status_title_;
    if (title_ended_) title += " - ended: press a key or close the window";
    if (title_recording_) title += " (recording: Ctrl+Shift+F5 stops)";
    if (paused) title += " (paused: Alt+Pause)";
    SDL_SetWindowTitle(window_, title.c_str());
}

void Window::take_status() {
    {
        std::lock_guard lock(mailbox_.mutex);
        status_changes_seen_ = mailbox_.status_changes;
        status_title_ = mailbox_.status_title;
        if (status_screen_ != mailbox_.status_screen) {
            status_screen_ = mailbox_.status_screen;
            status_bar_stale_ = true;
            redraw_ = true;
        }
    }
    // The title has no room for another line: a control character would end it.
    for (char& c : status_title_)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    update_title();
}

// The status bar along the bottom of the picture as the window shows it now, cut to the
// window; null while there is no line for it.
const Overlay* Window::status_overlay() {
    if (status_screen_.empty()) return nullptr;
    const Size out = presenter_->output_size();
    const ScalePlan plan = plan_scale(mode_, shown_.width, shown_.height, out.w, out.h);
    const int left = std::max(plan.picture.x, 0);
    const int right = std::min(plan.picture.x + plan.picture.w, out.w);
    const int bottom = std::min(plan.picture.y + plan.picture.h, out.h);
    const int top = std::max(plan.picture.y, 0);
    const int scale = status_bar_scale(bottom - top);
    const Rect at{left, std::max(bottom - status_bar_height(scale), top), right - left,
                  std::min(status_bar_height(scale), bottom - top)};
    if (at.w <= 0 || at.h <= 0) return nullptr;
    overlay_.changed = false;
    if (status_bar_stale_ || !(at == status_at_)) {
        status_bar_ = status_bar(status_screen_, at.w, scale);
        status_at_ = at;
        status_bar_stale_ = false;
        overlay_.changed = true;
    }
    overlay_.image = &status_bar_;
    overlay_.at = at;
    return &overlay_;
}

void Window::take_newest() {
    std::lock_guard lock(mailbox_.mutex);
    if (!mailbox_.fresh) return;
    mailbox_.fresh = false;
    // Only the rows the emulation thread wrote are looked at, and only those that differ
    // from the picture on screen are taken over.
    const pc::Image& newest = mailbox_.newest;
    if (shown_.width != newest.width || shown_.height != newest.height) {
        shown_ = newest;
        all_changed_ = true;
    } else {
        changed_rows_.resize(static_cast<std::size_t>(shown_.height), false);
        const pc::ChangedRows& rows = mailbox_.changes;
        const int first = rows.known ? std::max(rows.first, 0) : 0;
        const int last = rows.known ? std::min(rows.last, newest.height) : newest.height;
        const auto row_bytes = static_cast<std::size_t>(newest.width) * 4;
        for (int y = first; y < last; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * newest.width;
            if (std::memcmp(&shown_.pixels[at], &newest.pixels[at], row_bytes) == 0) continue;
            std::memcpy(&shown_.pixels[at], &newest.pixels[at], row_bytes);
            changed_rows_[static_cast<std::size_t>(y)] = true;
        }
    }
    changed_rows_.resize(static_cast<std::size_t>(shown_.height), false);
    redraw_ = true;
}

void Window::draw() {
    redraw_ = false;
    const bool screenshot = std::exchange(screenshot_due_, false);
    if (shown_.pixels.empty()) return;
    std::vector<std::uint32_t> window_pixels;
    int window_w = 0, window_h = 0;
    presenter_->present(shown_, all_changed_ ? nullptr : &changed_rows_, mode_, status_overlay(),
                        screenshot ? &window_pixels : nullptr, window_w, window_h);
    all_changed_ = false;
    changed_rows_.assign(static_cast<std::size_t>(shown_.height), false);
    last_present_ = Clock::now();
    if (screenshot) write_screenshot(window_pixels, window_w, window_h);
}

void Window::write_screenshot(const std::vector<std::uint32_t>& window_pixels, int window_w, int window_h) {
    // Two files: what the window shows, and the picture itself (320x200 in mode 13h, where
    // every pixel row takes two scan lines; 720x400 in text mode).
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    std::string base = title_ + "-" + stamp;
    for (int n = 2; std::filesystem::exists(base + ".png"); ++n) base = title_ + "-" + stamp + "-" + std::to_string(n);

    std::string error = "the window could not be read";
    bool ok = !window_pixels.empty() &&
              hostio::write_png(base + "-window.png", window_w, window_h, window_pixels.data(), error);
    const bool doubled = shown_.width == 320 && shown_.height == 400;
    const int raw_h = doubled ? 200 : shown_.height;
    std::vector<std::uint32_t> raw(static_cast<std::size_t>(shown_.width) * raw_h);
    for (int y = 0; y < raw_h; ++y) {
        const auto* row = shown_.pixels.data() + static_cast<std::size_t>(doubled ? y * 2 : y) * shown_.width;
        std::copy(row, row + shown_.width, raw.begin() + static_cast<std::ptrdiff_t>(y) * shown_.width);
    }
    ok = hostio::write_png(base + ".png", shown_.width, raw_h, raw.data(), error) && ok;
    if (ok) {
        std::fprintf(stderr, "%s: screenshot %s.png and %s-window.png\n", title_.c_str(), base.c_str(), base.c_str());
    } else {
        std::fprintf(stderr, "%s: screenshot failed: %s\n", title_.c_str(), error.c_str());
    }
}

} // namespace frontends::sdl
