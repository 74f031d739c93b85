// Picture transitions: the effect selectors, palette fades through the BIOS DAC block
// services, and the tile sweeps.
//
//   int 10h AX=1012h  set DAC registers BX.. (CX of them) from the table at ES:DX
//   int 10h AX=1017h  read DAC registers BX.. (CX of them) into the table at ES:DX
#include <cstring>

#include "pc/pc.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"

namespace vgaintro {
namespace {

namespace I = vgaintro::layout::intro;
namespace P = vgaintro::layout::picture;

// Tiles are 20 × 20 pixels. With 320-byte rows, one row of tiles spans 20 × 320 = 6400 bytes, the
// stride TileStart uses.
constexpr std::size_t kTileSize = 20;

// Runs the BIOS DAC block service given by function on all 256 registers from register 0, with the
// table at segment:offset.
void DacBlock(std::uint16_t function, std::uint16_t segment, std::uint16_t offset) {
    pc::Regs r;
    r.ax = function;
    r.bx = 0;
    r.cx = 256;
    r.es = segment;
    r.dx = offset;
    pc::int10(r);
}

void SetDacFromFadePalette() { DacBlock(0x1012, kDataSegment, field_offset(I::FadePalette)); }

// The high nibble of t is the tile row and the low nibble the column. Example: t = 0x23 starts at
// 2 × 6400 + 3 × 20 = 12860 bytes.
std::uint8_t* TileStart(std::uint8_t* base, std::uint8_t t) {
    const std::size_t row = t >> 4, column = t & 0x0F;
    return base + row * 6'400 + column * kTileSize;
}

} // namespace

void SetPictureDac() { DacBlock(0x1012, kPictureSegment, field_offset(P::PicturePalette)); }

void ShowPicture() {
    std::memcpy(pc::mem(pc::kGraphicsSegment, 0), PictureBlock().ptr(P::PicturePixels), layout::kScreenBytes);
}

// Reads the current DAC into FadePalette. Each step then lowers every nonzero entry by one and
// writes the table back, for FadeOutSteps steps.
void FadeToBlack() {
    auto d = IntroData();
    DacBlock(0x1017, kDataSegment, field_offset(I::FadePalette));
    std::uint8_t* fade = d.ptr(I::FadePalette);
    // An 8-bit counter lowered after each step: a stored 0 gives 256 steps.
    do {
        for (std::size_t i = 0; i < layout::kPaletteBytes; ++i)
            if (fade[i] != 0) --fade[i];
        SetDacFromFadePalette();
        d.set(I::FadeOutSteps, static_cast<std::uint8_t>(d.get(I::FadeOutSteps) - 1));
    } while (d.get(I::FadeOutSteps) != 0);
}

// Starts from an all-black DAC and steps each entry up by one toward the picture palette. With
// fewer steps than an entry's target, that colour stops short of it.
void FadeIn() {
    auto d = IntroData();
    std::uint8_t* fade = d.ptr(I::FadePalette);
    std::uint8_t* target = d.ptr(I::TargetPalette);
    std::memset(fade, 0, layout::kPaletteBytes);
    std::memcpy(target, PictureBlock().ptr(P::PicturePalette), layout::kPaletteBytes);
    SetDacFromFadePalette();
    // The picture is drawn only after the DAC is black, so it never shows at full colour before
    // the fade begins.
    ShowPicture();
    // Steps are counted the same way as in FadeToBlack: a stored 0 gives 256 steps.
    do {
        for (std::size_t i = 0; i < layout::kPaletteBytes; ++i)
            if (fade[i] != target[i]) ++fade[i];
        SetDacFromFadePalette();
        d.set(I::FadeInSteps, static_cast<std::uint8_t>(d.get(I::FadeInSteps) - 1));
    } while (d.get(I::FadeInSteps) != 0);
}

// Copies the tile's 20 rows of 20 bytes from the picture pixels to the same place on screen; both
// are laid out in 320-byte rows.
void CopyTile(std::uint8_t t) {
    std::uint8_t* to = TileStart(pc::mem(pc::kGraphicsSegment, 0), t);
    const std::uint8_t* from = TileStart(PictureBlock().ptr(P::PicturePixels), t);
    for (std::size_t y = 0; y < kTileSize; ++y) std::memcpy(to + y * 320, from + y * 320, kTileSize);
}

void ClearTile(std::uint8_t t) {
    std::uint8_t* to = TileStart(pc::mem(pc::kGraphicsSegment, 0), t);
    for (std::size_t y = 0; y < kTileSize; ++y) std::memset(to + y * 320, 0, kTileSize);
}

// Takes the kTileCount entries of table in order and copies the tile each names (mode 0) or clears
// it (any other mode), waiting for one vertical retrace per tile. TileMode and TileIndex are kept
// in IntroData.
void TileSweep(layout::Bytes<layout::kTileCount> table, std::uint8_t mode) {
    auto d = IntroData();
    d.set(I::TileMode, mode);
    d.set(I::TileIndex, std::uint16_t{0});
    for (std::size_t step = 0; step < layout::kTileCount; ++step) {
        // The modulo keeps the read inside the table, whatever TileIndex holds.
        const std::uint8_t t = d.ptr(table)[d.get(I::TileIndex) % layout::kTileCount];
        if (d.get(I::TileMode) == 0)
            CopyTile(t);
        else
            ClearTile(t);
        WaitRetrace();
        d.set(I::TileIndex, static_cast<std::uint16_t>(d.get(I::TileIndex) + 1));
    }
}

// Only the value 2 runs a fade; any other value does nothing.
void RunPreEffect() {
    if (IntroData().get(I::PreEffect) == 2) FadeToBlack();
}

// Case 3 sets the picture palette before the sweep, so each tile appears in its own colours.
void RunEntryEffect() {
    switch (IntroData().get(I::EntryEffect)) {
    case 1:
        SetPictureDac();
        ShowPicture();
        break;
    case 2: FadeIn(); break;
    case 3:
        SetPictureDac();
        TileSweep(I::EntryTiles, 0);
        break;
    case 4: SlideIn(); break;
    default: break;  // no picture; the DAC keeps the mode's default palette
    }
}

void RunExitEffect() {
    auto d = IntroData();
    switch (d.get(I::ExitEffect)) {
    case 2:
        // 64 steps lower every entry by up to 64, which brings any palette value from 0 to 63 down
        // to black.
        d.set(I::FadeOutSteps, std::uint8_t{64});
        d.set(I::FadeInSteps, std::uint8_t{64});
        FadeToBlack();
        break;
    case 3: TileSweep(I::ExitTiles, 1); break;
    case 4: SlideOut(); break;
    default: break;  // 1 and every other value: none
    }
}

} // namespace vgaintro
