#pragma once
// Puts a rendered picture into the window. Two ways:
//   GPU:     SDL renderer with vsync; the rows that changed go up to a texture, a target
//            texture holds the whole-factor enlargement and the GPU stretches it smoothly.
//   surface: no GPU (a virtual X server, a software GL): the window surface, filled by
//            SharpScaler with only the rows that changed.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/sdl/scaling.hpp"
#include "pc/render.hpp"

namespace frontends::sdl {

// Something drawn over the scaled picture at the window's own resolution (the status bar):
// the image at a place in window pixels, inside the window.
struct Overlay {
    const pc::Image* image = nullptr;
    Rect at;
    bool changed = false;  // the image differs from the one of the previous call
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // True when presenting waits for the monitor's vertical blank.
    virtual bool vsync() const = 0;
    // Shows the picture; changed_rows marks the rows that differ from the previous call's
    // picture (null: any may).
    // With overlay, draws it over the picture (null: nothing over the picture).
    // With window_pixels, also returns what the window shows.
    virtual void present(const pc::Image& picture, const std::vector<bool>* changed_rows, ScaleMode mode,
                         const Overlay* overlay, std::vector<std::uint32_t>* window_pixels, int& window_w,
                         int& window_h) = 0;
    // The size of what present() draws into, in pixels.
    virtual Size output_size() = 0;
    // The window was resized or exposed: the next present redraws everything.
    virtual void invalidate() = 0;
};

// A GPU renderer with vsync, or nullptr when only a software rasteriser is there (unless
// even_in_software).
std::unique_ptr<Presenter> make_gpu_presenter(SDL_Window* window, bool even_in_software = false);
std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window);

} // namespace frontends::sdl
