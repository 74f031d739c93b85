#pragma once
// The intro engine. Its operations keep every piece of state in the data image loaded by
// LoadImage (image.hpp) and reach the display, keyboard and firmware through pc::.
#include <cstdint>

#include "pc/regs.hpp"
#include "vgaintro/data/layout.hpp"

namespace vgaintro {

// --- program flow (show.cpp) -------------------------------------------------------------
// The whole program: pre-effect, graphics mode, show, exit effect, end screen. Ends through
// DOS terminate (pc::Terminated with code 0).
void RunIntro();
// Returns at the start of the next vertical retrace (3DAh bit 3: waits out a retrace in
// progress, then waits for the next one to begin).
void WaitRetrace();
// WaitRetrace, then the window copy, then the range write.
void DrawFrame();

// --- keyboard hook (keyboard.cpp) ---------------------------------------------------------
void KeyboardHook();
void InstallKeyboardHook();
void RemoveKeyboardHook();
pc::FarPtr SavedKeyboardVector();

// --- scroller (scroller.cpp) --------------------------------------------------------------
void ScrollStep();
void CopyScrollWindow();  // the window copy of DrawFrame

// --- colour cycling (cycling.cpp) ---------------------------------------------------------
void PushRange(std::uint8_t first, std::uint8_t end, std::uint8_t delay);
void PopRangeRestore();
void PopRange();
void CopyPictureColours(std::uint8_t first, std::uint8_t end, std::uint8_t dest);
void CycleStep();
void WriteRanges();  // the range write of DrawFrame

// --- transitions (effects.cpp, slides.cpp) ------------------------------------------------
void RunPreEffect();
void RunEntryEffect();
void RunExitEffect();
void SetPictureDac();
void ShowPicture();
void FadeToBlack();
void FadeIn();
void TileSweep(layout::Bytes<layout::kTileCount> table, std::uint8_t mode);
void CopyTile(std::uint8_t t);
void ClearTile(std::uint8_t t);
void SetSplitLine(std::uint16_t v);
void MoveStartAddress();  // CRTC start address to 7FFFh
void SlideIn();
void SlideOut();

} // namespace vgaintro
