/*
 * Turns a true-colour picture into a 256-entry VGA palette and one index per pixel, keeping the
 * colours that reserve lines pin to fixed indices. quantise first gives every pixel that exactly
 * matches a reserved colour that colour's index. It counts the remaining colours into a
 * libimagequant histogram and lets the quantiser choose at most as many colours as free indices
 * remain. It then remaps the picture with the reserved pixels repainted in their nearest chosen
 * colour, and gives the chosen colours to the free indices in ascending order. over_black and
 * fit_picture flatten alpha and resample an RGBA picture. mean_square_error measures a shown
 * picture on the same gamma scale that nearest uses.
 */
#include "tools/packer/quantise.hpp"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "tools/packer/errors.hpp"

namespace packer {
namespace {

// Packs RGB into 24 bits and ignores alpha, e.g. (0x12, 0x34, 0x56) gives 0x123456. Colours are
// matched exactly on this key.
std::uint32_t key(const std::uint8_t* px) {
    return static_cast<std::uint32_t>(px[0]) << 16 | static_cast<std::uint32_t>(px[1]) << 8 | px[2];
}

// One deleter for all four handle types, so Liq<T> frees each handle with its own destroy call on
// every exit, including the throws from check.
struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
template <class T>
using Liq = std::unique_ptr<T, LiqDeleter>;

// Gives messages such as "pic.png: libimagequant could not quantise the picture (error N)".
void check(liq_error e, const std::string& name, const char* what) {
    if (e != LIQ_OK) throw std::runtime_error(name + ": libimagequant could not " + what + " (error " + std::to_string(e) + ")");
}

// liq's sRGB level to its internal gamma, as a fraction of 1.
const std::array<double, 256>& internal_levels() {
    // Built once, on first use. The exponent 0.5499 / 0.45455 is about 1.21, so level 128 gives
    // 0.502^1.21, about 0.434.
    static const std::array<double, 256> lut = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = std::pow(i / 255.0, 0.5499 / 0.45455);
        return t;
    }();
    return lut;
}

// A linear search by squared distance on those levels. On a tie the lower index is kept.
int nearest(const std::vector<Rgb8>& palette, const std::uint8_t* px) {
    const auto& lut = internal_levels();
    int best = 0;
    double best_d = 1e30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const double dr = lut[px[0]] - lut[palette[i].r], dg = lut[px[1]] - lut[palette[i].g], db = lut[px[2]] - lut[palette[i].b];
        const double d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

} // namespace

// Premultiplies each channel by alpha with rounding and makes every pixel opaque. A channel of 200
// at alpha 128 gives (25600 + 127) / 255 = 100.
void over_black(RgbaImage& picture) {
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const unsigned a = picture.rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c) picture.rgba[i + c] = static_cast<std::uint8_t>((picture.rgba[i + c] * a + 127) / 255);
        picture.rgba[i + 3] = 255;
    }
}

// "contain" takes the larger scale, so the whole source fits and bars appear. "cover" takes the
// smaller, so the source fills the frame and is cropped. Any other mode stretches each axis on its
// own.
RgbaImage fit_picture(const RgbaImage& in, const std::string& mode, int width, int height) {
    const double sx = static_cast<double>(in.width) / width, sy = static_cast<double>(in.height) / height;
    // Source pixels per pixel of the result, and where the result's left and top edges fall.
    double kx = sx, ky = sy;
    if (mode == "contain") kx = ky = std::max(sx, sy);
    else if (mode == "cover") kx = ky = std::min(sx, sy);
    // This centres the window. Fitting 640 x 480 into 320 x 200 with contain gives k = 2.4 and ox
    // = (640 - 768) / 2 = -64, so about 27 black columns lie on each side.
    const double ox = (in.width - width * kx) / 2, oy = (in.height - height * ky) / 2;
    RgbaImage out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    for (int ty = 0; ty < height; ++ty) {
        const double y0 = oy + ty * ky, y1 = y0 + ky;
        for (int tx = 0; tx < width; ++tx) {
            const double x0 = ox + tx * kx, x1 = x0 + kx;
            double sum[3] = {0, 0, 0};
            // A box filter: each source pixel adds its channels weighted by the area it shares
            // with the result pixel's box, with the loops clipped to the source.
            for (int y = std::max(0, static_cast<int>(std::floor(y0))); y < std::min(in.height, static_cast<int>(std::ceil(y1))); ++y) {
                const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                if (wy <= 0) continue;
                for (int x = std::max(0, static_cast<int>(std::floor(x0))); x < std::min(in.width, static_cast<int>(std::ceil(x1))); ++x) {
                    const double w = wy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
                    if (w <= 0) continue;
                    const std::uint8_t* px = &in.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(in.width) + static_cast<std::size_t>(x)) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += w * px[c];
                }
            }
            // What lies outside the source (contain's bars) counts as black.
            std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) + static_cast<std::size_t>(tx)) * 4];
            // Divides by the whole box area kx * ky rather than the summed weights, so the part
            // outside the source adds zero. The source's alpha is not used.
            for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c] / (kx * ky)), 0L, 255L));
            o[3] = 255;
        }
    }
    return out;
}

double mean_square_error(const RgbaImage& picture, const std::vector<std::uint8_t>& shown) {
    const auto& lut = internal_levels();
    const std::size_t n = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    // Returns -1 when the picture is empty or either buffer disagrees with its size. shown holds 3
    // bytes a pixel.
    if (n == 0 || shown.size() != n * 3 || picture.rgba.size() != n * 4) return -1;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            const double d = lut[picture.rgba[i * 4 + c]] - lut[shown[i * 3 + c]];
            sum += d * d;
        }
    // The mean over pixels of the summed squared channel differences. A difference of 0.01 in
    // every channel of every pixel gives 0.0003 * 65536 / 6, about 3.3.
    return sum / static_cast<double>(n) * 65536.0 / 6.0;
}

Quantised quantise(const RgbaImage& picture, const std::vector<ReservedColours>& reserved, double dither,
                   const std::string& name) {
    const std::size_t n = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    Quantised q;
    // All pixels start at index 0, and each one is overwritten below unless the function returns
    // early.
    q.pixels.assign(n, 0);

    // The reserved indices, and the index of each reserved colour (its first where it stands twice).
    std::array<bool, 256> taken{};
    std::unordered_map<std::uint32_t, int> reserved_index;
    for (const ReservedColours& r : reserved)
        for (std::size_t i = 0; i < r.colours.size(); ++i) {
            const int index = r.first + static_cast<int>(i);
            const Rgb8 c = r.colours[i];
            taken[static_cast<std::size_t>(index)] = true;
            // Reserved colours are stored as 6-bit DAC levels: 255 becomes 63, and 128 becomes
            // (8064 + 127) / 255 = 32.
            q.palette[static_cast<std::size_t>(index) * 3] = dac8_to_6(c.r);
            q.palette[static_cast<std::size_t>(index) * 3 + 1] = dac8_to_6(c.g);
            q.palette[static_cast<std::size_t>(index) * 3 + 2] = dac8_to_6(c.b);
            const std::uint8_t px[3] = {c.r, c.g, c.b};
            reserved_index.emplace(key(px), index);
        }
    std::vector<int> free_indices;
    for (int i = 0; i < 256; ++i)
        if (!taken[static_cast<std::size_t>(i)]) free_indices.push_back(i);

    // Pixels in a reserved colour take its index; the others are counted for the quantiser.
    std::vector<int> fixed(n, -1);
    std::unordered_map<std::uint32_t, unsigned> counts;
    std::size_t first_free_pixel = n;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* px = &picture.rgba[i * 4];
        // An exact RGB match with a reserved colour; alpha plays no part.
        if (auto it = reserved_index.find(key(px)); it != reserved_index.end()) {
            fixed[i] = it->second;
            q.pixels[i] = static_cast<std::uint8_t>(it->second);
        } else {
            ++counts[key(px)];
            // Keeps the lowest unreserved pixel, which is named in the error below.
            first_free_pixel = std::min(first_free_pixel, i);
        }
    }
    // When every pixel is reserved, no quantiser runs and colours and the errors keep their
    // defaults.
    if (counts.empty()) return q;
    if (free_indices.empty()) {
        const std::uint8_t* px = &picture.rgba[first_free_pixel * 4];
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", px[0], px[1], px[2]);
        // Pixel 1000 of a 320-wide picture is reported as (40, 3).
        fail(name + ": the pixel at (" + std::to_string(first_free_pixel % static_cast<std::size_t>(picture.width)) + ", " +
             std::to_string(first_free_pixel / static_cast<std::size_t>(picture.width)) + ") is " + colour +
             ", which no reserved colour gives, and the reserves hold all 256 colours");
    }

    Liq<liq_attr> attr(liq_attr_create());
    if (!attr) throw std::runtime_error(name + ": out of memory");
    // At least 2 colours are asked for; a single free index takes the first of them.
    check(liq_set_max_colors(attr.get(), std::max(2, static_cast<int>(free_indices.size()))), name, "set the colours");
    // The DAC shows 6 bits a channel: the palette is chosen on that grid.
    check(liq_set_min_posterization(attr.get(), 2), name, "set the posterization");
    Liq<liq_histogram> hist(liq_histogram_create(attr.get()));
    if (!hist) throw std::runtime_error(name + ": out of memory");
    std::vector<liq_histogram_entry> entries;
    entries.reserve(counts.size());
    // Each distinct colour goes in once, with its pixel count and full alpha.
    for (const auto& [k, count] : counts)
        entries.push_back({{static_cast<unsigned char>(k >> 16), static_cast<unsigned char>(k >> 8), static_cast<unsigned char>(k), 255}, count});
    check(liq_histogram_add_colors(hist.get(), attr.get(), entries.data(), static_cast<int>(entries.size()), 0), name,
          "count the colours");
    liq_result* raw_result = nullptr;
    check(liq_histogram_quantize(hist.get(), attr.get(), &raw_result), name, "quantise the picture");
    Liq<liq_result> result(raw_result);
    check(liq_set_dithering_level(result.get(), static_cast<float>(dither)), name, "set the dithering");

    // The remap sees reserved pixels in the nearest chosen colour: no error of theirs is
    // diffused into the pixels around them.
    const liq_palette* chosen = liq_get_palette(result.get());
    std::vector<Rgb8> palette;
    for (unsigned i = 0; i < chosen->count; ++i) palette.push_back({chosen->entries[i].r, chosen->entries[i].g, chosen->entries[i].b});
    // The remap works on a copy; only the reserved pixels in it are repainted.
    std::vector<std::uint8_t> bitmap = picture.rgba;
    std::unordered_map<std::uint32_t, int> nearest_of;
    for (std::size_t i = 0; i < n; ++i) {
        if (fixed[i] < 0) continue;
        std::uint8_t* px = &bitmap[i * 4];
        // The nearest colour is looked up once for each distinct reserved colour and reused for
        // its other pixels.
        auto [it, added] = nearest_of.emplace(key(px), 0);
        if (added) it->second = nearest(palette, px);
        const Rgb8 c = palette[static_cast<std::size_t>(it->second)];
        px[0] = c.r;
        px[1] = c.g;
        px[2] = c.b;
        px[3] = 255;
    }
    Liq<liq_image> image(liq_image_create_rgba(attr.get(), bitmap.data(), picture.width, picture.height, 0));
    if (!image) throw std::runtime_error(name + ": libimagequant could not take the picture");
    std::vector<std::uint8_t> remapped(n);
    check(liq_write_remapped_image(result.get(), image.get(), remapped.data(), remapped.size()), name, "remap the picture");
    chosen = liq_get_palette(result.get());  // final after the remap
    // Never more colours than free indices. The k-th chosen colour goes to the k-th free index, so
    // with reserves on 0 to 15 the first chosen colour lands at 16.
    q.colours = static_cast<int>(std::min<std::size_t>(chosen->count, free_indices.size()));
    for (int k = 0; k < q.colours; ++k) {
        const std::size_t index = static_cast<std::size_t>(free_indices[static_cast<std::size_t>(k)]);
        q.palette[index * 3] = dac8_to_6(chosen->entries[k].r);
        q.palette[index * 3 + 1] = dac8_to_6(chosen->entries[k].g);
        q.palette[index * 3 + 2] = dac8_to_6(chosen->entries[k].b);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (fixed[i] < 0)
            q.pixels[i] = static_cast<std::uint8_t>(free_indices[std::min<std::size_t>(remapped[i], static_cast<std::size_t>(q.colours - 1))]);
    q.quantiser_error = liq_get_quantization_error(result.get());
    q.remapping_error = liq_get_remapping_error(result.get());
    return q;
}

} // namespace packer
