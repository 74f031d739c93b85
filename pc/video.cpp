/*
 * Turns the machine's VGA state into what the screen shows: text cells and the cursor from the
 * CRTC start address, mode 13h scan lines split at the line compare, and DAC entries as
 * 0x00RRGGBB. VideoWatcher::update compares a record of registers, the DAC entries the mode can
 * show, and the text page or whole graphics window with the record from its previous call, then
 * swaps the two. In text mode with unchanged registers it narrows the change to 16-line text rows,
 * reusing the page copy and cursor decoding of the drawing functions.
 */
#include "pc/video.hpp"

#include <algorithm>
#include <cstring>

#include "pc/machine.hpp"

namespace pc {
namespace {

constexpr std::uint8_t kMode13h = 0x13;
constexpr std::uint32_t kGraphicsWindowBytes = 0x10000;
constexpr std::uint32_t kTextWindowBytes = 0x8000;
constexpr std::size_t kTextPageBytes = kTextCells * 2;

constexpr std::uint32_t to_rgb(const Rgb6& c) {
    return static_cast<std::uint32_t>(dac_to_8bit(c.r)) << 16 | static_cast<std::uint32_t>(dac_to_8bit(c.g)) << 8 |
           dac_to_8bit(c.b);
}

// Byte offset in the text window of the page's first cell.
std::uint32_t page_offset(const Machine& m) { return (static_cast<std::uint32_t>(m.crtc().start_address()) * 2) % kTextWindowBytes; }

} // namespace

bool graphics_mode(const Machine& m) { return m.video_mode() == kMode13h; }

TextCursor text_cursor(const Machine& m) {
    const Crtc& crtc = m.crtc();
    // Counted from the start address modulo 64K: location 567 with start 160 gives 407, column 7,
    // row 5; location 10 gives 65386, off the page.
    const std::uint32_t cell = (crtc.cursor_location() - crtc.start_address()) & 0xFFFF;
    TextCursor c;
    c.col = static_cast<int>(cell % kTextColumns);
    c.row = static_cast<int>(cell / kTextColumns);
    c.location = crtc.cursor_location();
    c.start_line = crtc.cursor_start();
    c.end_line = crtc.cursor_end();
    c.switched_off = crtc.cursor_hidden();
    // A start line after the end line also means no cursor.
    c.enabled = !c.switched_off && c.start_line <= c.end_line && cell < static_cast<std::uint32_t>(kTextCells);
    // On in frames 0-7, off in 8-15, on again from 16.
    c.phase_on = c.enabled && (m.frames() / kCursorBlinkFrames) % 2 == 0;
    return c;
}

void text_page(const Machine& m, TextPage& out) {
    const bool blink_enabled = m.attribute().blink_enabled;
    const bool off_phase = (m.frames() / kTextBlinkFrames) % 2 == 1;
    const std::uint8_t* vram = m.text_memory();
    const std::uint32_t first = page_offset(m);
    for (std::size_t i = 0; i < out.cells.size(); ++i) {
        const std::uint32_t offset = (first + static_cast<std::uint32_t>(i) * 2) % kTextWindowBytes;
        const std::uint8_t attr = vram[offset + 1];
        TextCell& c = out.cells[i];
        c.ch = vram[offset];
        c.fg = attr & 0x0F;
        // With blinking on, bit 7 blinks rather than brightening the background: 0x9F gives
        // background 1 and a blinking cell; with blinking off, background 9.
        c.bg = static_cast<std::uint8_t>((attr >> 4) & (blink_enabled ? 0x07 : 0x0F));
        c.blinking = blink_enabled && (attr & 0x80) != 0;
        c.blink_hidden = c.blinking && off_phase;
    }
    out.cursor = text_cursor(m);
}

std::array<std::uint8_t, kTextCells * 2> text_page_bytes(const Machine& m) {
    std::array<std::uint8_t, kTextCells * 2> out{};
    const std::uint32_t first = page_offset(m);
    // The page may run off the 32 KiB window: start address 16344 puts the first cell at byte
    // 32688, so 80 bytes come from the end and 3920 from byte 0.
    const std::size_t part = std::min<std::size_t>(kTextPageBytes, kTextWindowBytes - first);
    std::memcpy(out.data(), m.text_memory() + first, part);
    std::memcpy(out.data() + part, m.text_memory(), kTextPageBytes - part);
    return out;
}

void graphics_scan_line(const Machine& m, int line, std::uint8_t* out) {
    // Counted in 4-byte units: 80 means byte 320, pixel row 1.
    const std::uint32_t start = static_cast<std::uint32_t>(m.crtc().start_address()) * 4;
    // Line compare 0x3FF is clamped to 400, so every line is above the split.
    const int split = std::min<int>(m.crtc().line_compare(), kScanLines);
    const bool upper = line < split;
    const std::uint32_t row = static_cast<std::uint32_t>(upper ? line : line - split) / 2;
    const std::uint32_t base = (upper ? start : 0) + row * kGraphicsWidth;
    const std::uint8_t* vram = m.graphics_memory();
    for (std::uint32_t x = 0; x < kGraphicsWidth; ++x) {
        const std::uint32_t address = base + x;
        // Start address 7FFFh gives byte 131068, so those pixels show colour 0.
        out[x] = address < kGraphicsWindowBytes ? vram[address] : 0;
    }
}

std::array<std::uint32_t, 256> palette_rgb(const Machine& m) {
    std::array<std::uint32_t, 256> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = to_rgb(m.dac().entries[i]);
    return out;
}

std::array<std::uint32_t, 16> text_colours(const Machine& m) {
    std::array<std::uint32_t, 16> out{};
    // Text colour i uses the DAC entry its attribute palette names, kept within the first 64.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = to_rgb(m.dac().entries[m.attribute().palette[i] & 0x3F]);
    return out;
}

void ChangedRows::add(const ChangedRows& later) {
    if (!known || !later.known) {
        known = false;
        return;
    }
    if (later.first >= later.last) return;
    if (first >= last) {
        first = later.first;
        last = later.last;
        return;
    }
    first = std::min(first, later.first);
    last = std::max(last, later.last);
}

// Builds the record in now_, compares it with before_ and swaps them at the end, so before_ holds
// the previous call's look.
bool VideoWatcher::update(const Machine& m, ChangedRows& changes) {
    State& s = now_;
    s.registers.clear();
    s.cells.clear();
    const bool graphics = graphics_mode(m);
    s.registers.push_back(m.video_mode());
    const auto& crtc = m.crtc();
    s.registers.insert(s.registers.end(), crtc.regs.begin(), crtc.regs.end());
    const auto& attr = m.attribute();
    s.registers.insert(s.registers.end(), attr.palette.begin(), attr.palette.end());
    s.registers.push_back(attr.blink_enabled);
    auto push_entry = [&](const Rgb6& e) { s.registers.insert(s.registers.end(), {e.r, e.g, e.b}); };
    // Text shows only the 16 DAC entries that the attribute controller picks.
    if (graphics) {
        for (const auto& e : m.dac().entries) push_entry(e);
    } else {
        for (const std::uint8_t p : attr.palette) push_entry(m.dac().entries[p & 0x3F]);
    }
    // Register and graphics changes leave this unknown: any line may differ.
    changes = ChangedRows{};  // unknown: any line
    // The first look, or one after forget(), counts as changed.
    bool changed = !have_before_ || s.registers != before_.registers;
    content_changed_ = changed;
    if (graphics) {
        const std::uint8_t* vram = m.graphics_memory();
        // A size other than the window means the previous look was text, which clears graphics_,
        // so returning to mode 13h counts as a change.
        if (graphics_.size() != kGraphicsWindowBytes || std::memcmp(vram, graphics_.data(), kGraphicsWindowBytes) != 0) {
            graphics_.assign(vram, vram + kGraphicsWindowBytes);
            changed = content_changed_ = true;
        }
        s.cursor_phase = s.blink_phase = 0;
    } else {
        graphics_.clear();
        // 1 in the on half of the cursor blink; stays 0 when this watcher ignores cursor blinking
        // or the cursor is switched off, so it never flips then.
        s.cursor_phase = cursor_blink_ && !crtc.cursor_hidden() ? static_cast<std::uint8_t>((m.frames() / kCursorBlinkFrames) % 2 == 0) : 0;
        s.blink_phase = attr.blink_enabled ? static_cast<std::uint8_t>((m.frames() / kTextBlinkFrames) % 2) : 0;
        const auto page = text_page_bytes(m);
        s.cells.assign(page.begin(), page.end());
        // Equal registers include an equal mode byte, so the previous look was text too and
        // before_.cells holds a full page.
        if (!changed) {
            // Same registers: find the text rows that differ.
            changes.known = true;
            auto mark = [&](int row) {
                changes.add(ChangedRows{true, row * kCellScanLines, (row + 1) * kCellScanLines});
            };
            for (int row = 0; row < kTextRows; ++row) {
                const std::size_t at = static_cast<std::size_t>(row) * kTextColumns * 2;
                bool differs = std::memcmp(&s.cells[at], &before_.cells[at], kTextColumns * 2) != 0;
                // Cell differences count as content; blink and cursor phases do not.
                content_changed_ = content_changed_ || differs;
                // When the blink phase flips, a row with equal bytes still redraws if any cell has
                // attribute bit 7.
                if (!differs && s.blink_phase != before_.blink_phase) {
                    for (int col = 0; col < kTextColumns && !differs; ++col) differs = (s.cells[at + col * 2 + 1] & 0x80) != 0;
                }
                if (differs) mark(row);
            }
            if (s.cursor_phase != before_.cursor_phase) {
                const TextCursor cursor = text_cursor(m);
                // An off-page cursor has a row of 25 or more and marks nothing.
                if (cursor.row < kTextRows) mark(cursor.row);
            }
            // No differing row and no marked cursor row leave the span empty: no change.
            changed = changes.first < changes.last;
        }
    }
    // The record just taken becomes before_; the old one is cleared and refilled on the next call.
    std::swap(now_, before_);
    have_before_ = true;
    return changed;
}

} // namespace pc
