/*
 * Animates the "Press Any Key To Continue" prompt under the logo until a key is waiting.
 * PromptColumns derives 80 starting columns from a cosine curve. Each step of Waitkey blanks the
 * prompt's previous place and moves it one row, bouncing between rows 16 and 25. It then draws two
 * frames, each shifting a white highlight that bounces between characters 1 and 25. The key is
 * only detected with KeyPressed, never read.
 */
#include "vokapp/waitkey.hpp"

#include <cmath>
#include <numbers>
#include <string_view>

#include "console/crt.hpp"

namespace vokapp {

using namespace console;

namespace {

constexpr std::string_view kPrompt = "Press Any Key To Continue";
// Frame 11 shows another word where the prompt says "Key" (positions 11-13).
constexpr std::string_view kFrame11Prompt = "Press Any Vok To Continue";
constexpr std::string_view kBlanks = "                         ";
// The blank run must match the prompt's width, so that erasing covers every character of the
// previous place.
static_assert(kPrompt.size() == 25 && kFrame11Prompt.size() == 25 && kBlanks.size() == 25);

constexpr std::uint8_t kTopRow = 16, kBottomRow = 25;
constexpr std::uint8_t kDark = 8, kLight = 7, kWhite = 15;
// Each step waits 2 x 10 ms between frames plus 50 ms after them, 70 ms in all.
constexpr std::uint16_t kFrameDelayMs = 10, kStepDelayMs = 50;

// Frame k: character k white, up to two on each side light grey, the rest dark grey.
// Written in colour runs, left to right.
void draw_frame(int k, std::uint8_t column, std::uint8_t row) {
    const std::string_view text = k == 11 ? kFrame11Prompt : kPrompt;
    GotoXY(column, row);
    TextBackground(0);
    struct Run {
        int from, to;  // 1-based, inclusive
        std::uint8_t colour;
    };
    // Runs are clipped to 1..25, and empty ones are skipped. For k = 1, the first two runs vanish,
    // leaving white at 1, light grey at 2-3 and dark grey at 4-25.
    const Run runs[] = {
        {1, k - 3, kDark}, {k - 2, k - 1, kLight}, {k, k, kWhite}, {k + 1, k + 2, kLight}, {k + 3, 25, kDark},
    };
    for (const Run& r : runs) {
        const int from = r.from < 1 ? 1 : r.from;
        const int to = r.to > 25 ? 25 : r.to;
        if (from > to) continue;
        TextColor(r.colour);
        Write(text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
    }
}

} // namespace

std::array<std::uint8_t, 80> PromptColumns() {
    std::array<std::uint8_t, 80> Y{};
    for (int X = 1; X <= 80; ++X) {
        // For X = 1: 1 + 0.5π / 39.75 ≈ 1.0395, and 55 cos(1.0395) ≈ 27.93, which rounds to 28.
        // abs folds the negative cosine values back to positive columns.
        const double angle = 1.0 + (X / 2.0 * std::numbers::pi) / ((160.0 - X) / 4.0);
        Y[X - 1] = static_cast<std::uint8_t>(std::abs(std::lround(55.0 * std::cos(angle))));
    }
    return Y;
}

void Waitkey() {
    const std::array<std::uint8_t, 80> Y = PromptColumns();
    bool B = false;  // row direction: false down, true up
    bool C = false;  // highlight direction: false right, true left
    int WhichCol = 1;
    // The row starts at 16, so the first step draws on row 17. That step also erases the blanked
    // row 16 at column Y[0].
    std::uint8_t OldX = kTopRow;
    std::uint8_t X = kTopRow;
    int Oldi = 1;
    for (;;) {
        for (int i = 1; i <= 80; ++i) {
            OldX = X;
            X = static_cast<std::uint8_t>(B ? X - 1 : X + 1);
            if (X == kTopRow) B = false;
            else if (X == kBottomRow) B = true;

            // The erase uses the previous row and position, and must come before the new frames.
            // Otherwise the old prompt would stay on screen.
            GotoXY(Y[Oldi - 1], OldX);
            Write(kBlanks);
            GotoXY(Y[i - 1], X);
            // Oldi is updated only after the erase, so the next step blanks where this step draws.
            Oldi = i;

            for (int Loop = 1; Loop <= 2; ++Loop) {
                Delay(kFrameDelayMs);
                WhichCol += C ? -1 : 1;
                if (WhichCol == 1) C = false;
                else if (WhichCol == 25) C = true;
                draw_frame(WhichCol, Y[i - 1], X);
            }
            Delay(kStepDelayMs);
            // Polling after every step lets a key end the wait within one step.
            if (KeyPressed()) return;
        }
        // A new sweep restarts at position 1 while keeping the row, both directions and the
        // highlight. The bounce therefore carries on across sweeps.
        if (KeyPressed()) return;
    }
}

} // namespace vokapp
