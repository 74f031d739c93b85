#include "frontends/sdl/presenter.hpp"
#include "frontends/sdl/scaler.hpp"

namespace frontends::sdl {
namespace {

class SurfacePresenter final : public Presenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    bool vsync() const override { return false; }
    void invalidate() override { scaler_.invalidate(); }

    void present(const pc::Image& picture, const std::vector<bool>* changed_rows, ScaleMode mode,
                 std::vector<std::uint32_t>* window_pixels, int& window_w, int& window_h) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        window_w = surface->w;
        window_h = surface->h;
        const ScalePlan plan = plan_scale(mode, picture.width, picture.height, window_w, window_h);
        const auto bands = scaler_.scale(picture.pixels, changed_rows, picture.width,
                                         picture.height, plan, frame_, window_w, window_h);
        std::vector<SDL_Rect> rects;
        for (const auto& band : bands) {
            const int rows = band.last - band.first;
            auto* dst = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(band.first) * surface->pitch;
            SDL_ConvertPixels(window_w, rows, SDL_PIXELFORMAT_RGB888, &frame_[static_cast<std::size_t>(band.first) * window_w],
                              window_w * 4, surface->format->format, dst, surface->pitch);
            rects.push_back(SDL_Rect{0, band.first, window_w, rows});
        }
        if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        if (window_pixels) *window_pixels = frame_;
    }

private:
    SDL_Window* window_;
    SharpScaler scaler_;
    std::vector<std::uint32_t> frame_;
};

} // namespace

std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window) {
    return std::make_unique<SurfacePresenter>(window);
}

} // namespace frontends::sdl
