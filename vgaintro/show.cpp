// The program body: start-up, the frame loop, shutdown.
#include <cstring>

#include "pc/pc.hpp"
#include "vgaintro/engine.hpp"
#include "vgaintro/image.hpp"

namespace vgaintro {
namespace {

namespace I = vgaintro::layout::intro;
namespace P = vgaintro::layout::picture;

constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;

void SetMode(std::uint8_t mode) {
    pc::Regs r;
    r.ax = mode;  // AH = 00h set mode
    pc::int10(r);
}

bool KeyWaiting() {
    pc::Regs r;
    r.ax = 0x0100;
    pc::int16(r);
    return !r.zero;
}

void TakeKey() {
    pc::Regs r;
    r.ax = 0x0000;
    pc::int16(r);
}

void ShowEndScreen() {
    auto d = IntroData();
    std::memcpy(pc::mem(pc::kTextSegment, 0), d.ptr(I::EndScreen), d.get(I::EndScreenLength));
    pc::Regs r;
    r.ax = 0x0900;  // DOS string output up to the first "$"
    r.ds = kDataSegment;
    r.dx = field_offset(I::EndMessage);
    pc::int21(r);
}

} // namespace

void WaitRetrace() {
    while (pc::inp(kInputStatus) & kVerticalRetrace) {
    }
    while (!(pc::inp(kInputStatus) & kVerticalRetrace)) {
    }
}

void DrawFrame() {
    WaitRetrace();
    CopyScrollWindow();
    WriteRanges();
}

void RunIntro() {
    RunPreEffect();
    SetMode(0x13);
    InstallKeyboardHook();

    auto d = IntroData();
    std::memcpy(d.ptr(I::CurrentPalette), PictureBlock().ptr(P::PicturePalette), layout::kPaletteBytes);
    RunEntryEffect();
    std::memset(d.ptr(I::ScrollBuffer), 0, I::kScrollBufferBytes);
    // The first ScrollStep then finds a glyph due and takes the first character.
    d.set(I::ShiftCount, static_cast<std::uint8_t>(d.get(I::GlyphWidth)));

    do {
        ScrollStep();
        CycleStep();
        DrawFrame();
    } while (!KeyWaiting());

    TakeKey();  // exactly one; any other waiting key stays for DOS
    RemoveKeyboardHook();
    RunExitEffect();
    SetMode(0x03);
    ShowEndScreen();

    pc::Regs r;
    r.ax = 0x4C00;
    pc::int21(r);
}

} // namespace vgaintro
