/*
 * Presents the picture through the window's software surface. SharpScaler keeps the scaled picture
 * in frame_ and reports the bands it redid, the overlay is composed over a copy of its rows in
 * overlaid_, and only the rows marked for pushing are converted to the surface's format and sent
 * with SDL_UpdateWindowSurfaceRects. overlay_at_ remembers where the overlay was last drawn, so
 * its old rows are pushed again when it moves, changes or goes. invalidate resets the scaler and
 * that position.
 */
#include <algorithm>

#include "frontends/sdl/presenter.hpp"
#include "frontends/sdl/scaler.hpp"

namespace frontends::sdl {
namespace {

class SurfacePresenter final : public Presenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    // Surface updates are not tied to the display's refresh.
    bool vsync() const override { return false; }
    void invalidate() override {
        scaler_.invalidate();
        overlay_at_ = Rect{};
    }

    Size output_size() override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        return surface ? Size{surface->w, surface->h} : Size{};
    }

    void present(const pc::Image& picture, const std::vector<bool>* changed_rows, ScaleMode mode,
                 const Overlay* overlay, std::vector<std::uint32_t>* window_pixels, int& window_w,
                 int& window_h) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        // Without a surface nothing is drawn, and window_w and window_h keep the caller's values.
        if (!surface) return;
        window_w = surface->w;
        window_h = surface->h;
        const ScalePlan plan = plan_scale(mode, picture.width, picture.height, window_w, window_h);
        // frame_ keeps the scaled picture alone (the scaler redoes only what changed in it);
        // the overlay goes over a copy of the rows it covers.
        const auto bands = scaler_.scale(picture.pixels, changed_rows, picture.width,
                                         picture.height, plan, frame_, window_w, window_h);
        std::vector<bool> push(static_cast<std::size_t>(window_h), false);
        auto mark = [&](int first, int last) {
            for (int y = std::max(first, 0); y < std::min(last, window_h); ++y) push[static_cast<std::size_t>(y)] = true;
        };
        for (const auto& band : bands) mark(band.first, band.last);
        Rect at = overlay && overlay->image ? overlay->at : Rect{};
        // The overlay is clipped to the window's right and bottom edges; one starting left of or
        // above the window, or clipped to nothing, counts as none.
        at.w = std::min(at.w, window_w - at.x);
        at.h = std::min(at.h, window_h - at.y);
        const bool has_overlay = at.x >= 0 && at.y >= 0 && at.w > 0 && at.h > 0;
        if (!has_overlay) at = Rect{};
        // When the overlay moved, appeared, vanished or has a new image, its old rows are pushed
        // again from frame_ and its new rows with it drawn in; an unchanged overlay adds no rows.
        if (!(at == overlay_at_) || (has_overlay && overlay->changed)) {
            mark(overlay_at_.y, overlay_at_.y + overlay_at_.h);  // what it covered comes back
            mark(at.y, at.y + at.h);
        }
        overlay_at_ = at;
        // It is composed every frame, so picture changes under it show through its uncovered
        // parts.
        if (has_overlay) compose_overlay(*overlay->image, at, window_w);

        // Runs of rows to push, each from the picture or from the rows with the overlay.
        auto in_overlay = [&](int y) { return has_overlay && y >= at.y && y < at.y + at.h; };
        auto row_of = [&](int y) {
            return in_overlay(y) ? &overlaid_[static_cast<std::size_t>(y - at.y) * window_w]
                                 : &frame_[static_cast<std::size_t>(y) * window_w];
        };
        std::vector<SDL_Rect> rects;
        for (int y = 0; y < window_h;) {
            if (!push[static_cast<std::size_t>(y)]) {
                ++y;
                continue;
            }
            int end = y + 1;
            while (end < window_h && push[static_cast<std::size_t>(end)] && in_overlay(end) == in_overlay(y)) ++end;
            auto* dst = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
            // The source rows are RGB888, window_w * 4 bytes apart; SDL converts them straight
            // into the surface at its own format and pitch.
            SDL_ConvertPixels(window_w, end - y, SDL_PIXELFORMAT_RGB888, row_of(y), window_w * 4,
                              surface->format->format, dst, surface->pitch);
            rects.push_back(SDL_Rect{0, y, window_w, end - y});
            y = end;
        }
        if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        // The caller gets the whole window as shown: the scaled picture with the overlay's rows
        // copied over it.
        if (window_pixels) {
            *window_pixels = frame_;
            if (has_overlay)
                std::copy(overlaid_.begin(), overlaid_.end(),
                          window_pixels->begin() + static_cast<std::ptrdiff_t>(at.y) * window_w);
        }
    }

private:
    // overlaid_: the rows of frame_ that the overlay covers, with it drawn over them.
    // at lies inside the window.
    void compose_overlay(const pc::Image& image, const Rect& at, int window_w) {
        // Starting from frame_'s rows keeps the columns beside the overlay equal to the picture.
        overlaid_.assign(frame_.begin() + static_cast<std::ptrdiff_t>(at.y) * window_w,
                         frame_.begin() + static_cast<std::ptrdiff_t>(at.y + at.h) * window_w);
        // An image larger than at is cut off; a smaller one leaves the picture showing in the rest
        // of at.
        const int w = std::min(at.w, image.width);
        for (int y = 0; y < std::min(at.h, image.height); ++y) {
            const std::uint32_t* src = &image.pixels[static_cast<std::size_t>(y) * image.width];
            std::copy(src, src + w, &overlaid_[static_cast<std::size_t>(y) * window_w + at.x]);
        }
    }

    SDL_Window* window_;
    SharpScaler scaler_;
    std::vector<std::uint32_t> frame_;
    std::vector<std::uint32_t> overlaid_;
    Rect overlay_at_{};  // where the overlay was drawn last (w 0: nowhere)
};

} // namespace

// The presenter keeps the window pointer but does not own it.
std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window) {
    return std::make_unique<SurfacePresenter>(window);
}

} // namespace frontends::sdl
