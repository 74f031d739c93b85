#include "frontends/browser/browser_frontend.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "frontends/keyboard/keyboard.hpp"
#include "frontends/pacer.hpp"
#include "pc/machine.hpp"
#include "pc/render.hpp"
#include "pc/video.hpp"

// The page's side (web/page/vok.js keeps the functions these call).
// A finished frame stands in memory: RGBA, width x height, the picture of source_width x
// source_height pixels enlarged by whole factors; rows [top, bottom) differ from the frame
// before.
EM_JS(void, vok_page_frame,
      (const std::uint8_t* rgba, int width, int height, int source_width, int source_height, int top, int bottom),
      { Module.vokFrame(rgba, width, height, source_width, source_height, top, bottom); });
// Sleeps ms milliseconds, or less when a key or a change of the page's visibility comes.
EM_JS(void, vok_page_sleep, (double ms), {
    Asyncify.handleSleep(function(wakeUp) { Module.vokSleep(ms, wakeUp); });
});
EM_JS(int, vok_page_hidden, (), { return document.hidden ? 1 : 0; });

namespace frontends {
namespace {

using keyboard::Key;

const pc::Machine* g_machine = nullptr;
int g_factor_x = 1, g_factor_y = 1;  // the page's whole-factor enlargement
bool g_factors_changed = false;
std::deque<std::vector<std::uint8_t>> g_keys;  // set-1 bytes from the page, in order

class PageClock final : public WallClock {
public:
    std::int64_t now_ns() const override { return static_cast<std::int64_t>(emscripten_get_now() * 1e6); }
};

class Browser final : public Frontend {
public:
    explicit Browser(bool virtual_time) : virtual_time_(virtual_time), pacer_(clock_) {}

    bool realtime() const override { return !virtual_time_; }

    void open(pc::Machine& m) override {
        g_machine = &m;
        g_keys.clear();
    }

    void present(const pc::Machine& m) override {
        pc::ChangedRows changes;
        if (g_factors_changed) {
            g_factors_changed = false;
            watcher_.forget();
        }
        const bool changed = watcher_.update(m, changes);
        // Only text pictures stand still: in mode 13h a pause belongs to the animation, whose
        // next frame has to come on time.
        const bool still = !watcher_.content_changed() && !pc::graphics_mode(m);
        unchanged_frames_ = still ? unchanged_frames_ + 1 : 0;
        if (!changed) return;
        // Only the rows that changed are drawn again, and only they go to the canvas.
        const int old_w = image_.width, old_h = image_.height;
        if (changes.known) pc::render_indexed_lines(m, image_, changes.first, changes.last);
        else pc::render_indexed(m, image_);
        std::uint32_t rgba[256];  // the colours as the canvas takes them: R, G, B, A in memory
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t p = image_.colours[static_cast<std::size_t>(i)];
            rgba[i] = 0xFF000000u | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
        }
        const int fx = g_factor_x, fy = g_factor_y;
        const int width = image_.width * fx, height = image_.height * fy;
        const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (!changes.known || image_.width != old_w || image_.height != old_h || rgba_.size() != size)
            changes = pc::ChangedRows{true, 0, image_.height};
        rgba_.resize(size);
        // The sharp half of the window's scaling happens here; the page's canvas stretches
        // the result smoothly to its 4:3 place.
        for (int y = changes.first; y < changes.last; ++y) {
            const std::uint8_t* in = image_.pixels.data() + static_cast<std::size_t>(y) * image_.width;
            std::uint32_t* row = rgba_.data() + static_cast<std::size_t>(y) * fy * width;
            std::uint32_t* out = row;
            if (fx == 1) {
                for (int x = 0; x < image_.width; ++x) out[x] = rgba[in[x]];
            } else {
                for (int x = 0; x < image_.width; ++x)
                    for (int i = 0; i < fx; ++i) *out++ = rgba[in[x]];
            }
            for (int i = 1; i < fy; ++i) std::copy(row, row + width, row + static_cast<std::size_t>(i) * width);
        }
        vok_page_frame(reinterpret_cast<const std::uint8_t*>(rgba_.data()), width, height, image_.width,
                       image_.height, changes.first * fy, changes.last * fy);
    }

    void pump(pc::Machine& m) override {
        while (!g_keys.empty()) {
            m.queue_key(pc::KeyStroke{std::move(g_keys.front())});
            g_keys.pop_front();
        }
    }

    void sleep_until(pc::Machine& m, std::int64_t t_ns) override {
        if (virtual_time_) {
            // As fast as it goes, but the page draws and takes events now and then.
            const std::int64_t now = clock_.now_ns();
            if (now - last_yield_ns_ >= kYieldEveryNs) {
                vok_page_sleep(0);
                last_yield_ns_ = clock_.now_ns();
            }
            return;
        }
        wait_while_hidden();
        pacer_.follow(m.now_ns());  // starts the clock at the first wait
        if (pacer_.let_go_if_behind(t_ns)) return;
        // While the program leaves the picture alone, wake at every 8th retrace only (the
        // cursor's blink changes there); a key ends the wait at once.
        std::int64_t until = t_ns;
        if (unchanged_frames_ >= kIdleFrames && g_keys.empty())
            until = Pacer::batch_end_ns(t_ns, kIdleBatchFrames);
        const double ms = static_cast<double>(pacer_.due_ns(until) - clock_.now_ns()) / 1e6;
        if (ms > 0) vok_page_sleep(ms);
    }

    void close(const pc::Machine&, int) noexcept override { g_machine = nullptr; }

private:
    static constexpr std::int64_t kYieldEveryNs = 12'000'000;
    static constexpr int kIdleFrames = 16;
    static constexpr int kIdleBatchFrames = 8;

    // A hidden page stops the clock; shown again, the run goes on where it stood.
    void wait_while_hidden() {
        if (!vok_page_hidden()) return;
        const std::int64_t hidden_at = clock_.now_ns();
        while (vok_page_hidden()) vok_page_sleep(1000);
        pacer_.shift(clock_.now_ns() - hidden_at);
    }

    bool virtual_time_;
    PageClock clock_;
    Pacer pacer_;
    pc::VideoWatcher watcher_;
    pc::IndexedImage image_;
    std::vector<std::uint32_t> rgba_;
    int unchanged_frames_ = 0;
    std::int64_t last_yield_ns_ = 0;
};

std::optional<Key> key_named(std::string_view code) {
    for (std::size_t i = 1; i < keyboard::kKeyCount; ++i) {
        const Key k = static_cast<Key>(i);
        if (keyboard::name(k) == code) return k;
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<Frontend> make_browser(const FrontendConfig&, bool virtual_time) {
    return std::make_unique<Browser>(virtual_time);
}

const pc::Machine* browser_machine() { return g_machine; }

} // namespace frontends

// The page's canvas enlarges the picture by these whole factors before it smooths it to
// its size (1 to 8 each); the next frame comes at them.
extern "C" EMSCRIPTEN_KEEPALIVE void vok_set_factors(int factor_x, int factor_y) {
    using namespace frontends;
    const int fx = std::clamp(factor_x, 1, 8), fy = std::clamp(factor_y, 1, 8);
    if (fx == g_factor_x && fy == g_factor_y) return;
    g_factor_x = fx;
    g_factor_y = fy;
    g_factors_changed = true;
}

// A key of the page went down or up (KeyboardEvent.code). 1 when it is a key of the PC's
// keyboard (the page then keeps the browser from acting on it), else 0.
extern "C" EMSCRIPTEN_KEEPALIVE int vok_key(const char* code, int down, int ctrl) {
    using namespace frontends;
    const auto key = key_named(code);
    if (!key) return 0;
    if (!g_machine) return 1;
    // Ctrl+Pause is Break; Ctrl+C stops a DOS program the same way here.
    if (down && ctrl && (*key == Key::Pause || *key == Key::KeyC)) {
        g_keys.push_back(keyboard::stroke_bytes(keyboard::kCtrlBreak));
        return 1;
    }
    auto bytes = down ? keyboard::make_bytes(*key) : keyboard::break_bytes(*key);
    if (!bytes.empty()) g_keys.push_back(std::move(bytes));
    return 1;
}
