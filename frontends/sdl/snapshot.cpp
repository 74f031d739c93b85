/*
 * Decides whether a new frame must be rendered by comparing the machine's video state with the
 * state kept from the previous update, and in text mode it also finds which pixel rows can differ.
 * update fills now_ with the mode, CRTC, attribute and DAC bytes and the visible text page,
 * compares it with before_, then swaps the two so the next call compares against this one. Mode
 * 13h compares the whole 64 KiB frame buffer held in graphics_ instead of rows. content_changed_
 * tells program writes apart from changes in the cursor or blink phase alone, which come only from
 * the frame count.
 */
#include "frontends/sdl/snapshot.hpp"

#include <algorithm>
#include <cstring>

#include "pc/machine.hpp"

namespace frontends::sdl {

namespace {
constexpr std::size_t kGraphicsBytes = 0x10000;
constexpr std::size_t kTextWindowBytes = 0x8000;
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCellHeight = 16;
constexpr std::size_t kTextPageBytes = kColumns * kRows * 2;
}

bool Snapshot::update(const pc::Machine& m, ChangedRows& changes) {
    State& s = now_;
    s.registers.clear();
    s.cells.clear();
    const std::uint8_t mode = m.video_mode();
    s.registers.push_back(mode);
    const auto& crtc = m.crtc();
    s.registers.insert(s.registers.end(), crtc.regs.begin(), crtc.regs.end());
    const auto& attr = m.attribute();
    s.registers.insert(s.registers.end(), attr.palette.begin(), attr.palette.end());
    s.registers.push_back(attr.blink_enabled);
    for (const auto& e : m.dac().entries) {
        s.registers.push_back(e.r);
        s.registers.push_back(e.g);
        s.registers.push_back(e.b);
    }
    changes = ChangedRows{};  // unknown: any row
    // The mode byte is part of registers, so any mode switch is caught here and the row loop never
    // compares a text page against the empty cells of a mode 13h frame.
    bool changed = !have_before_ || s.registers != before_.registers;
    content_changed_ = changed;
    if (mode == 0x13) {
        const std::uint8_t* vram = m.graphics_memory();
        // After a text frame graphics_ is empty and fails the size test, so the first mode 13h
        // frame copies the buffer without a memcmp against too little data.
        if (graphics_.size() != kGraphicsBytes || std::memcmp(vram, graphics_.data(), kGraphicsBytes) != 0) {
            graphics_.assign(vram, vram + kGraphicsBytes);
            changed = content_changed_ = true;
        }
        s.cursor_phase = s.blink_phase = 0;
    } else {
        graphics_.clear();
        // The cursor blinks every 8 frames, blinking text every 16.
        s.cursor_phase = crtc.cursor_hidden() ? 0 : static_cast<std::uint8_t>((m.frames() / 8) % 2 == 0);
        s.blink_phase = attr.blink_enabled ? static_cast<std::uint8_t>((m.frames() / 16) % 2) : 0;
        // The visible page, from the start address, wrapping in the 32 KiB window.
        const std::size_t start = (static_cast<std::size_t>(crtc.start_address()) * 2) % kTextWindowBytes;
        const std::size_t first = std::min(kTextPageBytes, kTextWindowBytes - start);
        s.cells.insert(s.cells.end(), m.text_memory() + start, m.text_memory() + start + first);
        s.cells.insert(s.cells.end(), m.text_memory(), m.text_memory() + (kTextPageBytes - first));
        if (!changed) {
            // Same registers: find the text rows that differ.
            changes.known = true;
            auto mark = [&](int row) {
                changes.add(ChangedRows{true, row * kCellHeight, (row + 1) * kCellHeight});
            };
            for (int row = 0; row < kRows; ++row) {
                const std::size_t at = static_cast<std::size_t>(row) * kColumns * 2;
                bool differs = std::memcmp(&s.cells[at], &before_.cells[at], kColumns * 2) != 0;
                content_changed_ = content_changed_ || differs;
                // A flip of the blink phase alone changes a row whose cells are unchanged only if
                // some cell has attribute bit 7 set; the scan stops at the first such cell.
                if (!differs && s.blink_phase != before_.blink_phase) {
                    for (int col = 0; col < kColumns && !differs; ++col) differs = (s.cells[at + col * 2 + 1] & 0x80) != 0;
                }
                if (differs) mark(row);
            }
            if (s.cursor_phase != before_.cursor_phase) {
                // The cursor offset is taken from the page start and masked to 16 bits, so a
                // cursor before the start becomes a large value that the bound skips.
                const int cell = (crtc.cursor_location() - crtc.start_address()) & 0xFFFF;
                if (cell < kColumns * kRows) mark(cell / kColumns);
            }
            // Here the result comes only from the marked range: it is true when some row was
            // marked.
            changed = changes.first < changes.last;
        }
    }
    // The state just built becomes before_; the old one is cleared and refilled next call, which
    // reuses its vectors.
    std::swap(now_, before_);
    have_before_ = true;
    return changed;
}

} // namespace frontends::sdl
