#pragma once
// The intro's data image: three blocks of fixed layout.
//
//   FontPicture   64,000 bytes: a 320-pixel-wide picture, one palette index per pixel
//   IntroData     30,328 bytes: settings, scroll text, end screen and all working state
//   PictureBlock  64,784 bytes: 16-byte lead-in, 768-byte palette, 320x200 pixels
//
// Every field is declared once here with its offset and type; code reaches fields by name
// through Ref (get/set/ptr). Multi-byte fields are little-endian on every host.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace vgaintro::layout {

// --- field descriptors -----------------------------------------------------------------
template <class T>
struct Scalar {  // T is std::uint8_t, std::uint16_t or std::int16_t
    std::size_t offset;
    static constexpr std::size_t size = sizeof(T);
};
template <class T, std::size_t N>
struct Array {  // N little-endian elements of T
    std::size_t offset;
    static constexpr std::size_t count = N;
    static constexpr std::size_t size = N * sizeof(T);
};
template <std::size_t N>
struct Bytes {  // N raw bytes
    std::size_t offset;
    static constexpr std::size_t size = N;
};

inline constexpr std::size_t kPaletteBytes = 768;  // 256 colours x (r, g, b), 6 bits each
inline constexpr std::size_t kScreenWidth = 320;
inline constexpr std::size_t kScreenBytes = 64'000;  // 320 x 200 mode 13h frame buffer
inline constexpr std::size_t kMaxRanges = 20;
inline constexpr std::size_t kTileCount = 160;      // 16 columns x 10 rows of 20x20 tiles

// --- FontPicture ------------------------------------------------------------------------
namespace font {
inline constexpr std::size_t kSize = 64'000;
inline constexpr Bytes<kSize> Pixels{0};
} // namespace font

// --- PictureBlock -----------------------------------------------------------------------
namespace picture {
inline constexpr std::size_t kSize = 64'784;
inline constexpr Bytes<16> LeadIn{0};
inline constexpr Bytes<kPaletteBytes> PicturePalette{16};
inline constexpr Bytes<kScreenBytes> PicturePixels{784};
} // namespace picture

// --- IntroData --------------------------------------------------------------------------
namespace intro {
inline constexpr std::size_t kSize = 30'328;
inline constexpr std::size_t kScrollBufferBytes = 18'500;
inline constexpr std::size_t kScrollTextBytes = 4'000;
inline constexpr std::size_t kEndScreenBytes = 4'000;

inline constexpr Bytes<11> Reserved0{0};
inline constexpr Bytes<32> IdentText{11};
inline constexpr Scalar<std::uint16_t> TextIndex{43};
inline constexpr Bytes<2> Unused45{45};
inline constexpr Scalar<std::uint8_t> ShiftCount{47};
inline constexpr Bytes<kScrollBufferBytes> ScrollBuffer{48};
inline constexpr Bytes<2> Unused18548{18'548};
inline constexpr Bytes<kPaletteBytes> FadePalette{18'550};
inline constexpr Bytes<kPaletteBytes> TargetPalette{19'318};
inline constexpr Scalar<std::uint8_t> FadeOutSteps{20'086};
inline constexpr Scalar<std::uint8_t> FadeInSteps{20'087};
inline constexpr Bytes<1> Unused20088{20'088};
inline constexpr Bytes<kPaletteBytes> CurrentPalette{20'089};
inline constexpr Scalar<std::uint16_t> TileIndex{20'857};
inline constexpr Scalar<std::uint8_t> TileMode{20'859};
inline constexpr Array<std::uint16_t, kMaxRanges> RangeCountdown{20'860};
inline constexpr Scalar<std::uint16_t> CopyFromByte{20'900};
inline constexpr Scalar<std::uint16_t> CopyEndByte{20'902};
inline constexpr Scalar<std::uint16_t> CopyToByte{20'904};
inline constexpr Scalar<std::uint16_t> CopyBytes{20'906};
inline constexpr Scalar<std::uint16_t> CopyToColour{20'908};
inline constexpr Scalar<std::int16_t> SlidePosition{20'910};
inline constexpr Bytes<315> Filler{20'912};
inline constexpr Bytes<50> EndMessage{21'227};
inline constexpr Bytes<kTileCount> EntryTiles{21'277};
inline constexpr Bytes<kTileCount> ExitTiles{21'437};
inline constexpr Scalar<std::uint8_t> PreEffect{21'597};
inline constexpr Scalar<std::uint8_t> EntryEffect{21'598};
inline constexpr Scalar<std::uint8_t> ExitEffect{21'599};
inline constexpr Scalar<std::uint16_t> SlideInStep{21'600};
inline constexpr Scalar<std::uint16_t> SlideOutStep{21'602};
inline constexpr Scalar<std::int16_t> LastRange{21'604};
inline constexpr Array<std::uint16_t, kMaxRanges> RangeFirst{21'606};
inline constexpr Array<std::uint16_t, kMaxRanges> RangeStartByte{21'646};
inline constexpr Array<std::uint16_t, kMaxRanges> RangeEndByte{21'686};
inline constexpr Array<std::uint16_t, kMaxRanges> RangeBytes{21'726};
inline constexpr Array<std::uint16_t, kMaxRanges> RangeDelay{21'766};
inline constexpr Scalar<std::uint16_t> ScrollHeight{21'806};
inline constexpr Scalar<std::uint16_t> GlyphWidth{21'808};
inline constexpr Array<std::uint16_t, 256> GlyphOffsets{21'810};
inline constexpr Scalar<std::uint16_t> ScrollWindowOffset{22'322};
inline constexpr Scalar<std::int16_t> ScrollSpeed{22'324};
inline constexpr Bytes<kScrollTextBytes> ScrollText{22'326};
inline constexpr Scalar<std::uint16_t> EndScreenLength{26'326};
inline constexpr Bytes<kEndScreenBytes> EndScreen{26'328};

// Every field in block order: each begins where the one before it ends, and the last ends
// at the end of the block. This holds the widths against the offsets above.
inline constexpr std::size_t kFieldsInOrder[][2] = {
    {Reserved0.offset, Reserved0.size}, {IdentText.offset, IdentText.size},
    {TextIndex.offset, TextIndex.size}, {Unused45.offset, Unused45.size},
    {ShiftCount.offset, ShiftCount.size}, {ScrollBuffer.offset, ScrollBuffer.size},
    {Unused18548.offset, Unused18548.size}, {FadePalette.offset, FadePalette.size},
    {TargetPalette.offset, TargetPalette.size}, {FadeOutSteps.offset, FadeOutSteps.size},
    {FadeInSteps.offset, FadeInSteps.size}, {Unused20088.offset, Unused20088.size},
    {CurrentPalette.offset, CurrentPalette.size}, {TileIndex.offset, TileIndex.size},
    {TileMode.offset, TileMode.size}, {RangeCountdown.offset, RangeCountdown.size},
    {CopyFromByte.offset, CopyFromByte.size}, {CopyEndByte.offset, CopyEndByte.size},
    {CopyToByte.offset, CopyToByte.size}, {CopyBytes.offset, CopyBytes.size},
    {CopyToColour.offset, CopyToColour.size}, {SlidePosition.offset, SlidePosition.size},
    {Filler.offset, Filler.size}, {EndMessage.offset, EndMessage.size},
    {EntryTiles.offset, EntryTiles.size}, {ExitTiles.offset, ExitTiles.size},
    {PreEffect.offset, PreEffect.size}, {EntryEffect.offset, EntryEffect.size},
    {ExitEffect.offset, ExitEffect.size}, {SlideInStep.offset, SlideInStep.size},
    {SlideOutStep.offset, SlideOutStep.size}, {LastRange.offset, LastRange.size},
    {RangeFirst.offset, RangeFirst.size}, {RangeStartByte.offset, RangeStartByte.size},
    {RangeEndByte.offset, RangeEndByte.size}, {RangeBytes.offset, RangeBytes.size},
    {RangeDelay.offset, RangeDelay.size}, {ScrollHeight.offset, ScrollHeight.size},
    {GlyphWidth.offset, GlyphWidth.size}, {GlyphOffsets.offset, GlyphOffsets.size},
    {ScrollWindowOffset.offset, ScrollWindowOffset.size}, {ScrollSpeed.offset, ScrollSpeed.size},
    {ScrollText.offset, ScrollText.size}, {EndScreenLength.offset, EndScreenLength.size},
    {EndScreen.offset, EndScreen.size},
};

constexpr bool fields_are_contiguous() {
    std::size_t end = 0;
    for (const auto& f : kFieldsInOrder) {
        if (f[0] != end) return false;
        end = f[0] + f[1];
    }
    return end == kSize;
}
static_assert(fields_are_contiguous(), "IntroData fields must tile the block without gaps");
} // namespace intro

static_assert(picture::PicturePixels.offset + picture::PicturePixels.size == picture::kSize);
static_assert(picture::LeadIn.size == picture::PicturePalette.offset);
static_assert(intro::ScrollBuffer.size == 50 * (320 + 50));

// --- access -----------------------------------------------------------------------------
// A view of one block, by base pointer. Field reads and writes go byte by byte in
// little-endian order, so the layout is the same on every host.
template <class Byte>
class BasicRef {
public:
    explicit BasicRef(Byte* base) : base_(base) {}
    Byte* base() const { return base_; }

    template <class T>
    T get(Scalar<T> f) const { return load<T>(f.offset); }
    template <class T>
    void set(Scalar<T> f, T v) const { store<T>(f.offset, v); }

    template <class T, std::size_t N>
    T get(Array<T, N> f, std::size_t i) const { return load<T>(f.offset + checked(i, N) * sizeof(T)); }
    template <class T, std::size_t N>
    void set(Array<T, N> f, std::size_t i, T v) const { store<T>(f.offset + checked(i, N) * sizeof(T), v); }

    template <std::size_t N>
    Byte* ptr(Bytes<N> f) const { return base_ + f.offset; }

private:
    static std::size_t checked(std::size_t i, std::size_t n) {
        if (i >= n) throw std::out_of_range("data image array index out of range");
        return i;
    }
    template <class T>
    T load(std::size_t at) const {
        if constexpr (sizeof(T) == 1) {
            return static_cast<T>(base_[at]);
        } else {
            return static_cast<T>(static_cast<std::uint16_t>(base_[at] | (base_[at + 1] << 8)));
        }
    }
    template <class T>
    void store(std::size_t at, T v) const {
        const auto u = static_cast<std::uint16_t>(v);
        base_[at] = static_cast<std::uint8_t>(u);
        if constexpr (sizeof(T) == 2) base_[at + 1] = static_cast<std::uint8_t>(u >> 8);
    }

    Byte* base_;
};

using Ref = BasicRef<std::uint8_t>;
using ConstRef = BasicRef<const std::uint8_t>;

} // namespace vgaintro::layout
