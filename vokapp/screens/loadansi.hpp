#pragma once
// The four stored text screens of the form program and the routine that shows them.
//
// Each image is an 80x50 colour text screen: cells row by row from the top left, two
// bytes a cell (code page 437 character, then attribute), the layout of colour text
// memory at B800h. Only rows 1-25 are on the visible page of the 80x25 mode; rows 26-50
// land in the memory behind it and hold blanks. Each image comes with its three header
// words: width in columns, depth in rows and length of the cells in bytes.
#include <cstdint>

inline constexpr std::uint16_t INTRO_WIDTH = 80;
inline constexpr std::uint16_t INTRO_DEPTH = 50;
inline constexpr std::uint16_t INTRO_LENGTH = 8000;
extern const std::uint8_t INTRO[INTRO_LENGTH];    // logo screen with the member roll

inline constexpr std::uint16_t SCREEN1_WIDTH = 80;
inline constexpr std::uint16_t SCREEN1_DEPTH = 50;
inline constexpr std::uint16_t SCREEN1_LENGTH = 8000;
extern const std::uint8_t Screen1[SCREEN1_LENGTH];  // form page 1

inline constexpr std::uint16_t SCREEN2_WIDTH = 80;
inline constexpr std::uint16_t SCREEN2_DEPTH = 50;
inline constexpr std::uint16_t SCREEN2_LENGTH = 8000;
extern const std::uint8_t Screen2[SCREEN2_LENGTH];  // form page 2

inline constexpr std::uint16_t ENDSCRN_WIDTH = 80;
inline constexpr std::uint16_t ENDSCRN_DEPTH = 50;
inline constexpr std::uint16_t ENDSCRN_LENGTH = 8000;
extern const std::uint8_t EndScrn[ENDSCRN_LENGTH];  // end screen; the file name goes on row 6

static_assert(INTRO_LENGTH == INTRO_WIDTH * INTRO_DEPTH * 2);
static_assert(SCREEN1_LENGTH == SCREEN1_WIDTH * SCREEN1_DEPTH * 2);
static_assert(SCREEN2_LENGTH == SCREEN2_WIDTH * SCREEN2_DEPTH * 2);
static_assert(ENDSCRN_LENGTH == ENDSCRN_WIDTH * ENDSCRN_DEPTH * 2);

// Copies the whole image (8000 bytes) to colour text memory at B800:0000 in one block
// move: 1 INTRO, 2 Screen1, 3 Screen2, 4 EndScrn; any other value leaves the screen as
// it is. Cursor, cursor shape, text attribute and palette are left unchanged.
void LoadAnsi(std::uint8_t Which);
