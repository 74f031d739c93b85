/*
 * Builds the two DAC palettes that the mode set loads, each once on first use, and keeps each in a
 * function-local static so that later calls return the same array. The EGA table comes from the
 * bits of each index. The 256-entry table is laid out as 16 fixed colours, 16 greys, then nine
 * rings of 24 hues, each written by ring from one five-level row.
 */
#include "pc/palettes.hpp"

#include <cstdint>

namespace pc {
namespace {

std::array<Rgb6, 64> make_ega() {
    std::array<Rgb6, 64> p{};
    for (int i = 0; i < 64; ++i) {
        auto level = [i](int hi_bit, int lo_bit) {
            // Each channel is 42 for its high bit plus 21 for its low bit: index 3Fh gives
            // 63,63,63, and index 14h (bits 2 and 4) gives red 42, green 21, blue 0.
            return static_cast<std::uint8_t>(((i >> hi_bit) & 1) * 42 + ((i >> lo_bit) & 1) * 21);
        };
        p[static_cast<std::size_t>(i)] = {level(2, 5), level(1, 4), level(0, 3)};
    }
    return p;
}

// One ring of 24 hues from five levels lo..hi: blue -> magenta -> red -> yellow -> green -> cyan.
void ring(std::array<Rgb6, 256>& p, int first, const std::uint8_t (&v)[5]) {
    const std::uint8_t lo = v[0], hi = v[4];
    int n = first;
    // The ring is six sweeps of four entries, each starting where the previous one stopped. The
    // falling sweeps run k from 4 down to 1, so no entry repeats. With levels 0,16,31,47,63 the
    // ring opens 0,0,63 then 16,0,63, its fifth entry is 63,0,63, and it ends at 0,16,63.
    for (int k = 0; k < 4; ++k) p[static_cast<std::size_t>(n++)] = {v[k], lo, hi};      // R rises
    for (int k = 4; k > 0; --k) p[static_cast<std::size_t>(n++)] = {hi, lo, v[k]};      // B falls
    for (int k = 0; k < 4; ++k) p[static_cast<std::size_t>(n++)] = {hi, v[k], lo};      // G rises
    for (int k = 4; k > 0; --k) p[static_cast<std::size_t>(n++)] = {v[k], hi, lo};      // R falls
    for (int k = 0; k < 4; ++k) p[static_cast<std::size_t>(n++)] = {lo, hi, v[k]};      // B rises
    for (int k = 4; k > 0; --k) p[static_cast<std::size_t>(n++)] = {lo, v[k], hi};      // G falls
}

std::array<Rgb6, 256> make_vga() {
    std::array<Rgb6, 256> p{};
    static constexpr std::uint8_t cga[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(i)] = {cga[i][0], cga[i][1], cga[i][2]};
    static constexpr std::uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(16 + i)] = {grey[i], grey[i], grey[i]};
    static constexpr std::uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // The nine rings start at entry 32, 24 entries apart, and fill entries 32 to 247.
    for (int r = 0; r < 9; ++r) ring(p, 32 + 24 * r, levels[r]);
    return p;  // 248..255 stay black
}

} // namespace

const std::array<Rgb6, 64>& ega_palette() {
    static const auto p = make_ega();
    return p;
}

const std::array<Rgb6, 256>& vga_default_palette() {
    static const auto p = make_vga();
    return p;
}

} // namespace pc
