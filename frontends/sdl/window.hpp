#pragma once
// The window thread: SDL window, renderer, event loop, host keys and screenshots. Every
// SDL call of the front end is made on this one thread.
#include <SDL.h>

#include <chrono>
#include <memory>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "frontends/sdl/mailbox.hpp"
#include "frontends/sdl/presenter.hpp"
#include "frontends/sdl/scaling.hpp"

namespace frontends::sdl {

// True when SDL's video driver shows its windows to someone (not offscreen or dummy).
bool real_display();
// True when the environment names an X11 or Wayland display.
bool display_named();

class Window {
public:
    Window(std::string title, ScaleMode mode, Mailbox& mailbox);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window; an empty string on success, else what went wrong.
    std::string open();
    // Runs the event loop until mailbox.stop.
    void run();

private:
    void handle(const SDL_Event& ev);
    void key_down(const SDL_KeyboardEvent& key);
    void text_input(const char* text);
    void send_pending_key();
    void key_up(const SDL_KeyboardEvent& key);
    void release_held_keys();
    void toggle_fullscreen();
    void toggle_pause();
    void take_newest();
    void draw();
    void write_screenshot(const std::vector<std::uint32_t>& window_pixels, int window_w, int window_h);
    void update_title();
    void take_status();
    const Overlay* status_overlay();
    int display_connection_fd() const;  // the X connection, or -1

    std::string title_;
    bool title_recording_ = false;  // what the title says of a recording
    bool title_ended_ = false;      // and of the end of the program
    int status_changes_seen_ = 0;
    std::string status_title_;      // a companion's lines, as last taken from the mailbox
    std::string status_screen_;
    pc::Image status_bar_;          // status_screen_ drawn for status_at_
    Rect status_at_{};
    bool status_bar_stale_ = true;
    Overlay overlay_;
    ScaleMode mode_;
    Mailbox& mailbox_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    pc::Image shown_;                  // the picture on screen, 320x400 or 720x400
    std::vector<bool> changed_rows_;   // rows of shown_ not presented yet
    bool all_changed_ = true;
    bool vsync_ = false;
    std::chrono::nanoseconds refresh_period_{16'666'667};
    std::chrono::steady_clock::time_point last_present_{};
    bool redraw_ = true;
    bool screenshot_due_ = false;
    bool fullscreen_ = false;
    std::set<SDL_Scancode> held_;       // keys whose make code went to the PC
    std::set<SDL_Scancode> swallowed_;  // host keys down: their repeats and release stay here
    SDL_Scancode pending_key_ = SDL_SCANCODE_UNKNOWN;  // a make code held back to the batch's end
    std::vector<std::uint8_t> pending_bytes_;
};

} // namespace frontends::sdl
