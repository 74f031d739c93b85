/*
 * Shows the emulated picture through an SDL renderer: the picture is streamed into a texture, only
 * the band of rows marked changed is uploaded, and it is drawn to the window either directly or
 * through an intermediate render-target texture that is first scaled up sharp and then smoothed to
 * the final size. make_gpu_presenter builds the renderer and returns null when it lacks render
 * targets or, unless asked otherwise, when GL draws on the CPU. Source, prescale and overlay
 * textures are created on first use and recreated whenever their size changes; the presenter owns
 * them and the renderer.
 */
#include <cstring>
#include <string>

#include "frontends/sdl/presenter.hpp"

namespace frontends::sdl {
namespace {

// A GL driver that draws on the CPU costs more than the window surface does.
bool software_gl(const SDL_RendererInfo& info) {
    const std::string name = info.name ? info.name : "";
    // Renderers whose name does not start with "opengl" count as software only when named
    // "software".
    if (name.rfind("opengl", 0) != 0) return name == "software";
    using GetString = const unsigned char* (*)(unsigned);
    // glGetString is looked up at run time and queried for the renderer string of the GL in use.
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string) return false;
    const auto* renderer = reinterpret_cast<const char*>(get_string(0x1F01));  // GL_RENDERER
    if (!renderer) return false;
    const std::string r = renderer;
    // The renderer string is matched against names of known CPU rasterisers.
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"}) {
        if (r.find(soft) != std::string::npos) return true;
    }
    return false;
}

class GpuPresenter final : public Presenter {
public:
    GpuPresenter(SDL_Renderer* renderer, bool vsync) : renderer_(renderer), vsync_(vsync) {}
    // Textures belong to the renderer, so they are destroyed before it.
    ~GpuPresenter() override {
        if (overlay_) SDL_DestroyTexture(overlay_);
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        if (source_) SDL_DestroyTexture(source_);
        SDL_DestroyRenderer(renderer_);
    }
    bool vsync() const override { return vsync_; }
    // Nothing is cached between frames beyond the textures, and every present clears and redraws
    // the whole window.
    void invalidate() override {}

    Size output_size() override {
        Size s;
        SDL_GetRendererOutputSize(renderer_, &s.w, &s.h);
        return s;
    }

    void present(const pc::Image& picture, const std::vector<bool>* changed_rows, ScaleMode mode,
                 const Overlay* overlay, std::vector<std::uint32_t>* window_pixels, int& window_w,
                 int& window_h) override {
        if (!source_ || source_w_ != picture.width || source_h_ != picture.height) {
            if (source_) SDL_DestroyTexture(source_);
            source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, picture.width,
                                        picture.height);
            if (!source_) return;
            source_w_ = picture.width;
            source_h_ = picture.height;
            // Forces a full upload below.
            changed_rows = nullptr;  // a new texture holds nothing yet
        }
        // Only the band of rows that changed goes up to the texture.
        int first = 0, last = picture.height;
        // A changed-rows list of the wrong length is ignored and the whole picture is uploaded.
        // Rows 3 and 7 marked give first 3, last 8: one band covering rows 3 to 7.
        if (changed_rows && static_cast<int>(changed_rows->size()) == picture.height) {
            first = last = 0;
            for (int y = 0; y < picture.height; ++y) {
                if (!(*changed_rows)[static_cast<std::size_t>(y)]) continue;
                if (first == last) first = y;
                last = y + 1;
            }
        }
        // With no row marked, first equals last and the texture keeps last frame's pixels.
        if (first < last) {
            const SDL_Rect band{0, first, picture.width, last - first};
            SDL_UpdateTexture(source_, &band, picture.pixels.data() + static_cast<std::size_t>(first) * picture.width,
                              picture.width * 4);
        }

        // The window size is re-read every frame and reported back to the caller.
        SDL_GetRendererOutputSize(renderer_, &window_w, &window_h);
        const ScalePlan plan = plan_scale(mode, source_w_, source_h_, window_w, window_h);
        const SDL_Rect dst{plan.picture.x, plan.picture.y, plan.picture.w, plan.picture.h};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const int pw = plan.prescaled_w(source_w_);
        const int ph = plan.prescaled_h(source_h_);
        // Drawn in one copy when nothing is stretched, nearest-neighbour, or when the prescale
        // size equals the source, linear.
        if (!plan.needs_stretch() || (pw == source_w_ && ph == source_h_)) {
            SDL_SetTextureScaleMode(source_, plan.needs_stretch() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_RenderCopy(renderer_, source_, nullptr, &dst);
        } else {
            // Two passes: nearest-neighbour into the prescaled target, then linear filtering from
            // it to the final rectangle.
            if (!prescaled_ || prescaled_w_ != pw || prescaled_h_ != ph) {
                if (prescaled_) SDL_DestroyTexture(prescaled_);
                prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, pw, ph);
                if (!prescaled_) return;
                SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
                prescaled_w_ = pw;
                prescaled_h_ = ph;
            }
            SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
            SDL_SetRenderTarget(renderer_, prescaled_);
            SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
            // The window must be the target again before the final copy.
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, prescaled_, nullptr, &dst);
        }
        if (overlay && overlay->image) draw_overlay(*overlay);
        if (window_pixels) {
            window_pixels->assign(static_cast<std::size_t>(window_w) * window_h, 0);
            // Read back after the overlay and before presenting, so the pixels match what is
            // shown; on failure the vector is left empty.
            if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, window_pixels->data(),
                                     window_w * 4) != 0) {
                window_pixels->clear();
            }
        }
        SDL_RenderPresent(renderer_);
    }

private:
    // The overlay texture is uploaded only when it is created or when the overlay says it changed.
    void draw_overlay(const Overlay& overlay) {
        const pc::Image& image = *overlay.image;
        if (image.width <= 0 || image.height <= 0) return;
        if (!overlay_ || overlay_w_ != image.width || overlay_h_ != image.height) {
            if (overlay_) SDL_DestroyTexture(overlay_);
            overlay_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, image.width,
                                         image.height);
            if (!overlay_) return;
            SDL_SetTextureScaleMode(overlay_, SDL_ScaleModeNearest);
            overlay_w_ = image.width;
            overlay_h_ = image.height;
            SDL_UpdateTexture(overlay_, nullptr, image.pixels.data(), image.width * 4);
        } else if (overlay.changed) {
            SDL_UpdateTexture(overlay_, nullptr, image.pixels.data(), image.width * 4);
        }
        const SDL_Rect at{overlay.at.x, overlay.at.y, overlay.at.w, overlay.at.h};
        SDL_RenderCopy(renderer_, overlay_, nullptr, &at);
    }

    SDL_Renderer* renderer_;
    bool vsync_;
    SDL_Texture* source_ = nullptr;
    SDL_Texture* prescaled_ = nullptr;
    SDL_Texture* overlay_ = nullptr;
    int overlay_w_ = 0, overlay_h_ = 0;
    int source_w_ = 0, source_h_ = 0, prescaled_w_ = 0, prescaled_h_ = 0;
};

} // namespace

std::unique_ptr<Presenter> make_gpu_presenter(SDL_Window* window, bool even_in_software) {
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) return nullptr;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // Render targets are required for the two-pass scale; software GL is refused unless
    // even_in_software is set.
    if ((software_gl(info) && !even_in_software) || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    // Vsync is reported from the flags the renderer actually has, not from the request.
    return std::make_unique<GpuPresenter>(renderer, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
}

} // namespace frontends::sdl
