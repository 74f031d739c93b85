// The data image check and the engine: an image that check_image accepts plays headless to
// its end inside its three blocks, and a key ends it within a bounded number of frames.
//
// The input is laid over the built-in image (bytes past the end of the input stay as shipped):
//   byte 0             Esc is typed at frame 2 x this value
//   bytes 1..30328     IntroData, in this order of its byte ranges, settings first:
//                        20086..20088   FadeOutSteps, FadeInSteps, unused byte
//                        20857..30327   effect state, end message, tile tables, effects,
//                                       colour ranges, scroller, glyph offsets, scroll text,
//                                       end screen
//                        0..47          reserved, ident text, TextIndex, ShiftCount
//                        48..20085      scroll buffer, fade and target palettes
//                        20089..20856   current palette
//   bytes 30329..31096 the picture palette
// The font picture and the picture's pixels stay as shipped.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "pc/machine.hpp"
#include "pc/pc.hpp"
#include "vgaintro/data/builtin.hpp"
#include "vgaintro/data/layout.hpp"
#include "vgaintro/data/validate.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"

namespace {

namespace L = vgaintro::layout;

struct ByteRange {
    std::size_t begin, end;
};
constexpr ByteRange kIntroOrder[] = {
    {20'086, 20'089}, {20'857, L::intro::kSize}, {0, 48}, {48, 20'086}, {20'089, 20'857},
};

// The longest show that a key ends: a 256-step pre-fade, a slide-in of 1 line a frame
// (about 403 frames), one show frame and a slide-out of 1 line a frame (about 403 frames).
// Anything longer than this after the key is a hang.
constexpr std::uint64_t kFramesAfterKey = 1'200;

// Free memory around the three blocks (linear addresses), filled with a pattern before each
// run: the engine must leave it alone.
struct Guard {
    std::uint32_t begin, end;
};
constexpr Guard kGuards[] = {
    {0x10000 + L::font::kSize, 0x20000},
    {0x20000 + L::intro::kSize, 0x28000},
    {0x28000 + L::picture::kSize, 0x9FC00},
};
std::uint8_t guard_byte(std::uint32_t a) { return static_cast<std::uint8_t>(a * 13 + 7); }

struct Hang {};

// Types Esc at the chosen frame and stops a run that goes on too long after it.
class KeyAtFrame final : public pc::Host {
public:
    explicit KeyAtFrame(std::uint64_t key_frame) : key_frame_(key_frame) {}
    void pass_time(pc::Machine& m, std::int64_t) override {
        if (!typed_ && m.frames() >= key_frame_) {
            m.queue_key(pc::KeyStroke{{0x01, 0x81}});
            typed_ = true;
        }
        if (m.frames() > key_frame_ + kFramesAfterKey) throw Hang{};
    }
    void frame(pc::Machine&) override {}

private:
    std::uint64_t key_frame_;
    bool typed_ = false;
};

std::vector<std::uint8_t> copy(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> shipped_intro = copy(vgaintro::data::builtin_intro_data());
    static std::vector<std::uint8_t> picture = copy(vgaintro::data::builtin_picture());
    static std::vector<std::uint8_t> guard_pattern = [] {
        std::vector<std::uint8_t> p(pc::Machine::kMemorySize);
        for (const Guard& g : kGuards)
            for (std::uint32_t a = g.begin; a < g.end; ++a) p[a] = guard_byte(a);
        return p;
    }();
    static pc::Machine machine;
    const auto font = vgaintro::data::builtin_font();
    if (size == 0) return 0;

    const std::uint64_t key_frame = 2u * data[0];
    std::vector<std::uint8_t> intro = shipped_intro;
    std::size_t at = 1;
    for (const ByteRange& r : kIntroOrder)
        for (std::size_t i = r.begin; i < r.end && at < size; ++i) intro[i] = data[at++];
    std::uint8_t* palette = picture.data() + L::picture::PicturePalette.offset;
    const auto shipped_palette = vgaintro::data::builtin_picture().subspan(L::picture::PicturePalette.offset, L::kPaletteBytes);
    std::memcpy(palette, shipped_palette.data(), L::kPaletteBytes);
    for (std::size_t i = 0; i < L::kPaletteBytes && at < size; ++i) palette[i] = data[at++];

    if (auto problem = vgaintro::data::check_image(font, intro, picture)) {
        fuzz::require_one_line(*problem, "check_image");
        return 0;
    }

    machine.reset();
    pc::Machine::Binding binding(machine);
    vgaintro::LoadImage(font, intro, picture);
    for (const Guard& g : kGuards)
        std::memcpy(machine.memory() + g.begin, guard_pattern.data() + g.begin, g.end - g.begin);
    KeyAtFrame host(key_frame);
    machine.set_host(&host);
    int exit_code = -1;
    try {
        vgaintro::RunIntro();
    } catch (const pc::Terminated& t) {
        exit_code = t.exit_code;
    } catch (const Hang&) {
        fuzz::fail("an accepted image did not end within " + std::to_string(kFramesAfterKey) +
                   " frames after Esc at frame " + std::to_string(key_frame));
    } catch (const std::exception& e) {
        fuzz::fail(std::string("an accepted image stopped the engine: ") + e.what());
    }
    machine.set_host(nullptr);

    fuzz::require(exit_code == 0, "the intro ends with exit code 0");
    fuzz::require(machine.video_mode() == 3, "the intro ends in text mode 3");
    fuzz::require(std::memcmp(machine.memory() + 0x10000, font.data(), font.size()) == 0,
                  "the font picture is left unchanged");
    fuzz::require(std::memcmp(machine.memory() + 0x28000, picture.data(), picture.size()) == 0,
                  "the picture block is left unchanged");
    for (const Guard& g : kGuards)
        fuzz::require(std::memcmp(machine.memory() + g.begin, guard_pattern.data() + g.begin, g.end - g.begin) == 0,
                      "the memory around the blocks is left unchanged");
    return 0;
}
